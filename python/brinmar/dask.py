# SPDX-License-Identifier: GPL-3.0-or-later
"""Archives of captures on Dask: one task per capture.

    from distributed import Client, LocalCluster
    import brinmar.dask
    with Client(LocalCluster(n_workers=2)) as client:
        brinmar.dask.process_many(captures, "meter.dev", "processed/", temperature_correction=True)
"""

import os

import dask
import dask.array as da
import numpy as np
import xarray as xr

from . import _brinmar, datasets, settings as _settings
from .errors import Error


def _device_path(device):
    return device.path if isinstance(device, _brinmar.Device) else os.fspath(device)


def _values(capture, device_path, float32):
    parts = _brinmar._decode(_brinmar.read_device_file(device_path), capture, float32, "")
    return parts["records"]["a"], parts["records"]["c"]


def open_captures(paths, device, *, float32=False, scheduler=None):
    """The captures decoded as one Dataset along time, in the order given,
    with a ``capture`` coordinate (the index into ``paths``) and the
    captures' names in the attribute ``raw_captures``. ``a`` and ``c`` are
    Dask arrays, one chunk and one task per capture, decoded when computed;
    the time axis, an index, is read when opening (each capture decoded
    once without keeping its values, the captures in parallel on the
    active scheduler, or ``scheduler``). ``time`` is datetime64 when every
    capture's start is known from its name, else the meter's milliseconds
    for all."""
    paths = [datasets._check_capture(p) for p in paths]
    device = datasets._device(device)
    dtype = np.float32 if float32 else np.float64
    # What each capture holds but its values: its times, checks and attributes.
    scans = dask.compute(*[dask.delayed(_scan)(p, device.path) for p in paths], scheduler=scheduler)
    parts = []
    for index, (path, scan) in enumerate(zip(paths, scans)):
        count = len(scan["records"]["meter_time"])
        values = dask.delayed(_values, pure=True)(path, device.path, float32)
        shape_a = (count, len(scan["wavelength_a"]))
        shape_c = (count, len(scan["wavelength_c"]))
        scan["records"]["a"] = da.from_delayed(values[0], shape_a, dtype=dtype)
        scan["records"]["c"] = da.from_delayed(values[1], shape_c, dtype=dtype)
        one = datasets._records_dataset(scan)
        one.coords["capture"] = ("time", np.full(count, index, dtype=np.int32))
        parts.append(one)
    if len({one.time.dtype for one in parts}) > 1:
        parts = [_on_meter_time(one) for one in parts]
    combined = xr.concat(parts, dim="time", data_vars="minimal", coords="minimal", combine_attrs="override")
    combined.attrs.pop("raw_capture", None)
    combined.attrs["raw_captures"] = "\n".join(paths)
    combined.attrs["lost_count"] = np.int32(sum(int(s["lost_count"]) for s in scans))
    return combined


def _on_meter_time(dataset):
    time = xr.Variable("time", dataset.meter_time.values, {
        "standard_name": "time", "long_name": "time", "axis": "T", "units": "ms",
        "comment": "Milliseconds since the meter was switched on: the start of some captures is not known."})
    return dataset.assign_coords(time=time)


def _scan(capture, device_path):
    parts = _brinmar._decode(_brinmar.read_device_file(device_path), capture, False, "")
    del parts["records"]["a"], parts["records"]["c"]
    parts["description"]["data_file"] = capture
    return parts


def _processed_name(capture, out_dir, format):
    stem = os.path.splitext(os.path.basename(capture))[0]
    return os.path.join(out_dir, stem + ("_corrected.nc" if format == "netcdf" else "_corrected.dat"))


def _process_capture(capture, device_path, out_path, words):
    dataset = datasets.decode(capture, device_path)
    _brinmar._write_processed(datasets.state_of(dataset), words, out_path)
    return out_path


def process_many(paths, device, out_dir, *, client=None, scheduler=None, format="text", **settings):
    """Decodes and processes every capture, one task each, and writes the
    file ``brinmar-process process`` writes of it into ``out_dir`` as
    <capture name>_corrected.dat (.nc with ``format="netcdf"``). Runs on
    ``client`` (a distributed.Client), else on Dask's active scheduler or
    ``scheduler`` ("synchronous" for a serial run). The settings are those
    of brinmar.process, checked once before any task. Returns the files
    written, in the order of ``paths``; the first refusal is raised once
    every task has ended, with the capture named in its notes."""
    words = _settings.words(settings) + ["--format", format]
    device_path = _device_path(device)
    # A bad setting or device file is refused here, not by every task.
    _brinmar.read_device_file(device_path)
    _brinmar._check_settings(words)
    os.makedirs(out_dir, exist_ok=True)
    paths = [os.fspath(p) for p in paths]
    outputs = [_processed_name(p, out_dir, format) for p in paths]
    tasks = [
        dask.delayed(_guarded, pure=False)(p, device_path, out, words) for p, out in zip(paths, outputs)
    ]
    if client is not None:
        results = client.gather(client.compute(tasks))
    else:
        results = dask.compute(*tasks, scheduler=scheduler)
    for path, result in zip(paths, results):
        if isinstance(result, BaseException):
            result.add_note(f"while processing {path}")
            raise result
    return outputs


def _guarded(capture, device_path, out_path, words):
    try:
        return _process_capture(capture, device_path, out_path, words)
    except Error as error:  # returned, so that the other captures finish
        return error
