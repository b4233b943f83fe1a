"""Checks HDF5 files against the NXcanSAS application definition (NXDL).

  nxcansas_check.py NXDL FILE...

The definition is read when the checker runs: its groups, fields and
attributes, which of them are required (an item is required unless it is
marked optional="true", recommended="true" or minOccurs="0"), their types,
enumerations and unit categories. Besides what the NXDL states as markup,
the checker holds what the definition and NeXus state in words:

- the file root (NXroot): NX_class "NXroot", file_name, file_time (ISO 8601),
  default naming an entry;
- a SASentry's default names one of its SASdata groups;
- a SASdata group: I_axes has one entry per dimension of I and "Q" where
  Q_indices points; Q has the shape of those dimensions of I (|Q|), or a
  leading dimension of 2 or 3 more (the vector Q); mask names a boolean or
  integer dataset of I's shape; uncertainties and resolutions name datasets
  of the shape of their field; Idev has I's units, Qdev, dQw, dQl and Qmean
  Q's units;
- units: where the NXDL lists spellings, only those; else a unit of the
  field's category (NX_LENGTH, NX_PER_LENGTH, NX_TEMPERATURE, ...) as the
  UDUNITS grammar reads it (so "A" is the ampere, not a length);
- NX_DATE_TIME values are ISO 8601 dates with a time ("T" or a blank between
  them), optionally with seconds' fractions and a zone.

Prints one line per finding, "FILE: /path: what", and exits 1 when there is
any, 0 when every file meets the definition, 2 when the definition or a file
cannot be read.
"""
import datetime
import re
import sys
import xml.etree.ElementTree as ET

import h5py
import numpy as np

# ---- The definition ---------------------------------------------------------


class Spec:
    """One group, field or attribute of the definition."""

    def __init__(self, el):
        self.kind = el.tag.split("}")[-1]
        self.name = el.get("name")
        self.type = el.get("type")
        self.units = el.get("units")
        self.name_type = el.get("nameType")
        self.required = required(el)
        self.enumeration = None
        self.groups, self.fields, self.attributes = [], [], []
        for c in el:
            tag = c.tag.split("}")[-1]
            if tag == "enumeration":
                self.enumeration = [i.get("value") for i in c if i.tag.split("}")[-1] == "item"]
            elif tag == "group":
                self.groups.append(Spec(c))
            elif tag == "field":
                self.fields.append(Spec(c))
            elif tag == "attribute":
                self.attributes.append(Spec(c))

    def attribute(self, name):
        return next((a for a in self.attributes if a.name == name), None)

    @property
    def cansas_class(self):
        a = self.attribute("canSAS_class")
        return a.enumeration[0] if a is not None and a.enumeration else None

    def label(self):
        return self.cansas_class or self.type

    def matches_name(self, name):
        """The exact name; where the definition gives the name as a
        suggestion (nameType "any": run, term, details), the name as a stem
        ("run", "run02")."""
        if self.name is None:
            return True
        if self.name_type == "any":
            return name.startswith(self.name)
        return name == self.name


def required(el):
    if el.get("optional") == "true" or el.get("recommended") == "true" or el.get("minOccurs") == "0":
        return False
    return True


def load_definition(path):
    root = ET.parse(path).getroot()
    if root.tag.split("}")[-1] != "definition" or root.get("name") != "NXcanSAS":
        raise ValueError(f"{path}: not the NXcanSAS application definition")
    d = Spec(root)
    index = {}  # canSAS class -> (defn, label of the parent)

    def walk(s, parent):
        for g in s.groups:
            if g.cansas_class:
                index.setdefault(g.cansas_class, (g, parent))
            walk(g, g.label())

    walk(d, "the file root")
    return d, index


# ---- Units (the UDUNITS grammar, for the categories of the definition) -----

# Dimensions: length, mass, time, current, temperature, amount, light, angle.
L, M, T, I, K, N, J, ANG = range(8)


def dim(**powers):
    v = [0] * 8
    for k, p in powers.items():
        v["L M T I K N J ANG".split().index(k)] = p
    return tuple(v)


