# SPDX-License-Identifier: GPL-3.0-or-later
"""A capture decoded, corrected and plotted with xarray.

    python3 plot_capture.py capture.bin meter.dev ctd.txt spectra.png
"""
import sys

import matplotlib.pyplot as plt

import brinmar

capture, device, ctd, picture = sys.argv[1:5]
raw = brinmar.decode(capture, device, start_time="2010-03-18T14:05:09Z")
corrected = brinmar.process(raw, ctd=ctd, temperature_correction=True, temperature_source="ctd",
                            salinity_correction=True, salinity_source="ctd", scattering="proportional")
figure, (spectra, series) = plt.subplots(1, 2, figsize=(11, 4))
corrected.a.isel(time=slice(None, None, 10)).plot.line(ax=spectra, x="wavelength_a", add_legend=False)
corrected.a.sel(wavelength_a=676, method="nearest").plot(ax=series)
figure.savefig(picture)
