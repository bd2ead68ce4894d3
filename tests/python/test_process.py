# SPDX-License-Identifier: GPL-3.0-or-later
"""brinmar.process and brinmar.write_processed: brinmar-process process's
corrections, names and defaults, to the last written digit."""

import os
import subprocess
import sys

import numpy as np
import pytest

import brinmar
from conftest import EXAMPLES, FLT_DEV, HYP_DEV, brinmar_process, data_lines

CTD = str(EXAMPLES / "ctd_example.txt")

# Each case: the settings as Python takes them, and the same written as the
# command's words by hand (not derived from the settings).
CASES = {
    "defaults": ({}, []),
    "constant temperature and salinity": (
        {"temperature_correction": True, "salinity_correction": True, "temperature": 18.25, "salinity": 31.5},
        ["--temperature-correction", "--salinity-correction", "--temperature", "18.25", "--salinity", "31.5"],
    ),
    "ctd sources, water blank, proportional": (
        {"ctd": CTD, "temperature_correction": True, "temperature_source": "ctd", "salinity_correction": True,
         "salinity_source": "ctd", "water": "WATER", "scattering": "proportional"},
        ["--ctd", CTD, "--temperature-correction", "--temperature-source", "ctd", "--salinity-correction",
         "--salinity-source", "ctd", "--water", "WATER", "--scattering", "proportional"],
    ),
    "ctd columns and a typed lag": (
        {"ctd": CTD, "ctd_columns": [1, 2, 3, 5], "ctd_lag": "800", "temperature_correction": True,
         "temperature_source": "ctd"},
        ["--ctd", CTD, "--ctd-columns", "1,2,3,5", "--ctd-lag", "800", "--temperature-correction",
         "--temperature-source", "ctd"],
    ),
    "baseline at 650 nm": ({"scattering": "baseline", "reference_wavelength": 650.0},
                           ["--scattering", "baseline", "--reference-wavelength", "650"]),
    "percentage, skipping negatives": ({"scattering": "percentage", "skip_negative": True},
                                       ["--scattering", "percentage", "--skip-negative"]),
    "rottgers": ({"scattering": "rottgers", "acceptance": 0.6}, ["--scattering", "rottgers", "--acceptance", "0.6"]),
    "residual fit": ({"temperature_correction": True, "residual": True},
                     ["--temperature-correction", "--residual"]),
    "flags": ({"flags": True, "scattering": "proportional"}, ["--flags", "--scattering", "proportional"]),
    "bins of 6 records, median": ({"bin": "6", "bin_statistic": "median", "scattering": "baseline"},
                                  ["--bin", "6", "--bin-statistic", "median", "--scattering", "baseline"]),
    "bins of 2 s, flagged left out": ({"bin": "2s", "flags_exclude": True}, ["--bin", "2s", "--flags-exclude"]),
}


@pytest.fixture(scope="module")
def data_files(tmp_path_factory):
    """The examples decoded by brinmar-process, and a water calibration."""
    folder = tmp_path_factory.mktemp("data")
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", folder)
    brinmar_process("decode", "--dev", FLT_DEV, EXAMPLES / "flt_example.bin", "-o", folder)
    brinmar_process("water", folder / "hyp_example.dat", "--lines", "5-20", "--water-temperature", "19.5",
                    "-o", folder / "pure.wcf")
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", folder, "--format", "netcdf",
                    "--start-time", "2010-03-18T13:05:09Z")
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", folder / "meter",
                    "--meter-temperatures")
    brinmar_process("decode", "--dev", FLT_DEV, EXAMPLES / "flt_example.bin", "-o", folder / "meter",
                    "--meter-temperatures")
    return folder


def _with_water(values, water):
    if isinstance(values, dict):
        return {k: (water if v == "WATER" else v) for k, v in values.items()}
    return [water if v == "WATER" else v for v in values]


def _columns(dataset):
    """The processed file's columns of each line, from the Dataset, to 10
    digits: time, c, a, then CTD temperature, salinity and pressure when
    merged, dT with the residual fit, the flag."""
    columns = [dataset.meter_time.values[:, None], dataset.c.values, dataset.a.values]
    for name in ("temperature", "salinity", "pressure", "dT"):
        if name in dataset:
            columns.append(dataset[name].values[:, None])
    return np.hstack(columns)


