#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Brinmar from Python against Brinmar in C++, in one run.

1. Decoding: records/s of brinmar.decode (the C++ decoder, the arrays and
   the xarray Dataset with its attributes) against the C++ decoder alone
   (the reader; and the reader with the copy into a data set that
   "Open Binary File" makes), on one capture from brinmar-sim; the runs
   taken in turn, the best of each counting. On a machine busy with other
   work the best runs of each rarely meet the same load: the ratios are
   also given as the median of each round's own ratio, whose runs follow
   one another closely.
2. Dask: brinmar.dask.process_many of 20 captures on a LocalCluster of two
   worker processes against the same in this one process.

    nice python3 bench/python_decode.py --build build/full

It runs itself again with the Python the module was built for (the build's
Python3_EXECUTABLE) when started with another. --captures 0 leaves Dask out.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
DEV = ROOT / "examples" / "hyp_example.dev"
SETTINGS = {"temperature_correction": True, "salinity_correction": True, "scattering": "proportional"}


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def decoding(brinmar, sim, folder, records_wanted, repeat):
    from brinmar import _brinmar

    capture = folder / "capture.bin"
    subprocess.run([sim, "--dev", DEV, "--out", capture, "--count", str(records_wanted), "--seed", "1"], check=True)
    device = brinmar.read_device_file(DEV)
    records = _brinmar._decode_only(device, str(capture), False)
    print(f"capture: {records} records x {len(device.wavelength_a)} channels, {capture.stat().st_size} bytes")
    runs = {
        "C++ reader": lambda: _brinmar._decode_only(device, str(capture), False),
        "C++ reader + data set": lambda: _brinmar._decode_only(device, str(capture), True),
        "brinmar.decode": lambda: brinmar.decode(capture, device),
        "brinmar.decode float32": lambda: brinmar.decode(capture, device, float32=True),
    }
    timings = {name: [] for name in runs}
    for _ in range(repeat):  # in turn, so that the machine's load falls on all alike
        for name, run in runs.items():
            timings[name].append(timed(run))
    rates = {name: records / min(t) for name, t in timings.items()}
    for name, rate in rates.items():
        print(f"  {name:24s} {rate:12,.0f} records/s  (best of {repeat}: {min(timings[name]) * 1000:.1f} ms)")
    for name in ("brinmar.decode", "brinmar.decode float32"):
        paired = {base: statistics.median(b / t for b, t in zip(timings[base], timings[name]))
                  for base in ("C++ reader", "C++ reader + data set")}
        print(f"  {name} / C++ reader {rates[name] / rates['C++ reader']:.3f},"
              f" / C++ reader + data set {rates[name] / rates['C++ reader + data set']:.3f};"
              f" median of the rounds' ratios {paired['C++ reader']:.3f}, {paired['C++ reader + data set']:.3f}")


def archive(brinmar, sim, folder, count, records, workers):
    import brinmar.dask
    from distributed import Client, LocalCluster

    captures = []
    for n in range(count):
        path = folder / f"cast{n:02d}.bin"
        subprocess.run([sim, "--dev", DEV, "--out", path, "--count", str(records), "--seed", str(n + 1)], check=True)
        captures.append(path)
    one = timed(lambda: brinmar.dask.process_many(captures, DEV, folder / "serial", scheduler="synchronous",
                                                  **SETTINGS))
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            client.run(lambda: __import__("brinmar"))  # the workers' imports are no part of the archive's work
            many = timed(lambda: brinmar.dask.process_many(captures, DEV, folder / "cluster", client=client,
                                                           **SETTINGS))
    same = all((folder / "serial" / p.name).read_bytes() == (folder / "cluster" / p.name).read_bytes()
               for p in (folder / "serial").iterdir())
    print(f"Dask: {count} captures x {records} records, decoded, corrected and written as text")
    print(f"  one process {one:.2f} s, {workers} workers {many:.2f} s: speed-up {one / many:.2f}"
          f" (the same files: {same})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "full"), help="build folder (default build/full)")
    parser.add_argument("--records", type=int, default=20001, help="records of the decoding capture")
    parser.add_argument("--repeat", type=int, default=7, help="runs of each decoder")
    parser.add_argument("--captures", type=int, default=20, help="captures of the Dask run")
    parser.add_argument("--capture-records", type=int, default=20001, help="records of each of those")
    parser.add_argument("--workers", type=int, default=2)
    args = parser.parse_args()

    build = Path(args.build).resolve()
    python = _built_for(build)
    if python and Path(python).resolve() != Path(sys.executable).resolve():
        os.execv(python, [python, *sys.argv])
    # Here and in the workers Dask starts.
    sys.path.insert(0, str(build / "python"))
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(build / "python"), os.environ.get("PYTHONPATH")]))
    import brinmar

    sim = build / "tools" / "brinmar-sim"
    with tempfile.TemporaryDirectory() as folder:
        decoding(brinmar, sim, Path(folder), args.records, args.repeat)
        if args.captures > 0:
            archive(brinmar, sim, Path(folder), args.captures, args.capture_records, args.workers)


def _built_for(build):
    """The Python the build's module is for, from its CMake cache; None when
    it does not say."""
    try:
        lines = (build / "CMakeCache.txt").read_text().splitlines()
    except OSError:
        return None
    # The cache keeps FindPython's own choice as an internal entry.
    for prefix in ("Python3_EXECUTABLE:", "_Python3_EXECUTABLE:"):
        for line in lines:
            if line.startswith(prefix):
                return line.split("=", 1)[1]
    return None


# Dask's worker processes run this file again as they start: only the first run measures.
if __name__ == "__main__":
    main()
