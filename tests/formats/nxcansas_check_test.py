"""The NXcanSAS checker on planted faults.

  nxcansas_check_test.py STANDARDS SCRATCH

A good file (a 1-D and a 2-D entry with every group the definition has)
is written with h5py; the checker must find nothing in it. Then each case
plants one fault into a copy of it, and the checker must report that
finding, and only the findings the fault makes. Exits 77 (skipped) when the
folder of the standards' definitions is not there.
"""
import os
import shutil
import sys

import h5py
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nxcansas_check  # noqa: E402

NXDL = os.path.join(sys.argv[1], "NXcanSAS.nxdl.xml")
if not os.path.exists(NXDL):
    print(f"skipped: {NXDL} is not there")
    sys.exit(77)
SCRATCH = sys.argv[2]
shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)


def group(parent, name, nx, cansas=None):
    g = parent.create_group(name)
    g.attrs["NX_class"] = nx
    if cansas:
        g.attrs["canSAS_class"] = cansas
    return g


def number(g, name, value, units=None):
    d = g.create_dataset(name, data=value)
    if units:
        d.attrs["units"] = units
    return d


def entry(f, name, two_d):
    e = group(f, name, "NXentry", "SASentry")
    e.attrs["version"] = "1.1"
    e.attrs["default"] = "sasdata01"
    e["definition"] = "NXcanSAS"
    e["title"] = "a good file"
    e["run"] = "1234"
    d = group(e, "sasdata01", "NXdata", "SASdata")
    d.attrs["signal"] = "I"
    d.attrs["mask"] = "Mask"
    shape = (4, 5) if two_d else (6,)
    i = np.arange(1.0, 1.0 + np.prod(shape), dtype=np.float32).reshape(shape)
    if two_d:
        d.attrs["I_axes"] = np.array(["Q", "Q"], dtype=h5py.string_dtype())
        d.attrs["Q_indices"] = np.array([0, 1], dtype=np.int32)
        q = np.linspace(0.01, 0.2, i.size, dtype=np.float32).reshape(shape)
        number(d, "Qx", q * 0.6, "1/angstrom")
        number(d, "Qy", q * 0.8, "1/angstrom")
    else:
        d.attrs["I_axes"] = "Q"
        d.attrs["Q_indices"] = np.array([0], dtype=np.int32)
        q = np.linspace(0.01, 0.2, i.size, dtype=np.float32)
    qd = number(d, "Q", q, "1/angstrom")
    qd.attrs["resolutions"] = "Qdev"
    number(d, "Qdev", q * 0.05, "1/angstrom")
    number(d, "I", i, "arbitrary").attrs["uncertainties"] = "Idev"
    number(d, "Idev", np.sqrt(i), "arbitrary")
    d.create_dataset("Mask", data=np.zeros(shape, dtype=bool))
    inst = group(e, "sasinstrument", "NXinstrument", "SASinstrument")
    inst["name"] = "D22"
    ap = group(inst, "sasaperture", "NXaperture", "SASaperture")
    ap["shape"] = "slit"
    number(ap, "x_gap", 10.0, "mm")
    number(ap, "y_gap", 8.0, "mm")
    col = group(inst, "sascollimation01", "NXcollimator", "SAScollimation")
    number(col, "length", 8.0, "m")
    det = group(inst, "sasdetector01", "NXdetector", "SASdetector")
    det["name"] = "detector"
    number(det, "SDD", 4.0, "m")
    number(det, "beam_center_x", 320.5, "mm")
    number(det, "x_pixel_size", 5.0, "mm")
    src = group(inst, "sassource", "NXsource", "SASsource")
    src["radiation"] = "neutron"
    number(src, "incident_wavelength", 6.0, "angstrom")
    number(src, "incident_wavelength_spread", 0.6, "angstrom")
    sample = group(e, "sassample", "NXsample", "SASsample")
    sample["name"] = "sample"
    number(sample, "thickness", 1.0, "mm")
    number(sample, "transmission", 0.9)
    number(sample, "temperature", 300.0, "K")
    proc = group(e, "sasprocess01", "NXprocess", "SASprocess")
    proc["name"] = "reduction"
    proc["date"] = "2027-01-01T23:12:43"
    t = proc.create_dataset("term01", data="4.0")
    t.attrs["name"] = "SD m Sample-detector distance"
    t.attrs["units"] = "m"
    group(proc, "sasprocessnote", "NXcollection", "SASprocessnote")
    note = group(e, "sasnote", "NXcollection", "SASnote")
    note["note001"] = "a note"


