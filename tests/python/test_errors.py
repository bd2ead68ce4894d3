# SPDX-License-Identifier: GPL-3.0-or-later
"""Refusals reach Python as brinmar.Error subclasses with the program's texts."""

import pytest

import brinmar
from conftest import EXAMPLES, FLT_DEV, HYP_DEV, brinmar_process

NOTHING_DECODED = "Unable to read binary file.  Do you have the right devfile specified?"


def _cases(folder):
    """name -> (call, exception class, the program's text)."""
    return {
        "nine-channel capture with a continuous-spectrum device file": (
            lambda: brinmar.decode(EXAMPLES / "flt_example.bin", HYP_DEV), brinmar.DeviceMismatch, NOTHING_DECODED),
        "continuous-spectrum capture with a nine-channel device file": (
            lambda: brinmar.decode(EXAMPLES / "hyp_example.bin", FLT_DEV), brinmar.RefusedInput,
            "Pack record length not correct"),
        "missing capture": (lambda: brinmar.decode(folder / "absent.bin", HYP_DEV), brinmar.MissingFile,
                            NOTHING_DECODED),
        "empty capture": (lambda: brinmar.decode(folder / "empty.bin", HYP_DEV), brinmar.DeviceMismatch,
                          NOTHING_DECODED),
        "missing device file": (lambda: brinmar.read_device_file(folder / "absent.dev"), brinmar.MissingFile,
                                "Unable to open devfile."),
        "a CTD file as device file": (lambda: brinmar.read_device_file(EXAMPLES / "ctd_example.txt"),
                                      brinmar.RefusedInput, "This file does not seem to be an FLT or HYP devfile."),
        "missing data file": (lambda: brinmar.open(folder / "absent.dat"), brinmar.MissingFile, "Unable to open file."),
        "a device file as data": (lambda: brinmar.open(HYP_DEV), brinmar.RefusedInput,
                                  "File does not appear to be an HYP or FLT file."),
        "a water calibration as data": (lambda: brinmar.open(folder / "pure.wcf"), brinmar.RefusedInput,
                                        "You can not load water files as data.  This will be changed in the next "
                                        "release.\n"),
        "water of another meter": (
            lambda: brinmar.process(brinmar.open(folder / "flt_example.dat"), water=str(folder / "pure.wcf")),
            brinmar.DeviceMismatch, "Water file not from the same device as data file"),
        "a folder to write into": (lambda: brinmar.write_text(brinmar.open(folder / "hyp_example.dat"), folder),
                                   brinmar.NotWritten,
                                   "Unable to open file for saving.  Is this file opened in another program?"),
    }


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    folder = tmp_path_factory.mktemp("refusals")
    (folder / "empty.bin").write_bytes(b"")
    brinmar_process("decode", "--dev", HYP_DEV, EXAMPLES / "hyp_example.bin", "-o", folder)
    brinmar_process("decode", "--dev", FLT_DEV, EXAMPLES / "flt_example.bin", "-o", folder)
    brinmar_process("water", folder / "hyp_example.dat", "--lines", "5-20", "-o", folder / "pure.wcf")
    return folder


CASE_NAMES = list(_cases(None))


@pytest.mark.parametrize("case", CASE_NAMES)
def test_each_refusal_raises_its_kind_with_the_programs_text(case, folder):
    call, kind, text = _cases(folder)[case]
    with pytest.raises(kind) as refused:
        call()
    assert str(refused.value) == text, case
    assert isinstance(refused.value, brinmar.Error), case


def test_the_kinds_are_pythons_own_where_they_fit():
    assert issubclass(brinmar.MissingFile, FileNotFoundError)
    assert issubclass(brinmar.RefusedInput, ValueError)
    assert issubclass(brinmar.DeviceMismatch, ValueError)
    assert issubclass(brinmar.NotWritten, OSError)


def test_a_refusal_survives_pickling_as_dask_sends_it():
    import pickle

    error = pickle.loads(pickle.dumps(brinmar.MissingFile("Unable to open file.")))
    assert type(error) is brinmar.MissingFile and str(error) == "Unable to open file."
