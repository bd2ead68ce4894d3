# SPDX-License-Identifier: GPL-3.0-or-later
"""brinmar.decode and brinmar.open: the records, to the last digit, and the
attributes of the NetCDF writer."""

import numpy as np
import pytest

import brinmar
from conftest import EXAMPLES, FAULTS, HYP_DEV, brinmar_process, data_lines, read_truth

CASES = ["hyp example", "flt example", "hyp with faults", "flt with faults"]


@pytest.mark.parametrize("case", CASES)
def test_decode_writes_what_brinmar_process_decode_writes(case, captures, tmp_path):
    capture, dev, _ = captures[case]
    brinmar_process("decode", "--dev", dev, capture, "-o", tmp_path)
    cli = tmp_path / capture.with_suffix(".dat").name
    decoded = brinmar.decode(capture, dev)
    brinmar.write_text(decoded, tmp_path / "python.dat")
    assert (tmp_path / "python.dat").read_bytes() == cli.read_bytes(), case
    # The arrays themselves, apart from the writer: the file's columns are
    # the time, then every c, then every a (HYP), each to 10 digits.
    lines = data_lines(cli)
    assert len(lines) == decoded.sizes["time"], case
    if dev == HYP_DEV:
        for row, line in zip(range(len(lines)), lines):
            ours = [decoded.meter_time.values[row], *decoded.c.values[row], *decoded.a.values[row]]
            assert ["%.10g" % v for v in ours] == line[: len(ours)], f"{case}, record {row}"
    # A data file read back is the same records, to its 10 digits.
    opened = brinmar.open(cli)
    np.testing.assert_array_equal(opened.meter_time.values, decoded.meter_time.values, err_msg=case)
    for tube in "ac":
        np.testing.assert_allclose(opened[tube].values, decoded[tube].values, rtol=5e-10, atol=0, err_msg=case)


@pytest.mark.parametrize("case", ["hyp with faults", "flt with faults"])
def test_decode_gives_every_record_the_simulator_meant_exactly(case, captures):
    capture, dev, truth_file = captures[case]
    truth = read_truth(truth_file)
    decoded = brinmar.decode(capture, dev)
    kept = [r for r in truth if r["fate"] == "ok"]
    assert decoded.sizes["time"] == len(kept), case
    np.testing.assert_array_equal(decoded.meter_time.values, [r["time"] for r in kept], err_msg=case)
    # The truth lists channels in the device file's order, as the Dataset.
    np.testing.assert_array_equal(decoded.a.values, [r["a"] for r in kept], err_msg=case)
    np.testing.assert_array_equal(decoded.c.values, [r["c"] for r in kept], err_msg=case)
    # Lost records are counted on the record after them; dropped ones leave no trace.
    # A record dropped for its checksum counts among the losses too.
    lost = sum(r["fate"] in ("lost", "dropped") for r in truth)
    assert int(decoded.attrs["lost_count"]) == lost, case
    assert decoded.a.dtype == np.float64 and decoded.internal_temperature.dtype == np.float32, case
    assert np.isfinite(decoded.internal_temperature.values).all(), case


def test_lost_records_are_counted_on_the_next_record(tmp_path):
    # Every 4th record cut short (seq 3, 7, ...): each is counted on the
    # record decoded after it, which the truth's next ok record is.
    from conftest import simulate

    capture, truth_file = simulate(HYP_DEV, tmp_path / "cut.bin", 20, 1, "--cut-every", 4)
    truth = read_truth(truth_file)
    expected, pending = [], 0
    for record in truth:
        if record["fate"] == "lost":
            pending += 1
        elif record["fate"] == "ok":
            expected.append(pending)
            pending = 0
    decoded = brinmar.decode(capture, HYP_DEV)
    assert decoded.lost_before.values.tolist() == expected


def test_float32_on_request_holds_the_float64_values_rounded():
    wide = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV)
    narrow = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV, float32=True)
    for tube in "ac":
        assert narrow[tube].dtype == np.float32
        np.testing.assert_array_equal(narrow[tube].values, wide[tube].values.astype(np.float32))
    assert narrow.meter_time.dtype == np.float64


def test_open_reads_a_data_file_as_float32_on_request(tmp_path):
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", tmp_path)
    wide = brinmar.open(tmp_path / "hyp_example.dat")
    narrow = brinmar.open(tmp_path / "hyp_example.dat", float32=True)
    assert narrow.c.dtype == np.float32
    np.testing.assert_array_equal(narrow.c.values, wide.c.values.astype(np.float32))


def _same_attributes(left, right):
    # A _FillValue of NaN is the same NaN on both sides.
    def same(x, y):
        if isinstance(x, float) and isinstance(y, float) and np.isnan(x) and np.isnan(y):
            return True
        return bool(np.all(np.asarray(x) == np.asarray(y)))

    return left.keys() == right.keys() and all(same(left[k], right[k]) for k in left)


