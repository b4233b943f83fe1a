"""NXcanSAS files written by the library, read by SasView's own loader and
by h5py: the values, the places of the metadata, Qx/Qy of every map cell,
and the pinhole Qdev against SasView's resolution calculator.

usage: sasview_nxcansas.py PROBE SCRATCH
"""
import json
import math
import os
import subprocess
import sys

import h5py
import numpy as np
from sas.sascalc.calculator.resolution_calculator import ResolutionCalculator
from sas.sascalc.dataloader.loader import Loader

probe, scratch = sys.argv[1], sys.argv[2]
os.makedirs(scratch, exist_ok=True)
failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


def f32(values):
    return np.asarray(values, dtype=np.float32).astype(np.float64)


def probe_write(kind):
    path = os.path.join(scratch, kind + ".h5")
    if os.path.exists(path):
        os.remove(path)
    out = subprocess.run([probe, kind, path], check=True, capture_output=True, text=True)
    return path, json.loads(out.stdout)


# --- 1-D curve -------------------------------------------------------------
path, want = probe_write("curve")
data = Loader().load(path)
check("curve: one data set", len(data) == 1, str(len(data)))
d = data[0]
check("curve: Data1D", type(d).__name__ == "Data1D", type(d).__name__)
for name, got, exp in (("Q", d.x, want["q"]), ("I", d.y, want["i"]), ("dI", d.dy, want["di"]),
                       ("Qdev", d.dx, want["qdev"])):
    check(f"curve {name} exactly as float32", np.array_equal(np.asarray(got), f32(exp)),
          f"{np.asarray(got)[:3]} against {f32(exp)[:3]}")
check("curve title", d.title == want["title"], repr(d.title))
check("curve run", [str(r) for r in d.run] == [str(want["run"])], repr(d.run))
desc = want["descriptors"]
check("curve SDD (m)", d.detector[0].distance == np.float32(desc[4]), repr(d.detector[0].distance))
check("curve SDD unit", d.detector[0].distance_unit == "m", repr(d.detector[0].distance_unit))
check("curve wavelength", float(d.source.wavelength) == np.float32(desc[5]), repr(d.source.wavelength))
check("curve wavelength unit", d.source.wavelength_unit in ("A", "Å", "angstrom"), repr(d.source.wavelength_unit))
check("curve thickness", float(d.sample.thickness) == np.float32(desc[22]), repr(d.sample.thickness))
check("curve no loader errors", not getattr(d, "errors", []), repr(getattr(d, "errors", [])))

with h5py.File(path, "r") as f:
    e = f[f.attrs["default"]]
    check("entry class", e.attrs["canSAS_class"] == "SASentry", repr(e.attrs["canSAS_class"]))
    check("definition", e["definition"][()] == b"NXcanSAS", repr(e["definition"][()]))
    sd = e["sasdata01"]
    check("I uncertainties", sd["I"].attrs["uncertainties"] == "Idev", "")
    check("Q resolutions", sd["Q"].attrs["resolutions"] == "Qdev", "")
    check("Q units, the definition's spelling", sd["Q"].attrs["units"] == "1/angstrom", "")
    check("I on no scale it cannot back", sd["I"].attrs["units"] == "arbitrary", "")
    check("no cell masked", not np.asarray(sd[sd.attrs["mask"]]).any(), "")
    inst = e["sasinstrument"]
    det = inst["sasdetector01"]
    expect_places = [
        (det, "beam_center_x", desc[1] * 10.0, "mm"),
        (det, "beam_center_y", desc[2] * 10.0, "mm"),
        (det, "SDD", desc[4], "m"),
        (det, "x_pixel_size", desc[17], "mm"),
        (det, "y_pixel_size", desc[18], "mm"),
        (inst["sassource"], "incident_wavelength", desc[5], "angstrom"),
        (inst["sassource"], "incident_wavelength_spread", desc[5] * desc[12] / 100.0, "angstrom"),
        (inst["sascollimation01"], "length", desc[6], "m"),
        (inst["sasaperture_source"], "x_gap", desc[13], "mm"),
        (inst["sasaperture_source"], "y_gap", desc[14], "mm"),
        (inst["sasaperture_sample"], "x_gap", desc[15], "mm"),
        (inst["sasaperture_sample"], "y_gap", desc[16], "mm"),
        (e["sassample"], "temperature", desc[20], "K"),
        (e["sassample"], "transmission", desc[21], None),
        (e["sassample"], "thickness", desc[22], "mm"),
    ]
    for g, field, value, unit in expect_places:
        got = float(g[field][()])
        check(f"{g.name}/{field}", math.isclose(got, float(np.float32(value)) if unit != "mm" or "beam" not in field else value, rel_tol=1e-6),
              f"{got} against {value}")
        check(f"{g.name}/{field} units", g[field].attrs.get("units") == unit, repr(g[field].attrs.get("units")))
    for ap, name in (("sasaperture_source", "source"), ("sasaperture_sample", "sample")):
        g = inst[ap]
        check(f"{ap} class and name", g.attrs["canSAS_class"] == "SASaperture" and g.attrs["name"] == name, "")
    proc = e["sasprocess01"]
    terms = sorted(k for k in proc if k.startswith("term"))
    check("32 terms", len(terms) == 32, str(len(terms)))
    for k, t in enumerate(terms):
        check(f"term {k + 1} value", np.float32(float(proc[t][()])) == np.float32(desc[k]), "")

