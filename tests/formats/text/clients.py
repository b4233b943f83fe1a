"""The text formats against their real clients.

- Exported canSAS XML validates against SasView's canSAS 1.1 schema (lxml),
  and SasView's loader gives the curve's Q, I, dI exactly as 32-bit reals,
  its title, run, SDD and wavelength; exported columns load with the same
  points.
- Exported ORSO parses with PyYAML: the header keys and columns are there and
  the numbers are the curve's.
- The third-party canSAS XML and column files shipped with SasView are
  imported into curve files; a gfortran program reads each through qcurv and
  its points are the ones SasView's loader gives, within the curve file's
  six significant digits. The files that cannot be imported are refused with
  the reason listed below.

Run by clients.sh with the tools' folder as the first argument.
"""
import logging
import os
import subprocess
import sys

import numpy as np
import yaml
from lxml import etree

logging.disable(logging.CRITICAL)
from sas.sascalc.dataloader.loader import Loader  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
TOOL = os.path.join(BIN, "tf_tool")
READBACK = os.path.join(BIN, "..", "formats_readback")  # the gfortran caller of qcurv
SAS = "/usr/lib/python3/dist-packages/sas"
SCHEMA = SAS + "/sascalc/dataloader/readers/schema/cansas1d_v1_1.xsd"
DATA = SAS + "/sasview/test/1d_data"

# Third-party files that are no canSAS XML or Q I dI columns, or hold what
# no curve may hold, with the words of the refusal.
REFUSED = {
    "CoreXY_ShellZ.txt": "holds no I(Q) curve: it seems to hold x, y, z coordinates",  # an SLD table
    "testdata_line3.txt": "Q is negative",     # a point at Q = -1 (line 29)
}
# Kinds this reader does not take (NXcanSAS is read by its own reader).
NOT_TEXT = (".h5", ".hdf", ".pdh")

fails = 0


def check(what, cond, detail=""):
    global fails
    if cond:
        print("ok   " + what)
    else:
        fails += 1
        print("FAIL " + what + ("" if not detail else ": " + str(detail)))


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


def expected(mode):
    r = run(TOOL, "expect", mode)
    title, runno, desc, pts = None, None, {}, []
    for line in r.stdout.splitlines():
        key, _, rest = line.partition(" ")
        if key == "title":
            title = rest
        elif key == "run":
            runno = rest
        elif key == "d":
            k, v = rest.split()
            desc[int(k)] = float(v)
        elif key == "p":
            pts.append([float(x) for x in rest.split()])
    return title, runno, desc, np.array(pts, dtype=np.float64)


def same32(a, b):
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and bool(np.all(a.astype(np.float32) == b.astype(np.float32)))


