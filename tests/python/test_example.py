# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's examples run as written."""

import os
import subprocess
import sys
from pathlib import Path

from conftest import EXAMPLES, HYP_DEV, simulate

FOLDER = Path(__file__).resolve().parents[2] / "python" / "examples"


def test_a_capture_is_decoded_corrected_and_plotted(tmp_path):
    picture = tmp_path / "spectra.png"
    subprocess.run([sys.executable, FOLDER / "plot_capture.py", EXAMPLES / "hyp_example.bin", HYP_DEV,
                    EXAMPLES / "ctd_example.txt", picture], check=True, env={**os.environ, "MPLBACKEND": "Agg"})
    assert picture.read_bytes().startswith(b"\x89PNG")


def test_an_archive_runs_on_a_local_cluster(tmp_path):
    captures = [simulate(HYP_DEV, tmp_path / f"cast{n}.bin", 30, n + 1)[0] for n in range(3)]
    done = subprocess.run([sys.executable, FOLDER / "process_archive.py", HYP_DEV, tmp_path / "out", *captures],
                          check=True, capture_output=True, text=True)
    written = done.stdout.splitlines()[:3]
    assert written == [str(tmp_path / "out" / f"cast{n}_corrected.dat") for n in range(3)]
    assert all(Path(w).stat().st_size > 0 for w in written)