GOOD = os.path.join(SCRATCH, "good.h5")
with h5py.File(GOOD, "w") as f:
    f.attrs["NX_class"] = "NXroot"
    f.attrs["default"] = "sasentry01"
    f.attrs["file_name"] = "good.h5"
    f.attrs["file_time"] = "2027-01-01T23:12:43+00:00"
    entry(f, "sasentry01", False)
    entry(f, "sasentry02", True)

E1, E2 = "/sasentry01", "/sasentry02"
D1, D2 = E1 + "/sasdata01", E2 + "/sasdata01"
INST = E1 + "/sasinstrument"


def delete(path):
    def plant(f):
        del f[path]
    return plant


def attr(path, name, value=None):
    """Sets an attribute, or deletes it when value is None."""
    def plant(f):
        if value is None:
            del f[path].attrs[name]
        else:
            f[path].attrs[name] = value
    return plant


def replace(path, value, units=None):
    def plant(f):
        old = f[path]
        keep = dict(old.attrs)
        del f[path]
        d = f.create_dataset(path, data=value)
        for k, v in keep.items():
            d.attrs[k] = v
        if units is not None:
            d.attrs["units"] = units
    return plant


def move(src, dst):
    def plant(f):
        f.move(src, dst)
    return plant


# (what is planted, the plant, words of the finding, findings expected)
CASES = [
    ("root NX_class missing", attr("/", "NX_class"), '/: attribute @NX_class is missing, not "NXroot"', 1),
    ("root file_name missing", attr("/", "file_name"), "/: attribute @file_name is missing", 1),
    ("root file_time not ISO 8601", attr("/", "file_time", " 1-Jan-2027 23:12:43"),
     '/: @file_time " 1-Jan-2027 23:12:43" is not an ISO 8601 date', 1),
    ("root file_time an impossible date", attr("/", "file_time", "2027-02-30T10:00:00"),
     "is not an ISO 8601 date", 1),
    ("root default naming no entry", attr("/", "default", "sasentry09"),
     '/: @default "sasentry09" names no NXentry group', 1),
    ("no entry at all", lambda f: (delete(E1)(f), delete(E2)(f), attr("/", "default")(f)),
     "/: no SASentry group (NXentry): required", 1),
    ("entry canSAS_class misspelt", attr(E1, "canSAS_class", "SASEntry"),
     '/sasentry01: @canSAS_class "SASEntry" is no class of the definition', 1),
    ("entry version 1.0", attr(E1, "version", "1.0"), "/sasentry01: @version is \"1.0\", not one of ['1.1']", 1),
    ("entry without version", attr(E1, "version"), "/sasentry01: attribute @version is missing (required)", 1),
    ("entry NX_class wrong", attr(E1, "NX_class", "NXsubentry"),
     '/sasentry01: @NX_class is "NXsubentry"; the definition\'s SASentry is NXentry', 2),
    ("definition missing", delete(E1 + "/definition"), "field definition is missing (required in SASentry)", 1),
    ("definition misspelt", replace(E1 + "/definition", "NXcansas"), "/sasentry01/definition: is \"NXcansas\", not one of ['NXcanSAS']", 1),
    ("title missing", delete(E1 + "/title"), "field title is missing (required in SASentry)", 1),
    ("run missing", delete(E1 + "/run"), "field run is missing (required in SASentry)", 1),
    ("entry default naming no SASdata", attr(E1, "default", "data"), '@default "data" names no SASdata group', 1),
    ("SASdata missing", lambda f: (delete(D1)(f), attr(E1, "default")(f)),
     "/sasentry01: no SASdata group (NXdata): required in SASentry", 1),
    ("I missing", lambda f: (delete(D1 + "/I")(f)), "/sasentry01/sasdata01: field I is missing (required in SASdata)", 1),
    ("I as text", replace(D1 + "/I", np.array(["1", "2", "3", "4", "5", "6"], dtype=h5py.string_dtype())),
     "/sasentry01/sasdata01/I: is text, not NX_NUMBER", 1),
    ("Q units 1/A", attr(D1 + "/Q", "units", "1/A"),
     "/sasentry01/sasdata01/Q: @units \"1/A\" is not one of ['1/m', '1/nm', '1/angstrom']", 2),
    ("Q without units", attr(D1 + "/Q", "units"), "/sasentry01/sasdata01/Q: attribute @units is missing (required)", 1),
    ("I units 1/cm/sr", lambda f: (attr(D1 + "/I", "units", "1/cm/sr")(f), attr(D1 + "/Idev", "units", "1/cm/sr")(f)),
     "/sasentry01/sasdata01/I: @units \"1/cm/sr\" is not one of ['1/m', '1/cm', 'm2/g', 'cm2/g', 'arbitrary']", 2),
    ("Idev in counts", attr(D1 + "/Idev", "units", "counts"), '/sasentry01/sasdata01/Idev: @units "counts" is not one of', 2),
    ("Idev units not I's", attr(D1 + "/Idev", "units", "1/cm"), '/sasentry01/sasdata01/Idev: @units "1/cm", not I\'s "arbitrary"', 1),
    ("signal not I", attr(D1, "signal", "Intensity"), "@signal is \"Intensity\", not one of ['I']", 1),
    ("Q_indices as text", attr(D1, "Q_indices", "0"), "/sasentry01/sasdata01: @Q_indices is text, not NX_INT", 1),
    ("mask attribute missing", attr(D1, "mask"), "/sasentry01/sasdata01: attribute @mask is missing (required)", 1),
    ("mask of the wrong shape", replace(D1 + "/Mask", np.zeros(5, dtype=bool)),
     "/sasentry01/sasdata01/Mask: the mask is bool of shape (5,), not boolean or integer of I's shape (6,)", 1),
    ("mask naming nothing", attr(D1, "mask", "mask"), '@mask names "mask", no field of the group', 1),
    ("I_axes with two entries for 1-D I", attr(D1, "I_axes", "Q,Q"), "@I_axes has 2 entries for I of rank 1", 1),
    ("uncertainties naming nothing", attr(D1 + "/I", "uncertainties", "dI"),
     '/sasentry01/sasdata01/I: @uncertainties names "dI", no field of the group', 1),
    ("Qdev of another shape", replace(D1 + "/Qdev", np.ones(3, dtype=np.float32)),
     "/sasentry01/sasdata01/Qdev: shape (3,), not the shape (6,) of Q", 1),
    ("2-D: Q missing", delete(D2 + "/Q"), "/sasentry02/sasdata01: field Q is missing (required in SASdata)", 2),
    ("2-D: I_axes Qx,Qy", attr(D2, "I_axes", "Qx,Qy"), '@I_axes entry 0 is "Qx": @Q_indices puts Q there', 2),
    ("2-D: Q one-dimensional", replace(D2 + "/Q", np.linspace(0.01, 0.2, 20, dtype=np.float32)),
     "/sasentry02/sasdata01/Q: shape (20,): Q of I(4, 5) with @Q_indices [0, 1] has the shape (4, 5)", 2),
    ("2-D: Qx in 1/A", attr(D2 + "/Qx", "units", "1/A"),
     "/sasentry02/sasdata01/Qx: @units \"1/A\" is not one of ['1/m', '1/nm', '1/angstrom'] (Q's units)", 1),
    ("sample without name", delete(E1 + "/sassample/name"), "/sasentry01/sassample: field name is missing (required in SASsample)", 1),
    ("sample temperature in m", attr(E1 + "/sassample/temperature", "units", "m"),
     '/sasentry01/sassample/temperature: @units "m" is length, not NX_TEMPERATURE (temperature)', 1),
    ("sample temperature in degC", attr(E1 + "/sassample/temperature", "units", "degC"), None, 0),
    ("transmission in mm", attr(E1 + "/sassample/transmission", "units", "mm"),
     '/sasentry01/sassample/transmission: @units "mm" is length, not NX_DIMENSIONLESS', 1),
    ("thickness without units", attr(E1 + "/sassample/thickness", "units"),
     "/sasentry01/sassample/thickness: attribute @units is missing (a numeric field of NX_LENGTH)", 1),
    ("process date not ISO 8601", replace(E1 + "/sasprocess01/date", " 1-Jan-2027 23:12:43"),
     '/sasentry01/sasprocess01/date: " 1-Jan-2027 23:12:43" is not an ISO 8601 date and time (NX_DATE_TIME)', 1),
    ("process date with a blank and a zone", replace(E1 + "/sasprocess01/date", "2027-01-01 23:12:43.5Z"), None, 0),
    ("wavelength in A (the ampere)", attr(INST + "/sassource/incident_wavelength", "units", "A"),
     '/sasentry01/sasinstrument/sassource/incident_wavelength: @units "A" is current, not NX_WAVELENGTH (length)', 1),
    ("wavelength in no unit", attr(INST + "/sassource/incident_wavelength", "units", "Angstroms!"),
     '@units "Angstroms!" is not a unit (UDUNITS)', 1),
    ("radiation misspelt", replace(INST + "/sassource/radiation", "neutrons"),
     '/sasentry01/sasinstrument/sassource/radiation: is "neutrons", not one of', 1),
    ("SDD as text", replace(INST + "/sasdetector01/SDD", "4 m"), "/sasentry01/sasinstrument/sasdetector01/SDD: is text, not NX_NUMBER", 1),
    ("beam centre an integer", replace(INST + "/sasdetector01/beam_center_x", np.int32(320)),
     "/sasentry01/sasinstrument/sasdetector01/beam_center_x: is of type int32, not NX_FLOAT", 1),
    ("detector without name", delete(INST + "/sasdetector01/name"), "field name is missing (required in SASdetector)", 1),
    ("aperture without shape", delete(INST + "/sasaperture/shape"), "field shape is missing (required in SASaperture)", 1),
    ("aperture under the collimation", move(INST + "/sasaperture", INST + "/sascollimation01/sasaperture"),
     "/sasentry01/sasinstrument/sascollimation01/sasaperture: a SASaperture group here: the definition has SASaperture in SASinstrument, not in SAScollimation", 1),
    ("SASnote as an NXnote", attr(E1 + "/sasnote", "NX_class", "NXnote"),
     '/sasentry01/sasnote: @NX_class is "NXnote"; the definition\'s SASnote is NXcollection', 1),
    ("group without NX_class", lambda f: f[E1].create_group("extra"), "/sasentry01/extra: group without @NX_class", 1),
    ("a numeric field without units", lambda f: f[E1 + "/sassample"].create_dataset("x_offset", data=1.5),
     "/sasentry01/sassample/x_offset: attribute @units is missing (every numeric field has units)", 1),
]