@pytest.mark.parametrize("case", CASES)
def test_process_writes_and_gives_what_brinmar_process_writes(case, data_files, tmp_path):
    water = str(data_files / "pure.wcf")
    settings, words = (_with_water(x, water) for x in CASES[case])
    dat = data_files / "hyp_example.dat"
    brinmar_process("process", dat, "-o", tmp_path / "cli.dat", *words)
    opened = brinmar.open(dat)
    brinmar.write_processed(opened, tmp_path / "python.dat", **settings)
    assert (tmp_path / "python.dat").read_bytes() == (tmp_path / "cli.dat").read_bytes(), case

    processed = brinmar.process(opened, **settings)
    if "bin" in settings:
        return  # the bins' columns are checked by the byte equality above and the NetCDF test
    lines = data_lines(tmp_path / "cli.dat")
    ours = _columns(processed)
    assert len(lines) == len(ours), case
    for row, (line, values) in enumerate(zip(lines, ours)):
        assert ["%.10g" % v for v in values] == line[: len(values)], f"{case}, line {row}"
        if "flags" in settings:
            assert str(int(processed.quality_flag.values[row])) == line[len(values)], f"{case}, line {row}"


def _assert_same_attributes(ours, theirs, case):
    assert ours.keys() == theirs.keys(), case
    for name, value in theirs.items():
        np.testing.assert_array_equal(ours[name], value, err_msg=f"{case}: {name}")


def _assert_same_netcdf(processed, from_file, case):
    """The Dataset holds what the NetCDF file brinmar-process wrote holds,
    but what differs between two writings of the same data: when they were
    made, and the id the file takes from its own name; and but what the
    module says of each for processing it again (brinmar_...)."""
    assert set(processed.variables) == set(from_file.variables), case
    for name in from_file.variables:
        np.testing.assert_array_equal(processed[name].values, from_file[name].values, err_msg=f"{case}: {name}")
        _assert_same_attributes(processed[name].attrs, from_file[name].attrs, f"{case}: {name}")
    same = {k: v for k, v in from_file.attrs.items()
            if k not in ("history", "date_created", "id") and not k.startswith("brinmar_")}
    _assert_same_attributes({k: processed.attrs[k] for k in same}, same, case)


@pytest.mark.parametrize("case", ["ctd sources, water blank, proportional", "bins of 6 records, median", "flags"])
def test_processed_dataset_is_the_netcdf_file_brinmar_process_writes(case, data_files, tmp_path):
    water = str(data_files / "pure.wcf")
    settings, words = (_with_water(x, water) for x in CASES[case])
    dat = data_files / "hyp_example.dat"
    # NetCDF places the records on the calendar: both are given the start.
    start = "2010-03-18T13:05:09Z"
    brinmar_process("process", dat, "-o", tmp_path / "cli.nc", "--format", "netcdf", "--start-time", start, *words)
    from_file = brinmar.open(tmp_path / "cli.nc")
    processed = brinmar.process(brinmar.open(dat, start_time=start), **settings)
    _assert_same_netcdf(processed, from_file, case)
    assert processed.attrs["brinmar_settings"] == " ".join([*words, "--start-time", start]), case


def test_process_of_a_decoded_capture_differs_from_the_text_chain_only_by_the_texts_rounding(data_files):
    # brinmar-process can only process the decoded text file, whose values
    # carry 10 significant digits (half a unit in the tenth digit of values
    # up to 1.5/m is 5e-10); the capture decoded in memory keeps them whole.
    # The corrections are sums and products of a few such values, so the two
    # may part by a few times that, never more.
    settings = {"temperature_correction": True, "salinity_correction": True, "scattering": "proportional"}
    from_text = brinmar.process(brinmar.open(data_files / "hyp_example.dat"), **settings)
    decoded = brinmar.process(brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV), **settings)
    for tube in "ac":
        np.testing.assert_allclose(decoded[tube].values, from_text[tube].values, rtol=0, atol=5e-9)
    np.testing.assert_array_equal(decoded.meter_time.values, from_text.meter_time.values)


def test_a_dataset_on_the_calendar_stays_there_when_processed_also_sliced_and_binned():
    decoded = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV, start_time="2010-03-18T14:05:09Z")
    processed = brinmar.process(decoded, scattering="baseline")
    np.testing.assert_array_equal(processed.time.values, decoded.time.values)
    assert processed.time.encoding["units"] == "milliseconds since 2010-03-18 14:05:09"
    part = decoded.isel(time=slice(5, 20))
    np.testing.assert_array_equal(brinmar.process(part).time.values, part.time.values)
    # Bins of 4 records (1 s of the example's 250 ms records): each bin's
    # time is the mean of its records' times, 375 ms after its first.
    binned = brinmar.process(decoded, bin="4")
    expected = decoded.time.values[0:60:4] + np.timedelta64(375, "ms")
    np.testing.assert_array_equal(binned.time.values[:15], expected)