def exports(work):
    schema = etree.XMLSchema(etree.parse(SCHEMA))
    for mode in ("sans", "refl"):
        title, runno, desc, pts = expected(mode)
        # canSAS XML
        xml = os.path.join(work, mode + ".xml")
        r = run(TOOL, "sample", "cansas", xml, mode)
        check(mode + " xml written", r.returncode == 0, r.stderr)
        doc = etree.parse(xml)
        ok = schema.validate(doc)
        check(mode + " xml valid against the canSAS 1.1 schema", ok, schema.error_log)
        ns = "{urn:cansas1d:1.1}"
        date = doc.findtext(f".//{ns}SASprocess/{ns}date")
        check(mode + " xml SASprocess date in ISO 8601", date == "2009-03-05T14:03:22", date)
        data = Loader().load(xml)
        check(mode + " xml: SasView loads one curve", len(data) == 1, len(data))
        d = data[0]
        check(mode + " xml: Q exact", same32(d.x, pts[:, 0]))
        check(mode + " xml: I exact", same32(d.y, pts[:, 1]))
        check(mode + " xml: dI exact", same32(d.dy, pts[:, 2]))
        check(mode + " xml: title", d.title.strip() == title.strip(), (d.title, title))
        check(mode + " xml: run", d.run == [runno], d.run)
        sdd_mm = float(np.float32(desc[5])) * 1000.0
        check(mode + " xml: SDD", d.detector[0].distance is not None and
              abs(d.detector[0].distance - sdd_mm) < 1e-9 * sdd_mm and
              d.detector[0].distance_unit == "mm", (d.detector[0].distance, d.detector[0].distance_unit))
        check(mode + " xml: wavelength", d.source.wavelength is not None and
              np.float32(d.source.wavelength) == np.float32(desc[6]) and
              d.source.wavelength_unit == "A", (d.source.wavelength, d.source.wavelength_unit))
        if mode == "sans":
            check("sans xml: Qdev written and loaded", d.dx is not None and len(d.dx) == len(pts) and
                  bool(np.all(d.dx > 0)))
        # Columns
        txt = os.path.join(work, mode + ".txt")
        r = run(TOOL, "sample", "columns", txt, mode)
        check(mode + " columns written", r.returncode == 0, r.stderr)
        data = Loader().load(txt)
        check(mode + " columns: SasView loads one curve", len(data) == 1, len(data))
        d = data[0]
        check(mode + " columns: Q, I, dI exact", same32(d.x, pts[:, 0]) and same32(d.y, pts[:, 1]) and
              same32(d.dy, pts[:, 2]))
        # ORSO
        ort = os.path.join(work, mode + ".ort")
        r = run(TOOL, "sample", "orso", ort, mode)
        check(mode + " orso written", r.returncode == 0, r.stderr)
        lines = open(ort, encoding="utf-8").read().splitlines()
        check(mode + " orso first line", lines[0] == "# # ORSO reflectivity data file | 1.0 standard | "
              "YAML encoding | https://www.reflectometry.org/", lines[0])
        head = [l for l in lines[1:] if l.startswith("#")]
        check(mode + " orso last header line names the columns",
              head[-1] in ("# # Qz R sR", "# # Qz R sR sQz"), head[-1])
        h = yaml.safe_load("\n".join(l[2:] for l in head[:-1]))
        ds = h["data_source"]
        for path in (("owner", "name"), ("owner", "affiliation"), ("experiment", "title"),
                     ("experiment", "instrument"), ("experiment", "start_date"),
                     ("experiment", "probe"), ("sample", "name"),
                     ("measurement", "instrument_settings", "incident_angle"),
                     ("measurement", "instrument_settings", "wavelength"),
                     ("measurement", "data_files")):
            node, ok = ds, True
            for k in path:
                ok = ok and isinstance(node, dict) and k in node
                node = node[k] if ok else None
            check(mode + " orso key data_source." + ".".join(path), ok)
        check(mode + " orso probe", ds["experiment"]["probe"] == "neutron")
        check(mode + " orso start_date ISO 8601", str(ds["experiment"]["start_date"]) == "2009-03-05 14:03:22",
              ds["experiment"]["start_date"])
        # Titles go out without the blanks around them.
        check(mode + " orso title", ds["experiment"]["title"] == title.strip(),
              ds["experiment"]["title"])
        ins = ds["measurement"]["instrument_settings"]
        check(mode + " orso incident angle null", ins["incident_angle"]["magnitude"] is None and
              ins["incident_angle"]["unit"] == "deg")
        wl = ins["wavelength"]
        check(mode + " orso wavelength", isinstance(wl["magnitude"], float) and
              np.float32(wl["magnitude"]) == np.float32(desc[6]) and wl["unit"] == "angstrom", wl)
        spread = float(np.float32(desc[6])) * float(np.float32(desc[13])) / 100.0
        check(mode + " orso wavelength spread (FWHM)", np.float32(wl["error"]["error_value"]) ==
              np.float32(spread) and wl["error"]["value_is"] == "FWHM", wl)
        check(mode + " orso data file", ds["measurement"]["data_files"] ==
              [{"file": ("r" if mode == "refl" else "g") + "001234.005"}])
        red = h["reduction"]
        check(mode + " orso reduction software", red["software"]["name"] == "reducelib")
        terms = red["reducelib"]["terms"]
        check(mode + " orso all 32 descriptors under reduction.reducelib", len(terms) == 32 and
              all(np.float32(float(t["value"])) == np.float32(desc[k + 1]) for k, t in enumerate(terms)))
        cols = h["columns"]
        check(mode + " orso columns", cols[:3] == [
            {"name": "Qz", "unit": "1/angstrom", "physical_quantity": "normal_wavevector_transfer"},
            {"name": "R", "physical_quantity": "reflectivity"},
            {"error_of": "R", "error_type": "uncertainty", "value_is": "sigma"}], cols)
        check(mode + " orso sQz column always", len(cols) == 4 and cols[3] == {
            "error_of": "Qz", "error_type": "resolution", "value_is": "sigma"}, cols)
        rows = np.loadtxt(ort, comments="#", ndmin=2)
        check(mode + " orso numbers are the curve's", rows.shape[1] == len(cols) and
              same32(rows[:, :3], pts), rows.shape)
        want_dq = mode == "sans"
        check(mode + " orso sQz: the resolution, or nan where there is none",
              bool(np.all(rows[:, 3] > 0) if want_dq else np.all(np.isnan(rows[:, 3]))), rows[:3, 3])