def _nc_attributes(dataset):
    # What differs between two writings of the same data: when they were
    # made, and what names the file itself (its id) or needs its records (the
    # span on the calendar), which the module's copy without records lacks.
    own = ("history", "date_created", "id", "time_coverage_start", "time_coverage_end", "time_coverage_duration")
    attrs = {k: v for k, v in dataset.attrs.items() if k not in own}
    return {k: v for k, v in attrs.items() if not k.startswith("brinmar_") and k != "lost_count"}


@pytest.mark.parametrize("case", ["hyp example", "flt example"])
def test_attributes_are_those_of_the_netcdf_file_brinmar_process_writes(case, captures, tmp_path):
    capture, dev, _ = captures[case]
    named = tmp_path / "hyp_7_20100318140509.bin"
    named.write_bytes(capture.read_bytes())
    brinmar_process("decode", "--dev", dev, named, "-o", tmp_path, "--format", "netcdf",
                    "--start-time", "2010-03-18T14:05:09+01:00")
    from_file = brinmar.open(tmp_path / "hyp_7_20100318140509.nc")
    decoded = brinmar.decode(named, dev, start_time="2010-03-18T14:05:09+01:00")
    assert _nc_attributes(decoded) == _nc_attributes(from_file), case
    for name in ("time", "meter_time", "a", "c", "wavelength_a", "wavelength_c"):
        assert _same_attributes(decoded[name].attrs, from_file[name].attrs), f"{case}: {name}"
    assert decoded.time.encoding["units"] == "milliseconds since 2010-03-18 13:05:09", case
    # The start is 13:05:09 UTC; the records follow by the meter's clock.
    offsets = decoded.meter_time.values - decoded.meter_time.values[0]
    expected = np.datetime64("2010-03-18T13:05:09", "ns") + (offsets * 1e6).astype("timedelta64[ns]")
    np.testing.assert_array_equal(decoded.time.values, expected, err_msg=case)
    np.testing.assert_array_equal(decoded.time.values, from_file.time.values, err_msg=case)
    np.testing.assert_array_equal(decoded.a.values, from_file.a.values, err_msg=case)


def test_time_is_the_meters_milliseconds_when_the_start_is_not_known():
    decoded = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV)
    assert decoded.time.dtype == np.float64
    assert decoded.time.attrs["units"] == "ms"
    # The example's records come every 250 ms from the meter's 0.
    np.testing.assert_array_equal(decoded.time.values[:3], [0.0, 250.0, 500.0])


def test_a_dataset_made_by_decode_writes_as_netcdf_and_reads_back(tmp_path):
    decoded = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV, start_time="2010-03-18T14:05:09Z")
    decoded.to_netcdf(tmp_path / "out.nc")
    again = brinmar.open(tmp_path / "out.nc")
    np.testing.assert_array_equal(again.time.values, decoded.time.values)
    np.testing.assert_array_equal(again.a.values, decoded.a.values)


def test_open_reads_a_processed_file_as_written_and_it_is_not_processed_again(tmp_path):
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", tmp_path)
    brinmar_process("process", tmp_path / "hyp_example.dat", "-o", tmp_path / "p.dat", "--scattering", "baseline")
    processed = brinmar.open(tmp_path / "p.dat")
    assert processed.attrs["processing_level"].startswith("corrected when the source file was processed")
    for row, line in enumerate(data_lines(tmp_path / "p.dat")):
        ours = [processed.meter_time.values[row], *processed.c.values[row], *processed.a.values[row]]
        assert ["%.10g" % v for v in ours] == line[: len(ours)], f"line {row}"
    with pytest.raises(brinmar.RefusedInput, match="This data set holds processed data"):
        brinmar.process(processed, scattering="baseline")


def _meter_temperatures(path, channels, with_external):
    """The meter's temperature columns of a data file brinmar-process decode
    --meter-temperatures wrote, after the time and the a and c columns:
    external then internal, or the internal alone (nine-channel); each as
    the float the decoder kept, which the file's ten digits give back."""
    after = 1 + 2 * channels
    columns = [[float(line[after + k]) for line in data_lines(path)] for k in range(2 if with_external else 1)]
    return [np.array(column, dtype=np.float32) for column in columns]