NONE = dim()
UNIT_SYMBOLS = {
    "m": dim(L=1), "g": dim(M=1), "s": dim(T=1), "A": dim(I=1), "K": dim(K=1), "mol": dim(N=1),
    "cd": dim(J=1), "rad": dim(ANG=1), "sr": dim(ANG=2), "Å": dim(L=1), "°": dim(ANG=1),
    "deg": dim(ANG=1), "degC": dim(K=1), "°C": dim(K=1), "degF": dim(K=1), "h": dim(T=1),
    "min": dim(T=1), "L": dim(L=3), "l": dim(L=3), "eV": dim(M=1, L=2, T=-2), "b": dim(L=2),
    "%": NONE, "Hz": dim(T=-1), "J": dim(M=1, L=2, T=-2), "W": dim(M=1, L=2, T=-3),
}
UNIT_NAMES = {
    "meter": dim(L=1), "metre": dim(L=1), "gram": dim(M=1), "second": dim(T=1),
    "ampere": dim(I=1), "kelvin": dim(K=1), "mole": dim(N=1), "candela": dim(J=1),
    "radian": dim(ANG=1), "steradian": dim(ANG=2), "angstrom": dim(L=1), "ångström": dim(L=1),
    "micron": dim(L=1), "degree": dim(ANG=1), "arc_degree": dim(ANG=1), "celsius": dim(K=1),
    "degree_Celsius": dim(K=1), "degree_celsius": dim(K=1), "fahrenheit": dim(K=1), "hour": dim(T=1),
    "minute": dim(T=1), "liter": dim(L=3), "litre": dim(L=3), "electronvolt": dim(M=1, L=2, T=-2),
    "barn": dim(L=2), "percent": NONE, "hertz": dim(T=-1), "joule": dim(M=1, L=2, T=-2),
}
SYMBOL_PREFIXES = ["da", "Y", "Z", "E", "P", "T", "G", "M", "k", "h", "d", "c", "m", "u", "µ",
                   "n", "p", "f", "a", "z", "y"]
NAME_PREFIXES = ["yotta", "zetta", "exa", "peta", "tera", "giga", "mega", "kilo", "hecto", "deka",
                 "deci", "centi", "milli", "micro", "nano", "pico", "femto", "atto", "zepto", "yocto"]

DIMENSION_WORDS = ["length", "mass", "time", "current", "temperature", "amount", "luminous intensity",
                   "angle"]

CATEGORIES = {
    "NX_LENGTH": dim(L=1), "NX_WAVELENGTH": dim(L=1), "NX_PER_LENGTH": dim(L=-1),
    "NX_TEMPERATURE": dim(K=1), "NX_ANGLE": dim(ANG=1), "NX_DIMENSIONLESS": NONE,
    "NX_TIME": dim(T=1), "NX_MASS": dim(M=1), "NX_AREA": dim(L=2), "NX_VOLUME": dim(L=3),
    "NX_ENERGY": dim(M=1, L=2, T=-2), "NX_FREQUENCY": dim(T=-1), "NX_CURRENT": dim(I=1),
}


def unit_dimension(name):
    """Dimension of one unit name or symbol, with an optional prefix."""
    for table in (UNIT_SYMBOLS, UNIT_NAMES):
        if name in table:
            return table[name]
    if len(name) > 3 and name.endswith("s") and name[:-1] in UNIT_NAMES:  # plural names
        return UNIT_NAMES[name[:-1]]
    for p in NAME_PREFIXES:
        if name.startswith(p) and len(name) > len(p):
            d = unit_dimension_plain(name[len(p):], UNIT_NAMES)
            if d is not None:
                return d
    for p in SYMBOL_PREFIXES:
        if name.startswith(p) and name[len(p):] in UNIT_SYMBOLS and name[len(p):] not in ("%", "°C", "°"):
            return UNIT_SYMBOLS[name[len(p):]]
    return None


