# SPDX-License-Identifier: GPL-3.0-or-later
"""xarray Datasets of Brinmar's data: made from the core's arrays without a
copy, and made back into the core's data set for processing and writing."""

import builtins
import os
import re

import numpy as np
import xarray as xr

from . import _brinmar, settings as _settings
from .errors import MissingFile, RefusedInput

# What a Dataset carries, besides its variables, to be made back into the
# data set it came from: the meter's header and column order.
_state_prefix = "brinmar_"
_nothing_decoded = "Unable to read binary file.  Do you have the right devfile specified?"
_not_described = (
    "This Dataset does not say which meter and device file its records come from: "
    "decode the capture or open the instrument data file with brinmar to process it."
)

_check_attributes = {
    "internal_temperature": {
        "long_name": "internal temperature of the meter the record was compensated at",
        "units": "degree_Celsius",
        "comment": "Not a number where the decoder did not know it.",
    },
    "external_temperature": {
        "long_name": "external temperature of the meter: the water's, by the meter's external sensor",
        "units": "degree_Celsius",
        "comment": "Not a number where the decoder did not know it; the nine-channel meter has no external sensor.",
    },
    "lost_before": {
        "long_name": "records the decoder lost (cut short, damaged) or dropped (wrong checksum) "
        "since the record before",
        "units": "1",
    },
    "onboard_temperature": {
        "long_name": "temperature the data file gives for the record",
        "units": "degree_Celsius",
    },
    "onboard_pressure": {"long_name": "pressure the data file gives for the record", "units": "dbar"},
}

# As the NetCDF writer says it, and as xarray writes it back (a T, perhaps
# a zone of UTC).
_since = re.compile(r"milliseconds since (\d{4}-\d\d-\d\d)[ T](\d\d:\d\d:\d\d)(?:\.0+)?(?: ?(?:Z|UTC|\+00:?00))?")


def _time_variable(offsets_ms, attrs):
    """The time coordinate: datetime64 (UTC) when the attributes place it on
    the calendar, else the meter's milliseconds."""
    attrs = dict(attrs)
    match = _since.fullmatch(attrs.get("units", ""))
    if not match:
        return xr.Variable("time", offsets_ms, attrs)
    start = np.datetime64(f"{match.group(1)}T{match.group(2)}", "ns")
    times = start + np.rint(np.asarray(offsets_ms, dtype=np.float64) * 1e6).astype("timedelta64[ns]")
    encoding = {"units": attrs.pop("units"), "calendar": attrs.pop("calendar", "standard"), "dtype": "float64"}
    variable = xr.Variable("time", times, attrs)
    variable.encoding = encoding
    return variable


def _state_attributes(description):
    return {_state_prefix + name: value for name, value in description.items()}


def _records_dataset(parts):
    """The Dataset of a decoded capture or a data file read by the core."""
    records = parts["records"]
    attributes = parts["attributes"]
    meter_time = records["meter_time"]
    time_attrs = attributes.get("time", {})
    offsets = meter_time
    if _since.fullmatch(time_attrs.get("units", "")) and len(meter_time):
        # The start is tied to the meter's clock where a file's start line
        # says when it read what, else to the first record.
        offsets = meter_time - parts["description"].get("start_meter_ms", meter_time[0])
    coords = {
        "time": _time_variable(offsets, time_attrs),
        "wavelength_a": ("wavelength_a", parts["wavelength_a"], attributes["wavelength_a"]),
        "wavelength_c": ("wavelength_c", parts["wavelength_c"], attributes["wavelength_c"]),
    }
    data_vars = {
        "meter_time": ("time", meter_time, attributes["meter_time"]),
        "a": (("time", "wavelength_a"), records["a"], attributes["a"]),
        "c": (("time", "wavelength_c"), records["c"], attributes["c"]),
    }
    for name, attrs in _check_attributes.items():
        if name in records:
            data_vars[name] = ("time", records[name], attrs)
    dataset = xr.Dataset(data_vars, coords, attrs=attributes[""])
    dataset.attrs.update(_state_attributes(parts["description"]))
    return dataset


