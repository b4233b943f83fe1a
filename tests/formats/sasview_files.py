"""Suite curves and SasView's loader, through sasconv and a Fortran reader.

  sasview_files.py exported DIR READBACK
      every g/r file in DIR that has an NXcanSAS file beside it (NAME.h5):
      SasView loads NAME.h5 and gives the points the Fortran reader gets
      from NAME, exactly as single-precision values, and its title and run.
  sasview_files.py imported SASCONV READBACK SCRATCH FILE...
      each NXcanSAS file is imported with sasconv (run 5); every curve
      written, read back through qcurv by the Fortran reader, has the points
      SasView's loader gives for the file, to six significant digits; a file
      that cannot be imported says why.
  sasview_files.py pdh SASCONV READBACK SCRATCH [FILE...]
      each PDH file (default: those of SasView's test data) is imported as
      above; besides the points, the curve's
      title, sample-detector distance, wavelength and temperature are the
      ones SasView gives (in m, A and K for its mm, nm and degC), and a note
      names the intensity unit SasView gives, since the values keep it.
"""
import glob
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from sas.sascalc.dataloader.loader import Loader

failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


def readback(reader, cwd, name):
    """Points of a suite curve as the Fortran reader gets them."""
    run, ext = int(name[1:7]), int(name[8:11])
    env = dict(os.environ)
    env.pop("SAS_MODE", None)
    if name.startswith("r"):
        env["SAS_MODE"] = "REFX"
    out = subprocess.run([reader, str(run), str(ext)], cwd=cwd, env=env, check=True,
                         capture_output=True, text=True).stdout.splitlines()
    if not out or out[0] == "ERROR":
        return None
    pts = np.array([[float(v) for v in l.split()[1:]] for l in out if l.startswith("P")])
    title = next(l[2:] for l in out if l.startswith("T "))
    desc = {int(l.split()[1]): float(l.split()[2]) for l in out if l.startswith("D ")}
    return pts.reshape(-1, 3), title.rstrip(), desc


def exported(directory, reader):
    names = sorted(f for f in os.listdir(directory)
                   if re.fullmatch(r"[gr]\d{6}\.\d{3}", f) and os.path.exists(os.path.join(directory, f + ".h5")))
    check(f"NXcanSAS files beside the curves in {directory}", len(names) > 0, "none")
    for name in names:
        got = readback(reader, directory, name)
        check(f"{name} read by qcurv", got is not None, "")
        if got is None:
            continue
        pts, title, _ = got
        data = Loader().load(os.path.join(directory, name + ".h5"))
        check(f"{name}.h5: one curve", len(data) == 1 and type(data[0]).__name__ == "Data1D", str(data))
        d = data[0]
        f32 = pts.astype(np.float32).astype(np.float64)
        for k, (label, got_v) in enumerate((("Q", d.x), ("I", d.y), ("dI", d.dy))):
            check(f"{name}.h5 {label} exactly as float32", np.array_equal(np.asarray(got_v), f32[:, k]),
                  f"{np.asarray(got_v)[:3]} against {f32[:3, k]}")
        check(f"{name}.h5 title", d.title == title, f"{d.title!r} against {title!r}")
        check(f"{name}.h5 run", [str(r) for r in d.run] == [str(int(name[1:7]))], repr(d.run))