def unit_dimension_plain(name, table):
    if name in table:
        return table[name]
    if len(name) > 3 and name.endswith("s") and name[:-1] in table:
        return table[name[:-1]]
    return None


TERM = re.compile(r"(?:(?P<num>[0-9]+(?:\.[0-9]*)?(?:[eE][-+]?[0-9]+)?)|"
                  r"(?P<unit>[^\s*/.^·0-9+-]+))"
                  r"(?:(?:\^|\*\*)(?P<pow>[-+]?[0-9]+)|(?P<tail>[-+]?[0-9]+))?")


def parse_unit(text):
    """Dimension vector of a unit text, or None when it is not a unit.
    Terms are multiplied ("*", ".", a blank) or divided ("/", which takes
    the one term after it); a power is "^n", "**n" or digits after a unit."""
    s = text.strip()
    if s in ("", "1"):
        return NONE
    total = [0] * 8
    k, sign = 0, 1
    while True:
        m = TERM.match(s, k)
        if not m:
            return None
        if m.group("unit"):
            d = unit_dimension(m.group("unit"))
            if d is None:
                return None
            p = int(m.group("pow") or m.group("tail") or 1)
            for a in range(8):
                total[a] += sign * p * d[a]
        elif m.group("tail"):
            return None
        k = m.end()
        rest = s[k:]
        if not rest:
            return tuple(total)
        stripped = rest.lstrip()
        if stripped[:1] in ("/", "*", ".", "·"):
            sign = -1 if stripped[0] == "/" else 1
            k = len(s) - len(stripped) + 1
            while k < len(s) and s[k] == " ":
                k += 1
        elif len(stripped) < len(rest) and stripped:
            sign, k = 1, len(s) - len(stripped)  # a blank: a product
        else:
            return None


def describe(d):
    if d == NONE:
        return "dimensionless"
    parts = []
    for a, p in enumerate(d):
        if p:
            parts.append(DIMENSION_WORDS[a] + ("" if p == 1 else f"^{p}"))
    return " ".join(parts)


# ---- Values -------------------------------------------------------------------


def text(v):
    """A text value (str, bytes, a one-element array of them); None if not text."""
    if isinstance(v, bytes):
        return v.decode("utf-8", "replace")
    if isinstance(v, str):
        return v
    if isinstance(v, np.ndarray) and v.size == 1 and v.dtype.kind in "SUO":
        return text(v.reshape(-1)[0])
    return None


def texts(v):
    """A text or an array of texts as a list; None if not text."""
    if isinstance(v, np.ndarray) and v.dtype.kind in "SUO":
        out = [text(x) for x in v.reshape(-1)]
        return out if all(x is not None for x in out) else None
    t = text(v)
    return None if t is None else [t]


ISO = re.compile(r"^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?"
                 r"(Z|[+-]\d{2}(?::?\d{2})?)?$")


def iso8601(s):
    m = ISO.match(s or "")
    if not m:
        return False
    y, mo, d, h, mi = (int(m.group(k)) for k in range(1, 6))
    sec = int(m.group(6) or 0)
    try:
        datetime.datetime(y, mo, d, h, mi, min(sec, 59))
    except ValueError:
        return False
    return sec <= 60


def type_problem(nx_type, value, dtype):
    """Why a value is not of an NXDL type, or None."""
    kind = dtype.kind if dtype is not None else None
    is_text = kind in ("S", "U", "O") and texts(value) is not None
    if nx_type in (None, "NX_CHAR"):
        return None if nx_type is None or is_text else "is not text (NX_CHAR)"
    if nx_type == "NX_DATE_TIME":
        if not is_text:
            return "is not text (NX_DATE_TIME)"
        t = texts(value)
        bad = [x for x in t if not iso8601(x)]
        return f"\"{bad[0]}\" is not an ISO 8601 date and time (NX_DATE_TIME)" if bad else None
    wanted = {"NX_NUMBER": "iuf", "NX_FLOAT": "f", "NX_INT": "iu", "NX_POSINT": "iu",
              "NX_UINT": "u", "NX_BOOLEAN": "biu"}.get(nx_type)
    if wanted is None:
        return None
    if kind is None or kind not in wanted:
        what = "text" if is_text else (f"of type {dtype}" if dtype is not None else "no value")
        return f"is {what}, not {nx_type}"
    return None