def test_nine_channel_data_process_as_brinmar_process_does(data_files, tmp_path):
    dat = data_files / "flt_example.dat"
    brinmar_process("process", dat, "-o", tmp_path / "cli.dat", "--temperature-correction", "--scattering",
                    "proportional")
    brinmar.write_processed(brinmar.open(dat), tmp_path / "python.dat", temperature_correction=True,
                            scattering="proportional")
    assert (tmp_path / "python.dat").read_bytes() == (tmp_path / "cli.dat").read_bytes()


def test_a_sliced_and_pickled_dataset_processes_as_the_records_it_holds(data_files, tmp_path):
    import pickle

    opened = brinmar.open(data_files / "hyp_example.dat")
    part = pickle.loads(pickle.dumps(opened.isel(time=slice(10, 30))))
    processed = brinmar.process(part, scattering="baseline")
    whole = brinmar.process(opened, scattering="baseline")
    np.testing.assert_array_equal(processed.a.values, whole.a.values[10:30])


def test_processing_is_the_same_under_a_decimal_comma_locale(data_files, tmp_path):
    # The numbers of the settings go through the command's parser; a locale
    # that writes 18,25 must not change how 18.25 is read or written.
    script = f"""
import locale, brinmar
locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
brinmar.write_processed(brinmar.open({str(data_files / 'hyp_example.dat')!r}), {str(tmp_path / 'de.dat')!r},
                        temperature_correction=True, temperature=18.25, scattering="baseline")
"""
    subprocess.run([sys.executable, "-c", script], check=True)
    brinmar_process("process", data_files / "hyp_example.dat", "-o", tmp_path / "cli.dat", "--temperature-correction",
                    "--temperature", "18.25", "--scattering", "baseline")
    assert (tmp_path / "de.dat").read_bytes() == (tmp_path / "cli.dat").read_bytes()


REFUSALS = {
    "a method the command does not offer": ({"scattering": "hyperbolic"}, brinmar.RefusedInput,
                                            "--scattering: hyperbolic not in {baseline,proportional,percentage,rottgers}"),
    "an acceptance above 1": ({"scattering": "rottgers", "acceptance": 1.5}, brinmar.RefusedInput,
                              "--acceptance: 1.5 is not an acceptance above 0 and at most 1"),
    "a missing CTD file": ({"ctd": "/nonexistent/ctd.txt"}, brinmar.MissingFile,
                           "--ctd: File does not exist: /nonexistent/ctd.txt"),
    "a lag without a CTD file": ({"ctd_lag": "100"}, brinmar.RefusedInput, "--ctd-lag requires --ctd"),
    "a bin that is no number": ({"bin": "often"}, brinmar.RefusedInput,
                                '"often" is not a number of records (6) or of seconds (60s).'),
}


@pytest.mark.parametrize("case", REFUSALS)
def test_settings_are_refused_with_the_commands_texts(case, data_files):
    settings, kind, text = REFUSALS[case]
    with pytest.raises(kind) as refused:
        brinmar.process(brinmar.open(data_files / "hyp_example.dat"), **settings)
    assert str(refused.value) == text, case


def test_unknown_settings_and_processed_data_are_refused(data_files):
    opened = brinmar.open(data_files / "hyp_example.dat")
    with pytest.raises(TypeError, match="scatering"):
        brinmar.process(opened, scatering="baseline")
    with pytest.raises(TypeError, match="switch"):
        brinmar.process(opened, residual="yes")
    processed = brinmar.process(opened, scattering="baseline")
    with pytest.raises(brinmar.RefusedInput, match="This data set holds processed data"):
        brinmar.process(processed, scattering="baseline")


def test_threads_decode_and_process_at_once_as_one_does_alone(data_files):
    # Dask's default scheduler runs tasks on threads; the NetCDF library
    # under the module may serve one at a time.
    from concurrent.futures import ThreadPoolExecutor

    def work(n):
        decoded = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV)
        return brinmar.process(decoded, bin=str(n % 3 + 2), scattering="baseline")

    alone = [work(n) for n in range(12)]
    with ThreadPoolExecutor(max_workers=6) as pool:
        together = list(pool.map(work, range(12)))
    for n, (one, other) in enumerate(zip(alone, together)):
        np.testing.assert_array_equal(one.a.values, other.a.values, err_msg=str(n))
        assert one.attrs["processing_level"] == other.attrs["processing_level"], n