# --- 2-D map ---------------------------------------------------------------
path, want = probe_write("map")
data = Loader().load(path)
check("map: one data set", len(data) == 1, str(len(data)))
m = data[0]
check("map: Data2D", type(m).__name__ == "Data2D", type(m).__name__)
nx, ny = want["nx"], want["ny"]
desc = want["descriptors"]
check("map cells in order (x fastest)", np.array_equal(np.asarray(m.data), f32(want["data"])),
      f"{np.asarray(m.data)[:8]}")
check("map errors", np.array_equal(np.asarray(m.err_data), f32(want["errors"])), "")
# Cell (x, y) centre at (x + 1/2) pixel sizes from the detector edge; the beam
# centre is in cm from the same edge.
x0, y0 = desc[1] * 10.0, desc[2] * 10.0
px, py, sdd, wl = desc[17], desc[18], desc[4] * 1000.0, desc[5]
qx = np.zeros(nx * ny)
qy = np.zeros(nx * ny)
for y in range(ny):
    for x in range(nx):
        dx, dy = (x + 0.5) * px - x0, (y + 0.5) * py - y0
        r = math.hypot(dx, dy)
        q = 4 * math.pi / wl * math.sin(0.5 * math.atan2(r, sdd))
        qx[x + y * nx] = q * dx / r
        qy[x + y * nx] = q * dy / r
check("map Qx per cell", np.allclose(np.asarray(m.qx_data), qx, rtol=1e-6, atol=0),
      f"{np.asarray(m.qx_data)[:4]} against {qx[:4]}")
check("map Qy per cell", np.allclose(np.asarray(m.qy_data), qy, rtol=1e-6, atol=0),
      f"{np.asarray(m.qy_data)[::nx]} against {qy[::nx]}")
check("map Qx grows with x", m.qx_data[1] > m.qx_data[0] and m.qy_data[nx] > m.qy_data[0], "")
check("map title", m.title == want["title"], repr(m.title))
check("map run", [str(r) for r in m.run] == [str(want["run"])], repr(m.run))
check("map SDD", m.detector[0].distance == np.float32(desc[4]), repr(m.detector[0].distance))
check("map wavelength", float(m.source.wavelength) == np.float32(desc[5]), "")
with h5py.File(path, "r") as f:
    sd = f["sasentry01/sasdata01"]
    check("map I shape (rows y, columns x)", sd["I"].shape == (ny, nx), str(sd["I"].shape))
    check("map: no cell masked", not np.asarray(sd[sd.attrs["mask"]]).any(), str(list(sd)))
    check("map: the definition's 2-D form", list(sd.attrs["I_axes"]) == ["Q", "Q"] or sd.attrs["I_axes"] == "Q,Q",
          repr(sd.attrs["I_axes"]))
    check("map: Q is |Q| of each cell", np.allclose(np.asarray(sd["Q"]), np.hypot(sd["Qx"], sd["Qy"]), rtol=1e-6), "")
    check("map mask name in SASprocess",
          f["sasentry01/sasprocess01/mask_file"][()] == b"MASK: beamstop.msk", "")

# --- Qdev against SasView's resolution calculator, without gravity -------
geometries = [
    # L1 m, L2 m, wavelength A, spread % FWHM, source x y, sample x y, pixel x y (mm)
    (8, 4, 6, 10, 30, 30, 10, 10, 7.5, 7.5),
    (2, 2, 5, 12, 20, 20, 8, 8, 5, 5),
    (16, 14, 12, 8, 40, 30, 12, 10, 8, 8),
    (4, 1.2, 4.5, 15, 25, 25, 6, 6, 2, 2),
]
worst = 0.0
for g in geometries:
    l1, l2, wl, spread, a1x, a1y, a2x, a2y, pxs, pys = g
    # Q from the beam to the edge of a 1 m detector (0.5 m off the beam).
    qmax = 4 * math.pi / wl * math.sin(0.5 * math.atan(0.5 / l2))
    qs = [qmax * f for f in (1e-3, 0.05, 0.2, 0.5, 1.0)]
    out = subprocess.run([probe, "qdev", *map(str, g), *map(str, qs)], check=True,
                         capture_output=True, text=True).stdout.split()
    ours = [float(v) for v in out]
    check(f"Qdev for {g}", len(ours) == len(qs), out)
    rc = ResolutionCalculator()
    rc.get_variance_gravity = lambda *a, **k: 0.0
    rc.set_wavelength(wl)
    rc.set_wavelength_spread(spread / 100.0)
    rc.set_source_aperture_size([a1x, a1y])
    rc.set_sample_aperture_size([a2x, a2y])
    rc.set_detector_pix_size([pxs, pys])
    rc.set_source2sample_distance([l1 * 1000.0])
    rc.set_sample2sample_distance([0.0])
    rc.set_sample2detector_distance([l2 * 1000.0])
    rc.get_all_instrument_params()
    for q, mine in zip(qs, ours):
        theirs = rc.compute(wl, spread / 100.0, q, 0.0)[5]
        rel = abs(mine - theirs) / theirs
        worst = max(worst, rel)
        print(f"Qdev L1={l1} L2={l2} wl={wl} spread={spread}% q={q:.4g}: ours {mine:.6g} SasView {theirs:.6g} ({100 * (mine / theirs - 1):+.2f}%)")
        check(f"Qdev within 5% of SasView, {g} q={q}", rel < 0.05, f"{mine} against {theirs}")
print(f"Qdev: largest difference from SasView {100 * worst:.2f}%")

if failures:
    print("\n".join("FAIL " + f for f in failures))
    sys.exit(1)
print("all checks passed")