# ---- The check ------------------------------------------------------------------


class Checker:
    def __init__(self, definition, index, name):
        self.defn, self.index, self.name = definition, index, name
        self.findings = []

    def find(self, path, what):
        self.findings.append(f"{self.name}: {path}: {what}")

    # Attributes of a group or dataset against the definition's list.
    def attributes(self, obj, specs, path, skip=()):
        for a in specs:
            if a.name in skip:
                continue
            if a.name not in obj.attrs:
                if a.required:
                    self.find(path, f"attribute @{a.name} is missing (required)")
                continue
            v = obj.attrs[a.name]
            dtype = getattr(v, "dtype", None)
            if dtype is None:
                dtype = np.array(v).dtype
            p = type_problem(a.type, v, dtype)
            if p:
                self.find(path, f"@{a.name} {p}")
                continue
            if a.enumeration is not None:
                t = texts(v)
                if t is None or any(x not in a.enumeration for x in t):
                    self.find(path, f"@{a.name} is {shown(v)}, not one of {a.enumeration}")

    def root(self, f):
        nx = text(f.attrs.get("NX_class"))
        if nx != "NXroot":
            self.find("/", "attribute @NX_class is " + ("missing" if nx is None else f"\"{nx}\"") +
                      ", not \"NXroot\"")
        if not text(f.attrs.get("file_name")):
            self.find("/", "attribute @file_name is missing (NXroot)")
        ft = f.attrs.get("file_time")
        if ft is None:
            self.find("/", "attribute @file_time is missing (NXroot)")
        elif not iso8601(text(ft)):
            self.find("/", f"@file_time {shown(ft)} is not an ISO 8601 date and time (NX_DATE_TIME)")
        default = text(f.attrs.get("default"))
        if default is not None and not (default in f and isinstance(f[default], h5py.Group) and
                                        text(f[default].attrs.get("NX_class")) == "NXentry"):
            self.find("/", f"@default \"{default}\" names no NXentry group")

    def group(self, g, defn, path):
        self.attributes(g, defn.attributes, path)
        nx = text(g.attrs.get("NX_class"))
        if nx != defn.type:
            self.find(path, f"@NX_class is {shown(nx)}; the definition's {defn.label()} is {defn.type}")
        # Fields.
        for fs in defn.fields:
            names = [n for n in g if fs.matches_name(n) and not isinstance(g[n], h5py.Group)]
            if not names and fs.required:
                self.find(path, f"field {fs.name} is missing (required in {defn.label()})")
            for n in names:
                self.field(g[n], fs, f"{path}/{n}".replace("//", "/"))
        # Every other numeric field carries units (the definition's words on
        # SASentry), except a mask (boolean or integer) and Qx, Qy, Qz.
        for n in g:
            d = g[n]
            if (isinstance(d, h5py.Dataset) and d.dtype.kind == "f" and n not in ("Qx", "Qy", "Qz") and
                    not any(fs.matches_name(n) for fs in defn.fields)):
                unit = text(d.attrs.get("units")) if "units" in d.attrs else None
                p = f"{path}/{n}".replace("//", "/")
                if unit is None:
                    self.find(p, "attribute @units is missing (every numeric field has units)")
                elif parse_unit(unit) is None:
                    self.find(p, f"@units \"{unit}\" is not a unit (UDUNITS)")
        # Groups.
        matched = {id(s): [] for s in defn.groups}
        for n in g:
            child = g[n]
            if not isinstance(child, h5py.Group):
                continue
            cpath = f"{path}/{n}".replace("//", "/")
            s = self.match(child, defn, cpath)
            if s is not None:
                matched[id(s)].append(child)
                self.group(child, s, cpath)
        for s in defn.groups:
            if s.required and not matched[id(s)]:
                self.find(path, f"no {s.label()} group ({s.type}): required in {defn.label()}")
        if defn.cansas_class == "SASentry":
            self.entry(g, path)
        if defn.cansas_class == "SASdata":
            self.sasdata(g, path)

    def match(self, g, parent, path):
        """The definition's group for g, by canSAS_class, else NX_class."""
        cc = text(g.attrs.get("canSAS_class"))
        nx = text(g.attrs.get("NX_class"))
        if cc is not None:
            s = next((s for s in parent.groups if s.cansas_class == cc), None)
            if s is not None:
                return s
            if cc in self.index:
                self.find(path, f"a {cc} group here: the definition has {cc} in "
                          f"{self.index[cc][1]}, not in {parent.label()}")
            else:
                self.find(path, f"@canSAS_class \"{cc}\" is no class of the definition")
            return None
        if nx is None:
            self.find(path, "group without @NX_class")
            return None
        same = [s for s in parent.groups if s.type == nx]
        return same[0] if len(same) >= 1 else None

    def field(self, d, defn, path):
        v = d[()]
        p = type_problem(defn.type, v, d.dtype)
        if p:
            self.find(path, p)
        elif defn.enumeration is not None:
            t = texts(v)
            if t is None or any(x not in defn.enumeration for x in t):
                self.find(path, f"is {shown(v)}, not one of {defn.enumeration}")
        units_spec = defn.attribute("units")
        self.attributes(d, defn.attributes, path, skip=("units",))
        unit = text(d.attrs.get("units")) if "units" in d.attrs else None
        if units_spec is not None and units_spec.enumeration is not None:
            if unit is None:
                if units_spec.required:
                    self.find(path, "attribute @units is missing (required)")
            elif unit not in units_spec.enumeration:
                self.find(path, f"@units \"{unit}\" is not one of {units_spec.enumeration}")
            return
        if defn.units is None:
            return
        want = CATEGORIES.get(defn.units)
        if unit is None:
            if defn.units != "NX_DIMENSIONLESS":
                self.find(path, f"attribute @units is missing (a numeric field of {defn.units})")
            return
        got = parse_unit(unit)
        if got is None:
            self.find(path, f"@units \"{unit}\" is not a unit (UDUNITS)")
        elif want is not None and got != want:
            self.find(path, f"@units \"{unit}\" is {describe(got)}, not {defn.units} ({describe(want)})")

    def entry(self, g, path):
        default = text(g.attrs.get("default"))
        if default is not None and not (default in g and isinstance(g[default], h5py.Group) and
                                        text(g[default].attrs.get("canSAS_class")) == "SASdata"):
            self.find(path, f"@default \"{default}\" names no SASdata group of the entry")

    def sasdata(self, g, path):
        if "I" not in g or isinstance(g["I"], h5py.Group):
            return
        i = g["I"]
        axes = texts(g.attrs.get("I_axes")) if "I_axes" in g.attrs else None
        if axes is not None and len(axes) == 1:
            axes = [a.strip() for a in axes[0].split(",")]
        qi = g.attrs.get("Q_indices")
        qi = [int(x) for x in np.atleast_1d(qi)] if qi is not None and np.asarray(qi).dtype.kind in "iu" else None
        if axes is not None:
            if len(axes) != i.ndim:
                self.find(path, f"@I_axes has {len(axes)} entries for I of rank {i.ndim}")
            for a in sorted(set(axes)):
                if a != "." and a not in g:
                    self.find(path, f"@I_axes names \"{a}\", no field of the group")
        if qi is not None:
            if any(k < 0 or k >= i.ndim for k in qi):
                self.find(path, f"@Q_indices {qi} are not dimensions of I (rank {i.ndim})")
            elif axes is not None and len(axes) == i.ndim:
                for k in qi:
                    if axes[k] != "Q":
                        self.find(path, f"@I_axes entry {k} is \"{axes[k]}\": @Q_indices puts Q there")
            if "Q" in g and not isinstance(g["Q"], h5py.Group) and all(0 <= k < i.ndim for k in qi):
                want = tuple(i.shape[k] for k in qi)
                got = g["Q"].shape
                if got != want and not (len(got) == len(want) + 1 and got[0] in (2, 3) and got[1:] == want):
                    self.find(f"{path}/Q", f"shape {got}: Q of I{tuple(i.shape)} with @Q_indices {qi} "
                              f"has the shape {want} (or a vector Q of (2 or 3,) + {want})")
        mask = text(g.attrs.get("mask")) if "mask" in g.attrs else None
        if mask is not None:
            if mask not in g or isinstance(g[mask], h5py.Group):
                self.find(path, f"@mask names \"{mask}\", no field of the group")
            elif g[mask].shape != i.shape or g[mask].dtype.kind not in "biu":
                self.find(f"{path}/{mask}", f"the mask is {g[mask].dtype} of shape {g[mask].shape}, "
                          f"not boolean or integer of I's shape {i.shape}")
        for field, attr in (("I", "uncertainties"), ("Q", "uncertainties"), ("Q", "resolutions")):
            if field not in g or isinstance(g[field], h5py.Group) or attr not in g[field].attrs:
                continue
            names = texts(g[field].attrs[attr]) or []
            if len(names) == 1:
                names = [n.strip() for n in names[0].split(",")]
            for n in names:
                if n not in g or isinstance(g[n], h5py.Group):
                    self.find(f"{path}/{field}", f"@{attr} names \"{n}\", no field of the group")
                elif g[n].shape != g[field].shape:
                    self.find(f"{path}/{n}", f"shape {g[n].shape}, not the shape {g[field].shape} of {field}")
        # Qx, Qy, Qz (the components beside |Q| in the canSAS 2-D example)
        # take Q's list of units.
        q_units = next((f.attribute("units") for f in self.index["SASdata"][0].fields if f.name == "Q"), None)
        for n in ("Qx", "Qy", "Qz"):
            if n in g and not isinstance(g[n], h5py.Group) and q_units is not None:
                unit = text(g[n].attrs.get("units")) if "units" in g[n].attrs else None
                if unit not in q_units.enumeration:
                    self.find(f"{path}/{n}", ("attribute @units is missing" if unit is None else
                                              f"@units \"{unit}\" is not one of {q_units.enumeration}") +
                              " (Q's units)")
        for of, fields in (("I", ("Idev",)), ("Q", ("Qdev", "dQw", "dQl", "Qmean"))):
            if of not in g or "units" not in g[of].attrs:
                continue
            want = text(g[of].attrs["units"])
            for n in fields:
                if n in g and "units" in g[n].attrs and text(g[n].attrs["units"]) != want:
                    self.find(f"{path}/{n}", f"@units \"{text(g[n].attrs['units'])}\", not {of}'s \"{want}\"")

    def file(self, f):
        self.root(f)
        entry_spec = self.defn.groups[0]
        entries = []
        for n in f:
            if isinstance(f[n], h5py.Group):
                s = self.match(f[n], self.defn, "/" + n)
                if s is entry_spec:
                    entries.append(n)
                    self.group(f[n], entry_spec, "/" + n)
        if not entries:
            self.find("/", "no SASentry group (NXentry): required")


def shown(v):
    t = texts(v) if v is not None else None
    if t is None:
        return repr(v)
    return f"\"{t[0]}\"" if len(t) == 1 else repr(t)


def check(definition, index, path):
    c = Checker(definition, index, path)
    with h5py.File(path, "r") as f:
        c.file(f)
    return c.findings


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        definition, index = load_definition(argv[1])
    except (OSError, ET.ParseError, ValueError) as e:
        print(f"nxcansas_check: {e}", file=sys.stderr)
        return 2
    status = 0
    for path in argv[2:]:
        try:
            findings = check(definition, index, path)
        except OSError as e:
            print(f"nxcansas_check: {path}: {e}", file=sys.stderr)
            return 2
        for line in findings:
            print(line)
        status = status or (1 if findings else 0)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
