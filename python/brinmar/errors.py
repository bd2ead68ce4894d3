# SPDX-License-Identifier: GPL-3.0-or-later
"""Brinmar's refusals as Python exceptions.

Every exception carries exactly the sentence the program shows for the same
refusal (``str(error)``); its class says what kind of refusal it is, so that
a pipeline can skip a missing file and stop at anything else.
"""


class Error(Exception):
    """A refusal of Brinmar's core; ``str(error)`` is the program's text."""


class RefusedInput(Error, ValueError):
    """A file or a setting Brinmar cannot take: not a device file, a
    damaged data file, an option's value out of range."""


class MissingFile(Error, FileNotFoundError):
    """A file that is not there or cannot be opened."""


class DeviceMismatch(Error, ValueError):
    """A capture or water calibration that is not of the device file's meter."""


class NotWritten(Error, OSError):
    """A file that could not be written (no room, no permission)."""


_missing = {
    "Unable to open file.",
    "Unable to open devfile.",
    "Unable to open device file",
}
_mismatched = {
    "Unable to read binary file.  Do you have the right devfile specified?",
    "Water file not from the same device as data file",
    "Water has differing number of wavelengths than data file!",
}
_not_written_starts = (
    "Unable to open file for saving.",
    "Unable to finish writing ",
    "Unable to write the NetCDF file ",
)


def error_for(text):
    """The exception for a refusal whose text is ``text``."""
    if text in _missing or "File does not exist" in text:
        return MissingFile(text)
    if text in _mismatched:
        return DeviceMismatch(text)
    if text.startswith(_not_written_starts):
        return NotWritten(text)
    return RefusedInput(text)
