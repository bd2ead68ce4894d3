# SPDX-License-Identifier: GPL-3.0-or-later
"""Archives on Dask: 20 simulated captures on a local cluster of two worker
processes, the same as a serial run."""

import numpy as np
import pytest
import xarray as xr

import brinmar
import brinmar.dask
from conftest import FAULTS, HYP_DEV, simulate

SETTINGS = {"temperature_correction": True, "temperature": 12.5, "salinity_correction": True,
            "scattering": "proportional", "flags": True}


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    folder = tmp_path_factory.mktemp("archive")
    captures = []
    for n in range(20):
        # Every other capture with the faults; named as Brinmar names
        # captures, so that each knows its start.
        faults = FAULTS["HYP"] if n % 2 else []
        capture, _ = simulate(HYP_DEV, folder / f"hyp_477_2010031814{n:02d}00.bin", 40 + n, n + 1, *faults)
        captures.append(capture)
    return captures


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def test_an_archive_on_two_workers_writes_what_a_serial_run_writes(archive, client, tmp_path):
    on_cluster = brinmar.dask.process_many(archive, HYP_DEV, tmp_path / "cluster", client=client, **SETTINGS)
    serial = brinmar.dask.process_many(archive, HYP_DEV, tmp_path / "serial", scheduler="synchronous", **SETTINGS)
    assert len(on_cluster) == len(serial) == 20
    for ours, theirs, capture in zip(on_cluster, serial, archive):
        assert open(ours, "rb").read() == open(theirs, "rb").read(), capture
    # And a serial run is brinmar.write_processed of each capture decoded.
    brinmar.write_processed(brinmar.decode(archive[3], HYP_DEV), tmp_path / "one.dat", **SETTINGS)
    assert open(serial[3], "rb").read() == (tmp_path / "one.dat").read_bytes()


def test_open_captures_is_lazy_and_holds_every_capture_in_order(archive, client):
    combined = brinmar.dask.open_captures(archive, HYP_DEV)
    each = [brinmar.decode(path, HYP_DEV) for path in archive]
    # One chunk, decoded by one task, per capture.
    counts = [one.sizes["time"] for one in each]
    assert combined.a.chunks[0] == tuple(counts)
    assert counts[:2] == [40, 30]  # 41 records sent, 11 struck by faults
    expected = xr.concat(each, dim="time")
    loaded = combined.compute()
    for name in ("a", "c", "meter_time", "internal_temperature", "lost_before"):
        np.testing.assert_array_equal(loaded[name].values, expected[name].values, err_msg=name)
    np.testing.assert_array_equal(loaded.time.values, expected.time.values)
    assert loaded.capture.values.tolist() == [n for n in range(20) for _ in range(counts[n])]
    assert loaded.attrs["raw_captures"].split("\n") == [str(p) for p in archive]


def test_captures_with_and_without_a_start_share_the_meters_time(archive, tmp_path):
    unnamed = tmp_path / "unnamed.bin"
    unnamed.write_bytes(archive[0].read_bytes())
    combined = brinmar.dask.open_captures([archive[1], unnamed], HYP_DEV, scheduler="synchronous")
    assert combined.time.dtype == np.float64 and combined.time.attrs["units"] == "ms"
    np.testing.assert_array_equal(combined.time.values, combined.meter_time.values)


def test_a_refused_capture_is_raised_after_the_others_are_written(archive, client, tmp_path):
    empty = tmp_path / "empty.bin"
    empty.write_bytes(b"")
    paths = [archive[0], empty, archive[1]]
    with pytest.raises(brinmar.DeviceMismatch) as refused:
        brinmar.dask.process_many(paths, HYP_DEV, tmp_path / "out", client=client)
    assert str(refused.value) == "Unable to read binary file.  Do you have the right devfile specified?"
    assert any(str(empty) in note for note in refused.value.__notes__)
    assert (tmp_path / "out" / (archive[0].stem + "_corrected.dat")).exists()
    assert (tmp_path / "out" / (archive[1].stem + "_corrected.dat")).exists()


def test_bad_settings_are_refused_before_any_task(archive, tmp_path):
    with pytest.raises(brinmar.RefusedInput, match="--scattering: sideways not in"):
        brinmar.dask.process_many(archive, HYP_DEV, tmp_path / "none", scheduler="synchronous", scattering="sideways")
    assert not (tmp_path / "none").exists()