def _contents_dataset(contents):
    """The Dataset of what a NetCDF file holds (read_netcdf's contents)."""
    variables = contents["variables"]
    data_vars, coords = {}, {}
    for name, one in variables.items():
        if name == "time":
            coords[name] = _time_variable(one["data"], one["attrs"])
        elif one["dims"] == (name,):
            coords[name] = (one["dims"], one["data"], one["attrs"])
        else:
            data_vars[name] = (one["dims"], one["data"], one["attrs"])
    return xr.Dataset(data_vars, coords, attrs=contents["attrs"])


def _device(device):
    if isinstance(device, _brinmar.Device):
        return device
    return _brinmar.read_device_file(os.fspath(device))


def _check_capture(capture):
    capture = os.fspath(capture)
    if not os.path.isfile(capture):
        # The program's text for a capture it cannot read, as a missing file.
        raise MissingFile(_nothing_decoded)
    return capture


def _float32(dataset):
    for name in ("a", "c", "sd_a", "sd_c"):
        if name in dataset:
            dataset[name] = dataset[name].astype(np.float32)
    return dataset


def decode(capture, device, *, float32=False, start_time=None):
    """Decodes a raw capture (.bin) with the meter's device file.

    ``device`` is a Device (read_device_file) or the device file's path.
    Returns an xarray.Dataset: ``a`` (time, wavelength_a) and ``c`` (time,
    wavelength_c) in 1/m, float64 or with ``float32`` float32; ``meter_time``
    (the meter's milliseconds); the meter's ``internal_temperature`` and
    ``external_temperature`` (NaN for the nine-channel meter, which has no
    external sensor) and the decoder's ``lost_before`` per record. ``time`` is datetime64 (UTC) when
    the start is known (``start_time`` such as "2010-03-18T14:05:09Z", or
    the stamp of a name Brinmar gave the capture), else the meter's
    milliseconds. Attributes are those of the NetCDF file brinmar-process
    decode --format netcdf writes; ``lost_count`` counts records lost.
    """
    device = _device(device)
    capture = _check_capture(capture)
    parts = _brinmar._decode(device, capture, float32, start_time or "")
    # The records came from the capture: a processed file names it.
    parts["description"]["data_file"] = capture
    dataset = _records_dataset(parts)
    dataset.attrs["lost_count"] = np.int32(parts["lost_count"])
    return dataset


def _is_netcdf(path):
    with builtins.open(path, "rb") as f:
        start = f.read(8)
    return start.startswith(b"CDF") or start == b"\x89HDF\r\n\x1a\n"


def open(path, *, float32=False, start_time=None):  # noqa: A001 - brinmar.open, as xarray.open_dataset
    """Opens one of Brinmar's files as an xarray.Dataset: an instrument data
    file of either meter (as decode gives it, without the decoder's checks;
    with the meter's temperature columns, its ``internal_temperature`` and
    ``external_temperature``), a processed text file, or a NetCDF file
    Brinmar wrote (its variables and attributes as the file holds them;
    processed as brinmar-process processes the file)."""
    path = os.fspath(path)
    if os.path.isfile(path) and _is_netcdf(path):
        dataset = _contents_dataset(_brinmar._read_netcdf(path))
        # What the core reads of it, so that it is processed (or refused
        # as processed) as brinmar-process processes the file; saying it
        # anew, not as a Dataset written before may have said it.
        for name in [name for name in dataset.attrs if name.startswith(_state_prefix + "start_")]:
            del dataset.attrs[name]
        try:
            description = _brinmar._netcdf_description(path)
        except RefusedInput:
            description = None  # another's NetCDF file: read, but not processed
        if description is not None:
            description["data_file"] = path
            dataset.attrs.update(_state_attributes(description))
        return _float32(dataset) if float32 else dataset
    return _records_dataset(_brinmar._open_data_file(path, float32, start_time or ""))