@pytest.mark.parametrize("case", ["defaults", "ctd sources, water blank, proportional", "flags",
                                  "bins of 6 records, median", "residual fit"])
def test_a_netcdf_file_brinmar_wrote_processes_as_brinmar_process_processes_it(case, data_files, tmp_path):
    water = str(data_files / "pure.wcf")
    settings, words = (_with_water(x, water) for x in CASES[case])
    nc = data_files / "hyp_example.nc"
    opened = brinmar.open(nc)
    brinmar_process("process", nc, "-o", tmp_path / "cli.dat", *words)
    brinmar.write_processed(opened, tmp_path / "python.dat", **settings)
    assert (tmp_path / "python.dat").read_bytes() == (tmp_path / "cli.dat").read_bytes(), case
    # The file's own start places the records, as the command takes it.
    brinmar_process("process", nc, "-o", tmp_path / "cli.nc", "--format", "netcdf", *words)
    processed = brinmar.process(opened, **settings)
    _assert_same_netcdf(processed, brinmar.open(tmp_path / "cli.nc"), case)
    assert processed.attrs["brinmar_settings"] == " ".join(words), case
    # Sliced, the records it holds.
    if "bin" not in settings:
        part = brinmar.process(opened.isel(time=slice(10, 30)), **settings)
        np.testing.assert_array_equal(part.a.values, processed.a.values[10:30], err_msg=case)
        np.testing.assert_array_equal(part.time.values, processed.time.values[10:30], err_msg=case)


def _refusal(*args):
    """brinmar-process's error output for a command that must fail."""
    done = subprocess.run([os.environ["BRINMAR_PROCESS"], *map(str, args)], capture_output=True, text=True)
    assert done.returncode != 0, args
    return done.stderr


def test_a_processed_netcdf_file_is_refused_as_brinmar_process_refuses_it(data_files, tmp_path):
    brinmar_process("process", data_files / "hyp_example.nc", "-o", tmp_path / "once.nc", "--format", "netcdf",
                    "--scattering", "baseline")
    with pytest.raises(brinmar.RefusedInput) as refused:
        brinmar.process(brinmar.open(tmp_path / "once.nc"), scattering="baseline")
    assert str(refused.value).startswith("This data set holds processed data")
    assert str(refused.value) in _refusal("process", tmp_path / "once.nc", "-o", tmp_path / "twice.dat")


def test_a_netcdf_file_of_another_is_read_but_not_processed(tmp_path):
    import xarray as xr

    xr.Dataset({"x": ("t", np.arange(3.0))}).to_netcdf(tmp_path / "other.nc")
    other = brinmar.open(tmp_path / "other.nc")
    np.testing.assert_array_equal(other.x.values, [0.0, 1.0, 2.0])
    with pytest.raises(brinmar.RefusedInput, match="does not say which meter"):
        brinmar.process(other)


ONBOARD = {"temperature_correction": True, "temperature_source": "onboard", "scattering": "proportional"}
ONBOARD_WORDS = ["--temperature-correction", "--temperature-source", "onboard", "--scattering", "proportional"]


def test_the_onboard_source_takes_the_meters_external_temperature_from_its_file_or_its_capture(data_files, tmp_path):
    dat = data_files / "meter" / "hyp_example.dat"
    brinmar_process("process", dat, "-o", tmp_path / "cli.dat", *ONBOARD_WORDS)
    from_file = brinmar.open(dat)
    brinmar.write_processed(from_file, tmp_path / "python.dat", **ONBOARD)
    assert (tmp_path / "python.dat").read_bytes() == (tmp_path / "cli.dat").read_bytes()
    # The capture decoded in memory corrects with the same temperatures, its
    # values whole where the file's carry ten digits (see the test above).
    decoded = brinmar.decode(EXAMPLES / "hyp_example.bin", HYP_DEV)
    from_capture = brinmar.process(decoded, **ONBOARD)
    for tube in "ac":
        np.testing.assert_allclose(from_capture[tube].values, brinmar.process(from_file, **ONBOARD)[tube].values,
                                   rtol=0, atol=5e-9)
    assert from_capture.attrs["correction_temperature"] == "meter"
    # Each record corrected with its own external temperature: made one
    # constant, the correction is that of the constant, to the last bit;
    # also in a slice, also after a pickle (as to a Dask worker).
    import pickle

    decoded["external_temperature"].values[:] = np.float32(12.5)
    part = pickle.loads(pickle.dumps(decoded.isel(time=slice(3, 40))))
    constant = {**ONBOARD, "temperature_source": "constant", "temperature": 12.5}
    for name, dataset in (("whole", decoded), ("slice", part)):
        for tube in "ac":
            np.testing.assert_array_equal(brinmar.process(dataset, **ONBOARD)[tube].values,
                                          brinmar.process(dataset, **constant)[tube].values, err_msg=name)


