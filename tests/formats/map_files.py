"""NXcanSAS 2-D files for the map import tests (h5py).

  map_files.py variant KIND IN.h5 OUT.h5   a copy of an exported map changed as KIND says
  map_files.py sameq FILE.h5 EXPORT.h5      Qx, Qy of the export are the file's (within 1e-5
                                            of the largest |Q|); I, Idev to the 4 digits of
                                            a map file; prints "same" or what differs
  map_files.py sametable TABLE EXPORT.h5    the same for a table of Qx Qy I Qz ... lines (1/A),
                                            whose Qx, Qy lie in the detector plane: the
                                            export's are |Q| (with Qz) along their direction
"""
import sys

import h5py
import numpy as np


def data_group(f):
    for e in f.values():
        if isinstance(e, h5py.Group) and e.attrs.get("canSAS_class") == "SASentry":
            for d in e.values():
                if isinstance(d, h5py.Group) and d.attrs.get("canSAS_class") == "SASdata":
                    return e, d
    raise SystemExit("no SASdata")


def walk(g):
    for v in g.values():
        if isinstance(v, h5py.Group):
            yield v
            yield from walk(v)


def drop(e, classes):
    for g in list(e):
        if e[g].attrs.get("canSAS_class") in classes:
            del e[g]


def variant(kind, src, out):
    with h5py.File(src) as a, h5py.File(out, "w") as f:
        for k in a:
            a.copy(k, f)
        for k, v in a.attrs.items():
            f.attrs[k] = v
        e, d = data_group(f)
        qx, qy = d["Qx"][()], d["Qy"][()]
        if kind == "legacy":
            # The export's earlier form: I_axes "Qx,Qy", no |Q|, no mask, "1/A".
            d.attrs["I_axes"] = "Qx,Qy"
            for n in ("Q", "Mask"):
                if n in d:
                    del d[n]
            del d.attrs["mask"]
            for n in ("Qx", "Qy"):
                d[n].attrs["units"] = "1/A"
        elif kind == "masked":
            m = np.zeros(qx.shape, dtype=bool)
            m[0, :3] = True
            m[-1, -1] = True
            if "Mask" in d:
                del d["Mask"]
            d.create_dataset("Mask", data=m)
            d.attrs["mask"] = "Mask"
        elif kind == "planes":
            # No Qx, Qy datasets: Q of shape (3, rows, columns), nm^-1.
            for n in ("Qx", "Qy", "Q"):
                if n in d:
                    del d[n]
            d.attrs["I_axes"] = "Q,Q"
            q = d.create_dataset("Q", data=np.stack([qx, qy, 0 * qx]) * 10)
            q.attrs["units"] = "1/nm"
        elif kind == "modulus":
            del d["Qx"], d["Qy"]
            if "Q" not in d:
                d.create_dataset("Q", data=np.hypot(qx, qy)).attrs["units"] = "1/angstrom"
        elif kind == "foreign":
            # Only the standard places: no notes, no terms of ours.
            drop(e, ("SASnote", "SASprocess"))
        elif kind == "movedcentre":
            # A beam centre two pixels from where the cells' Q puts it.
            drop(e, ("SASnote", "SASprocess"))
            det = next(g for g in walk(e) if g.attrs.get("canSAS_class") == "SASdetector")
            det["beam_center_x"][...] = det["beam_center_x"][()] + 10
        elif kind == "nogeometry":
            drop(e, ("SASnote", "SASprocess", "SASinstrument"))
        elif kind in ("centreless", "scrambled"):
            # Distance and wavelength only: the rest is derived from the grid.
            drop(e, ("SASnote", "SASprocess"))
            det = next(g for g in walk(e) if g.attrs.get("canSAS_class") == "SASdetector")
            for n in ("beam_center_x", "beam_center_y", "x_pixel_size", "y_pixel_size"):
                del det[n]
            if kind == "scrambled":
                qx = qx.copy()
                qx[2, 5] += 0.2 * (qx[0, 1] - qx[0, 0])
                d["Qx"][...] = qx
        elif kind == "onedee":
            for n in list(d):
                data = d[n][()]
                del d[n]
                d.create_dataset(n, data=data.ravel())
        else:
            raise SystemExit("unknown variant " + kind)


def sameq(src, exp):
    with h5py.File(src) as a, h5py.File(exp) as b:
        _, d = data_group(a)
        _, x = data_group(b)
        if "Qx" in d:
            qx, qy = d["Qx"][()], d["Qy"][()]
        else:
            q = d["Q"][()]
            qx, qy = q[0], q[1]
        scale = np.hypot(qx, qy).max()
        worst = max(np.abs(x["Qx"][()] - qx).max(), np.abs(x["Qy"][()] - qy).max())
        problems = []
        if worst > 1e-5 * scale:
            problems.append(f"Q differs by {worst:.3g} (largest |Q| {scale:.3g})")
        for n in ("I", "Idev"):
            v, w = d[n][()], x[n][()]
            if not np.allclose(w, v, rtol=5e-4, atol=1e-30):
                problems.append(f"{n} differs by up to {np.abs(w - v).max():.3g}")
        print("; ".join(problems) or "same")


def sametable(src, exp):
    rows = []
    with open(src) as f:
        for line in f:
            try:
                v = [float(w) for w in line.split()]
            except ValueError:
                continue
            if len(v) == 7:
                rows.append(v)
    t = np.array(rows)
    with h5py.File(exp) as b:
        _, x = data_group(b)
        ny, nx = x["I"].shape
        qx, qy, i, qz = (t[:, k].reshape(ny, nx) for k in (0, 1, 2, 3))
        plane = np.hypot(qx, qy)
        scale = np.sqrt(plane ** 2 + qz ** 2) / plane
        worst = max(np.abs(x["Qx"][()] - qx * scale).max(), np.abs(x["Qy"][()] - qy * scale).max())
        problems = []
        if worst > 1e-5 * plane.max():
            problems.append(f"Q differs by {worst:.3g} (largest |Q| {plane.max():.3g})")
        if not np.allclose(x["I"][()], i, rtol=5e-4, atol=1e-30):
            problems.append(f"I differs by up to {np.abs(x['I'][()] - i).max():.3g}")
        print("; ".join(problems) or "same")


if __name__ == "__main__":
    if sys.argv[1] == "variant":
        variant(*sys.argv[2:5])
    elif sys.argv[1] == "sametable":
        sametable(*sys.argv[2:4])
    else:
        sameq(*sys.argv[2:4])