def state_of(dataset):
    """What the core needs to make ``dataset``'s data set again."""
    state = {
        name[len(_state_prefix):]: value for name, value in dataset.attrs.items() if name.startswith(_state_prefix)
    }
    if "kind" not in state:
        raise RefusedInput(_not_described)
    state["wavelength_a"] = dataset["wavelength_a"].values
    state["wavelength_c"] = dataset["wavelength_c"].values
    state["meter_time"] = dataset["meter_time"].values
    state["a"] = dataset["a"].transpose("time", "wavelength_a").values
    state["c"] = dataset["c"].transpose("time", "wavelength_c").values
    for name in _check_attributes:
        if name in dataset:
            state[name] = dataset[name].values
    return state


def _start_of(dataset):
    """The start a Dataset on the calendar was placed at, as start_time
    takes it; None for one on the meter's milliseconds."""
    if "time" not in dataset or not np.issubdtype(dataset.time.dtype, np.datetime64):
        return None
    match = _since.fullmatch(dataset.time.encoding.get("units", ""))
    return f"{match.group(1)}T{match.group(2)}Z" if match else None


def process(dataset, *, float32=False, **settings):
    """The Dataset corrected as ``brinmar-process process`` corrects the
    data file: the same settings with underscores for dashes
    (``temperature_correction=True``, ``scattering="proportional"``,
    ``ctd="ctd.txt"``, ``bin="60s"``, ...), the same defaults. Returns a new
    Dataset with the variables and attributes of the NetCDF file
    ``brinmar-process process --format netcdf`` writes (what was applied,
    with its parameters, in ``temperature_correction``,
    ``scattering_correction``, ``processing``, ``history``), the settings
    in ``brinmar_settings``, and an estimated CTD lag in ``ctd_lag``. A
    Dataset on the calendar stays there (its start is the start_time)."""
    # A start the data set knows itself (a file's start line, a NetCDF
    # file's time) is the core's to apply, as for the file.
    knows_start = _state_prefix + "start_utc_seconds" in dataset.attrs
    start = _start_of(dataset) if settings.get("start_time") is None and not knows_start else None
    if start is not None:
        settings = {**settings, "start_time": start}
    words = _settings.words(settings)
    contents = _brinmar._process(state_of(dataset), words)
    result = _contents_dataset(contents)
    if start is not None and dataset.sizes["time"] > 0:
        # The calendar times of the records themselves, also of a Dataset
        # sliced after its start: its first time, then the meter's clock.
        offsets = result.meter_time.values - dataset.meter_time.values[0]
        times = dataset.time.values[0] + np.rint(offsets * 1e6).astype("timedelta64[ns]")
        result = result.assign_coords(time=xr.Variable("time", times, result.time.attrs))
        result.time.encoding = dict(dataset.time.encoding)
    # Said so that processing it again is refused as processed data are.
    result.attrs.update({name: value for name, value in dataset.attrs.items() if name.startswith(_state_prefix)})
    result.attrs[_state_prefix + "is_processed"] = 1
    result.attrs["brinmar_settings"] = " ".join(words)
    if contents["lag"] is not None:
        result.attrs["ctd_lag"] = contents["lag"]
    return _float32(result) if float32 else result


def write_processed(dataset, path, *, format="text", **settings):  # noqa: A002 - the command's own name
    """Writes the file ``brinmar-process process -o path`` writes of the
    Dataset's data: the processed text file, or NetCDF with
    ``format="netcdf"``; the settings as process takes them."""
    words = _settings.words(settings) + ["--format", format]
    _brinmar._write_processed(state_of(dataset), words, os.fspath(path))


def write_text(dataset, path):
    """Writes the Dataset's records as the instrument text file
    ``brinmar-process decode`` writes."""
    _brinmar._write_instrument_text(state_of(dataset), os.fspath(path))