ONBOARD_REFUSALS = {
    # Nine-channel: no external sensor, from the file or the capture.
    "nine-channel file": (lambda d: brinmar.open(d / "meter" / "flt_example.dat"), "meter/flt_example.dat"),
    "nine-channel capture": (lambda d: brinmar.decode(EXAMPLES / "flt_example.bin", FLT_DEV),
                             "meter/flt_example.dat"),
    # A file without the meter's temperature columns has no temperature at all.
    "file without the columns": (lambda d: brinmar.open(d / "hyp_example.dat"), "hyp_example.dat"),
}


@pytest.mark.parametrize("case", ONBOARD_REFUSALS)
def test_the_onboard_source_is_refused_as_brinmar_process_refuses_it(case, data_files, tmp_path):
    dataset, file = ONBOARD_REFUSALS[case]
    with pytest.raises(brinmar.RefusedInput) as refused:
        brinmar.process(dataset(data_files), **ONBOARD)
    assert str(refused.value) in _refusal("process", data_files / file, "-o", tmp_path / "x.dat", *ONBOARD_WORDS), case


def test_records_of_a_file_without_their_external_temperature_are_named_in_the_refusal(data_files, tmp_path):
    # Two records whose file gives "nan" for the external temperature.
    # Two records (the file's last lines) whose file gives "nan" for the
    # external temperature, the column after the time, c and a.
    lines = (data_files / "meter" / "hyp_example.dat").read_text().splitlines(keepends=True)
    channels = 2 * len(brinmar.open(data_files / "meter" / "hyp_example.dat").wavelength_a)
    for i in (-2, -1):
        fields = lines[i].split("\t")
        fields[1 + channels] = "nan"
        lines[i] = "\t".join(fields)
    (tmp_path / "gaps.dat").write_text("".join(lines))
    gaps = brinmar.open(tmp_path / "gaps.dat")
    assert np.isnan(gaps.external_temperature.values[-2:]).all()
    with pytest.raises(brinmar.RefusedInput) as refused:
        brinmar.process(gaps, **ONBOARD)
    assert str(refused.value).startswith("2 records hold no external temperature")
    assert str(refused.value) in _refusal("process", tmp_path / "gaps.dat", "-o", tmp_path / "x.dat", *ONBOARD_WORDS)
    # The records that have it are corrected as those of the whole file.
    whole = brinmar.process(brinmar.open(data_files / "meter" / "hyp_example.dat"), **ONBOARD)
    np.testing.assert_array_equal(brinmar.process(gaps.isel(time=slice(0, -2)), **ONBOARD).a.values,
                                  whole.a.values[:-2])


def test_the_onboard_source_on_a_netcdf_file_is_taken_or_refused_as_brinmar_process_does(data_files, tmp_path):
    # The decoded NetCDF file carries the meter's external temperature where
    # its writer keeps it; either way the Dataset goes where the command goes.
    nc = data_files / "hyp_example.nc"
    done = subprocess.run([os.environ["BRINMAR_PROCESS"], "process", str(nc), "-o", str(tmp_path / "cli.dat"),
                           *ONBOARD_WORDS], capture_output=True, text=True)
    opened = brinmar.open(nc)
    if done.returncode == 0:
        brinmar.write_processed(opened, tmp_path / "python.dat", **ONBOARD)
        assert (tmp_path / "python.dat").read_bytes() == (tmp_path / "cli.dat").read_bytes()
        assert "external_temperature" in opened
    else:
        with pytest.raises(brinmar.RefusedInput) as refused:
            brinmar.process(opened, **ONBOARD)
        assert str(refused.value) in done.stderr