def imported(sasconv, reader, scratch, files):
    """The files imported; for each, its curves as qcurv reads them with
    SasView's data sets, and the notes."""
    done = []
    for path in files:
        base = os.path.basename(path)
        out_dir = os.path.join(scratch, base)
        os.makedirs(out_dir, exist_ok=True)
        r = subprocess.run([sasconv, "--to", "curve", "--run", "5", "--output", out_dir, path],
                           capture_output=True, text=True)
        written = r.stdout.split()
        theirs = [d for d in Loader().load(path) if type(d).__name__ == "Data1D"]
        if r.returncode != 0:
            msg = r.stderr.strip()
            check(f"{base}: refused with a message naming the file and the fault",
                  path in msg and len(msg) > len(path) + 10 and not written, msg)
            print(f"     {base}: {msg}")
            continue
        notes = [l for l in r.stderr.splitlines() if l.startswith("sasconv: note: ")]
        print(f"     {base}: {len(notes)} notes" + (f", the first: {notes[0]}" if notes else ""))
        check(f"{base}: one suite curve per SasView data set", len(written) == len(theirs),
              f"{len(written)} written, SasView gives {len(theirs)}")
        curves = []
        done.append((path, curves, notes))
        for w, d in zip(written, theirs):
            got = readback(reader, out_dir, os.path.basename(w))
            check(f"{base} -> {os.path.basename(w)} read by qcurv", got is not None, "")
            if got is None:
                continue
            curves.append((got, d))
            pts = got[0]
            x, y = np.asarray(d.x, float), np.asarray(d.y, float)
            dy = np.asarray(d.dy, float) if d.dy is not None and len(d.dy) else np.zeros_like(y)
            keep = np.isfinite(x) & np.isfinite(y) & np.isfinite(dy)
            want = np.column_stack([x[keep], y[keep], dy[keep]])
            same = pts.shape == want.shape and np.allclose(pts, want, rtol=1e-6, atol=0)
            detail = f"shape {pts.shape} against {want.shape}"
            if pts.shape == want.shape:
                detail = f"largest relative difference {np.max(np.abs(pts - want) / np.maximum(np.abs(want), 1e-300)):.3g}"
            check(f"{base} -> {os.path.basename(w)}: SasView's points to six digits ({len(pts)} points)",
                  same, detail)
    return done


def pdh(sasconv, reader, scratch, files):
    shutil.rmtree(scratch, ignore_errors=True)
    if not files:
        import sas.sasview
        data = os.path.join(os.path.dirname(sas.sasview.__file__), "test", "1d_data")
        files = sorted(glob.glob(os.path.join(data, "*.pdh")))
    check("PDH files given", len(files) > 0, "none")
    to_si = {"mm": 1e-3, "cm": 1e-2, "m": 1.0, "nm": 1e-9, "A": 1e-10}
    for path, curves, notes in imported(sasconv, reader, scratch, files):
        base = os.path.basename(path)
        check(f"{base}: one curve", len(curves) == 1, str(len(curves)))
        for (pts, title, desc), d in curves:
            # SasView keeps these as the texts of the file; the curve file as
            # 32-bit reals, printed here with nine digits.
            same = lambda ours, theirs: abs(ours - theirs) <= 1e-6 * abs(theirs)
            check(f"{base}: title", title == d.title.strip(), f"{title!r} against {d.title!r}")
            det = d.detector[0]
            check(f"{base}: sample-detector distance (descriptor 5, m)",
                  same(desc[5], float(det.distance) * to_si[det.distance_unit]), f"{desc[5]} against {det.distance} {det.distance_unit}")
            src = d.source
            check(f"{base}: wavelength (descriptor 6, A)",
                  same(desc[6], float(src.wavelength) * to_si[src.wavelength_unit] / 1e-10),
                  f"{desc[6]} against {src.wavelength} {src.wavelength_unit}")
            t = d.sample
            check(f"{base}: temperature (descriptor 21, K)", t.temperature_unit == "degC" and
                  same(desc[21], float(t.temperature) + 273.15), f"{desc[21]} against {t.temperature} {t.temperature_unit}")
            unit = d._yunit.replace("um", "u_m")
            check(f"{base}: a note names the intensity unit kept ({d._yunit})",
                  any(f'I in "{unit}"' in n and "kept as they are" in n for n in notes), "\n".join(notes))


if sys.argv[1] == "exported":
    exported(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "pdh":
    pdh(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
else:
    imported(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
if failures:
    print(f"{len(failures)} failed")
    sys.exit(1)
print("all passed")