def sasview_points(d):
    dy = d.dy if d.dy is not None and len(d.dy) == len(d.x) else np.zeros(len(d.x))
    p = np.column_stack([np.asarray(d.x, float), np.asarray(d.y, float), np.asarray(dy, float)])
    return p[np.lexsort((p[:, 1], p[:, 0]))]


def qcurv_points(path):
    name = os.path.basename(path)
    r = run(READBACK, str(int(name[1:7])), str(int(name[8:11])), cwd=os.path.dirname(path))
    if r.returncode or r.stdout.startswith("ERROR"):
        return None, r.stdout + r.stderr
    rows = [[float(x) for x in l.split()[1:]] for l in r.stdout.splitlines() if l.startswith("P")]
    p = np.array(rows, dtype=float).reshape(-1, 3)
    return p[np.lexsort((p[:, 1], p[:, 0]))], ""


def third_party(work):
    names = sorted(f for f in os.listdir(DATA) if not f.lower().endswith(NOT_TEXT))
    imported = refused = 0
    for k, f in enumerate(names):
        src = os.path.join(DATA, f)
        out = os.path.join(work, "import%02d" % k)
        os.mkdir(out)
        r = run(TOOL, "import", src, out)
        if f in REFUSED:
            refused += 1
            check("refused with the reason: " + f, r.returncode != 0 and REFUSED[f] in r.stderr and
                  src in r.stderr, r.stderr.strip())
            continue
        if r.returncode:
            check("imported: " + f, False, r.stderr.strip())
            continue
        imported += 1
        paths = r.stdout.split()
        theirs = Loader().load(src)
        ok = len(paths) == len(theirs)
        detail = "%d curves, SasView %d" % (len(paths), len(theirs))
        for p, d in zip(paths, theirs):
            ours, err = qcurv_points(p)
            want = sasview_points(d)
            if ours is None or ours.shape != want.shape:
                ok = False
                detail = err or "%s points, SasView %d" % (None if ours is None else len(ours), len(want))
                break
            close = np.isclose(ours, want, rtol=5e-6, atol=0)
            if not close.all():
                ok = False
                i = np.argwhere(~close)[0]
                detail = "point %d: %r, SasView %r" % (i[0], ours[i[0]], want[i[0]])
                break
        check("imported, qcurv reads SasView's points: %s (%s)" % (f, detail), ok, detail)
    print("third-party text files: %d imported, %d refused" % (imported, refused))
    check("every third-party text file imported or refused with its reason",
          len(names) > 0 and imported + refused == len(names), (imported, refused, len(names)))


work = sys.argv[2]
exports(work)
third_party(work)
if fails:
    print("%d failed" % fails)
    sys.exit(1)
print("all passed")
