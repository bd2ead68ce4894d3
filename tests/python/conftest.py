# SPDX-License-Identifier: GPL-3.0-or-later
"""What every test of the Python module shares: the programs built beside
it, the examples, and captures from the simulated meter with faults."""

import os
import subprocess
from pathlib import Path

import pytest

PROCESS = os.environ["BRINMAR_PROCESS"]
SIM = os.environ["BRINMAR_SIM"]
EXAMPLES = Path(os.environ["BRINMAR_EXAMPLES"])
HYP_DEV = EXAMPLES / "hyp_example.dev"
FLT_DEV = EXAMPLES / "flt_example.dev"


def run(program, *args):
    """Runs a program of ours; its standard output, or the test fails with its error."""
    done = subprocess.run([program, *map(str, args)], capture_output=True, text=True)
    assert done.returncode == 0, f"{program} {args}: {done.stderr}"
    return done.stdout


def brinmar_process(*args):
    return run(PROCESS, *args)


def simulate(dev, out, count, seed, *faults):
    """A capture of `count` records from brinmar-sim and its truth file."""
    truth = out.with_suffix(".txt")
    run(SIM, "--dev", dev, "--out", out, "--count", count, "--seed", seed, "--truth", truth, *faults)
    return out, truth


def read_truth(path):
    """The truth file: per record sent, its fate, time and a and c values."""
    records = []
    for line in Path(path).read_text().splitlines()[1:]:
        fields = line.split()
        values = [float(v) for v in fields[3:]]
        half = len(values) // 2
        records.append({"fate": fields[1], "time": float(fields[2]), "a": values[:half], "c": values[half:]})
    return records


def data_lines(path):
    """The data lines of a text file Brinmar wrote, as lists of fields: the
    lines after the column titles (or after the bin-size line of a file
    without titles)."""
    lines = Path(path).read_text().splitlines()
    titles = [i for i, line in enumerate(lines) if line.startswith("Time(ms)")]
    start = titles[0] if titles else next(i for i, line in enumerate(lines) if "acquisition bin size" in line)
    return [line.split("\t") for line in lines[start + 1:] if line]


# Captures with every fault the simulator has for each meter, and the
# examples: the cases the equality tests run on.
FAULTS = {
    "HYP": ["--bad-checksum-every", 7, "--cut-every", 11, "--garbage-every", 5, "--bad-pad-every", 13],
    "FLT": ["--bad-checksum-every", 3, "--cut-every", 4, "--garbage-every", 2],
}


@pytest.fixture(scope="session")
def captures(tmp_path_factory):
    """name -> (capture, device file, truth file or None)."""
    folder = tmp_path_factory.mktemp("captures")
    made = {
        "hyp example": (EXAMPLES / "hyp_example.bin", HYP_DEV, None),
        "flt example": (EXAMPLES / "flt_example.bin", FLT_DEV, None),
    }
    for model, dev in (("HYP", HYP_DEV), ("FLT", FLT_DEV)):
        capture, truth = simulate(dev, folder / f"{model.lower()}_faults.bin", 300, 5, *FAULTS[model])
        made[f"{model.lower()} with faults"] = (capture, dev, truth)
    return made