@pytest.mark.parametrize("case", CASES)
def test_decode_and_open_give_the_meters_temperatures_brinmar_process_decode_writes(case, captures, tmp_path):
    capture, dev, _ = captures[case]
    hyp = dev == HYP_DEV
    brinmar_process("decode", "--dev", dev, capture, "-o", tmp_path, "--meter-temperatures")
    cli = tmp_path / capture.with_suffix(".dat").name
    decoded = brinmar.decode(capture, dev)
    columns = _meter_temperatures(cli, decoded.sizes["wavelength_a"], hyp)
    np.testing.assert_array_equal(decoded.internal_temperature.values, columns[-1], err_msg=case)
    external = decoded.external_temperature
    assert external.dtype == np.float32 and external.dims == ("time",), case
    assert external.attrs["units"] == decoded.internal_temperature.attrs["units"] == "degree_Celsius", case
    assert "external" in external.attrs["long_name"], case
    if hyp:
        np.testing.assert_array_equal(external.values, columns[0], err_msg=case)
        assert np.isfinite(external.values).all(), case
    else:
        # The nine-channel meter has no external sensor.
        assert np.isnan(external.values).all(), case
    # The file read back carries what it holds: both, or the internal alone.
    opened = brinmar.open(cli)
    np.testing.assert_array_equal(opened.internal_temperature.values, decoded.internal_temperature.values,
                                  err_msg=case)
    assert opened.internal_temperature.attrs == decoded.internal_temperature.attrs, case
    if hyp:
        np.testing.assert_array_equal(opened.external_temperature.values, external.values, err_msg=case)
        assert opened.external_temperature.attrs == external.attrs, case
    else:
        assert "external_temperature" not in opened, case
    # A file without the columns knows neither.
    brinmar_process("decode", "--dev", dev, capture, "-o", tmp_path / "plain")
    plain = brinmar.open(tmp_path / "plain" / cli.name)
    assert "internal_temperature" not in plain and "external_temperature" not in plain, case


def test_a_data_file_with_a_start_line_places_its_records_by_the_meters_time_then(tmp_path):
    # The program writes the acquisition's start and the meter's time then
    # into the files it saves while acquiring: the records are placed from
    # that pair, not from the first record's time (here 1000 ms later).
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", tmp_path)
    lines = (tmp_path / "hyp_example.dat").read_text().splitlines(keepends=True)
    first_ms = float(data_lines(tmp_path / "hyp_example.dat")[0][0])
    at = next(i for i, line in enumerate(lines) if "acquisition bin size" in line)
    start_line = f"2026-06-01T08:00:00Z\t{first_ms - 1000:.0f}\t; acquisition start (UTC) and the meter's time then (ms)\n"
    (tmp_path / "started.dat").write_text("".join(lines[:at] + [start_line] + lines[at:]))
    opened = brinmar.open(tmp_path / "started.dat")
    assert opened.time.encoding["units"] == "milliseconds since 2026-06-01 08:00:00"
    assert opened.time.values[0] == np.datetime64("2026-06-01T08:00:01", "ns")
    # As brinmar-process places them in the NetCDF file it writes of it.
    brinmar_process("process", tmp_path / "started.dat", "-o", tmp_path / "cli.nc", "--format", "netcdf")
    from_file = brinmar.open(tmp_path / "cli.nc")
    np.testing.assert_array_equal(opened.time.values, from_file.time.values)
    # And processed, with the file's start as the command takes it.
    processed = brinmar.process(opened)
    np.testing.assert_array_equal(processed.time.values, from_file.time.values)
    assert processed.time.attrs == from_file.time.attrs
    assert processed.time.encoding["units"] == from_file.time.encoding["units"]


@pytest.mark.parametrize("float32", [False, True])
def test_a_long_capture_decodes_to_the_simulators_truth_while_it_is_copied(float32, tmp_path):
    # Thousands of records: copied in many batches while the decoder goes
    # on, across the record store's blocks, with faults on the way.
    from conftest import simulate

    capture, truth_file = simulate(HYP_DEV, tmp_path / "long.bin", 4000, 3, *FAULTS["HYP"])
    kept = [r for r in read_truth(truth_file) if r["fate"] == "ok"]
    decoded = brinmar.decode(capture, HYP_DEV, float32=float32)
    wanted = np.float32 if float32 else np.float64
    assert decoded.sizes["time"] == len(kept) > 2500
    np.testing.assert_array_equal(decoded.meter_time.values, [r["time"] for r in kept])
    for tube in "ac":
        assert decoded[tube].dtype == wanted and decoded[tube].values.flags["C_CONTIGUOUS"]
        np.testing.assert_array_equal(decoded[tube].values, np.array([r[tube] for r in kept]).astype(wanted))
    assert np.isfinite(decoded.external_temperature.values).all()


def test_memory_of_arrays_let_go_of_is_taken_up_again_without_touching_arrays_still_held(tmp_path):
    # The module keeps the memory of a and c that were let go of for the
    # next capture: small and large captures in turn take it up again, each
    # decoded in full, while a Dataset held all along keeps its values.
    from conftest import simulate

    long_capture, truth_file = simulate(HYP_DEV, tmp_path / "long.bin", 3000, 4)
    held = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV)
    expected = {tube: held[tube].values.copy() for tube in "ac"}
    wanted = {
        long_capture: np.array([r["c"] for r in read_truth(truth_file) if r["fate"] == "ok"]),
        EXAMPLES / "hyp_example.bin": expected["c"],
    }
    for n in range(8):
        capture = long_capture if n % 2 else EXAMPLES / "hyp_example.bin"
        decoded = brinmar.decode(capture, HYP_DEV, float32=n % 3 == 0)
        np.testing.assert_array_equal(decoded.c.values, wanted[capture].astype(decoded.c.dtype), err_msg=str(n))
        del decoded
    for tube in "ac":
        np.testing.assert_array_equal(held[tube].values, expected[tube])
