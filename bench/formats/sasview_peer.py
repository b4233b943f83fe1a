"""SasView's own NXcanSAS writer on the values the library exported.

usage: sasview_peer.py DIR   (DIR/ours holds the library's .h5 files)
Loads every file with h5py (not timed), builds SasView's Data1D / Data2D with
the same values and metadata, and times NXcanSASWriter().write alone.
Prints "curves SECONDS N" and "maps SECONDS N".
"""
import os
import sys
import time

import h5py
import numpy as np
from sas.sascalc.dataloader.data_info import Data1D, Data2D, Detector
from sas.sascalc.file_converter.nxcansas_writer import NXcanSASWriter

base = sys.argv[1]
src, dst = os.path.join(base, "ours"), os.path.join(base, "sasview")
curves, maps = [], []
for name in sorted(os.listdir(src)):
    with h5py.File(os.path.join(src, name), "r") as f:
        e = f["sasentry01"]
        sd = e["sasdata01"]
        det = Detector()
        det.distance = float(e["sasinstrument/sasdetector01/SDD"][()])
        det.distance_unit = "m"
        if "Qx" in sd:
            d = Data2D(data=sd["I"][()].flatten(), err_data=sd["Idev"][()].flatten(),
                       qx_data=sd["Qx"][()].flatten(), qy_data=sd["Qy"][()].flatten())
            d.x_bins = list(range(sd["I"].shape[1]))
            d.y_bins = list(range(sd["I"].shape[0]))
            d.Q_unit, d.I_unit = "1/A", "1/cm"
            maps.append((name, d))
        else:
            d = Data1D(x=sd["Q"][()], y=sd["I"][()], dy=sd["Idev"][()], dx=sd["Qdev"][()])
            d.x_unit, d.y_unit = "1/A", "1/cm"
            curves.append((name, d))
        d.title = e["title"][()].decode()
        d.run = [e["run"][()].decode()]
        d.detector.append(det)
        d.source.wavelength = float(e["sasinstrument/sassource/incident_wavelength"][()])
        d.source.wavelength_unit = "A"

writer = NXcanSASWriter()
for label, items in (("curves", curves), ("maps", maps)):
    t = time.perf_counter()
    for name, d in items:
        writer.write([d], os.path.join(dst, name))
    print(f"{label} {time.perf_counter() - t:.6f} {len(items)}")