fails = 0


def check(what, ok, detail=""):
    global fails
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + detail))
    fails += 0 if ok else 1


definition, index = nxcansas_check.load_definition(NXDL)
good = nxcansas_check.check(definition, index, GOOD)
check("the good file: no finding", good == [], "\n".join(good))
for k, (what, plant, words, count) in enumerate(CASES):
    path = os.path.join(SCRATCH, f"case{k:02d}.h5")
    shutil.copy(GOOD, path)
    with h5py.File(path, "r+") as f:
        plant(f)
    found = nxcansas_check.check(definition, index, path)
    named = words is None or any(words in x for x in found)
    check(f"{what}: {count} finding(s)" + ("" if words is None else ", the one planted"),
          named and len(found) == count, "\n  " + "\n  ".join(found or ["(none)"]))

# The command line: a finding gives status 1 and its line, the good file 0.
import subprocess  # noqa: E402

me = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nxcansas_check.py")
r = subprocess.run([sys.executable, me, NXDL, GOOD], capture_output=True, text=True)
check("command line: the good file, status 0 and nothing printed", r.returncode == 0 and r.stdout == "",
      f"{r.returncode} {r.stdout}")
bad = os.path.join(SCRATCH, "case00.h5")
r = subprocess.run([sys.executable, me, NXDL, GOOD, bad], capture_output=True, text=True)
check("command line: a finding, status 1 and its line",
      r.returncode == 1 and r.stdout == f'{bad}: /: attribute @NX_class is missing, not "NXroot"\n',
      f"{r.returncode} {r.stdout!r}")
if fails:
    print(f"{fails} failed")
    sys.exit(1)
print("all passed")
