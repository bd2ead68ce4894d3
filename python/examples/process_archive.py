# SPDX-License-Identifier: GPL-3.0-or-later
"""An archive of captures processed on a local Dask cluster of two workers.

    python3 process_archive.py meter.dev out_folder capture1.bin capture2.bin ...
"""
import sys

from distributed import Client, LocalCluster

import brinmar.dask

if __name__ == "__main__":
    device, out_dir, captures = sys.argv[1], sys.argv[2], sys.argv[3:]
    with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, Client(cluster) as client:
        written = brinmar.dask.process_many(captures, device, out_dir, client=client,
                                            temperature_correction=True, scattering="proportional")
        print("\n".join(written))
        # The same captures as one lazy Dataset: the mean spectrum of the archive.
        archive = brinmar.dask.open_captures(captures, device)
        print(archive.c.mean("time").compute().values[:5])
