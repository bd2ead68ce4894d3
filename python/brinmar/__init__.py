# SPDX-License-Identifier: GPL-3.0-or-later
"""Brinmar from Python: the a and c meter's captures and files as xarray
Datasets, decoded and corrected by Brinmar's own core.

    import brinmar
    device = brinmar.read_device_file("meter.dev")
    raw = brinmar.decode("cast.bin", device)
    corrected = brinmar.process(raw, temperature_correction=True, scattering="proportional")

Archives on Dask: brinmar.dask.open_captures and brinmar.dask.process_many.
Refusals raise brinmar.Error subclasses with the program's own texts.
"""

from ._brinmar import Device, read_device_file
from .datasets import decode, open, process, write_processed, write_text
from .errors import DeviceMismatch, Error, MissingFile, NotWritten, RefusedInput

__all__ = [
    "Device",
    "DeviceMismatch",
    "Error",
    "MissingFile",
    "NotWritten",
    "RefusedInput",
    "decode",
    "open",
    "process",
    "read_device_file",
    "write_processed",
    "write_text",
]


def __getattr__(name):
    # brinmar.dask without importing Dask for those who never use it.
    if name == "dask":
        import importlib

        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'brinmar' has no attribute '{name}'")
