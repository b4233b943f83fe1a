"""Every failure raises FileError (an OSError, filename set) whose text says
which file is wrong and how, and whose lines are the message the Fortran
routine writes on the terminal for the same file."""

import os
import subprocess

import numpy as np
import pytest

import reducelib
from conftest import MKRAW, fortran, parse_read


def fortran_message(out):
    """The library's lines before the caller's own, as one text."""
    return "\n".join(parse_read(out)["messages"])


def same_text(python_text, fortran_text):
    # The terminal shows the lines; the exception carries them without the
    # final line end.
    assert python_text.strip("\n") == fortran_text.strip("\n")
    assert python_text.strip()


def set_field(line, k, value, width=10):
    """Field k (from 0) of an (8I10) record set to value."""
    return line[:k * width] + ("%*s" % (width, value)) + line[(k + 1) * width:]


# A read by path takes run and extension from the file itself, so a record 3
# that differs from the name is no fault here (qcurv and detmap refuse it).
#
# Damage of a SANS curve of 5 points (no extra lines or parameters): records
# 1-5, 32 descriptors (lines 6-37), PDF lines 38-40, data lines 41-45.
CURVE_CASES = {
    "empty file": lambda l: [],
    "key": lambda l: l[:1] + ["XKR" + l[1][3:]] + l[2:],
    "run/ext unreadable": lambda l: l[:2] + ["  abc"] + l[3:],
    "descriptor record unreadable": lambda l: l[:3] + ["x" * 20] + l[4:],
    "version 2": lambda l: l[:3] + [set_field(l[3], 0, 2)] + l[4:],
    "no history": lambda l: l[:4],
    "11 extra lines": lambda l: l[:3] + [set_field(l[3], 1, 11)] + l[4:],
    "no descriptors": lambda l: l[:3] + [set_field(l[3], 2, 0)] + l[4:],
    "descriptor unreadable": lambda l: l[:9] + ["   zz.0000 ! bad"] + l[10:],
    "21 extra parameters": lambda l: l[:3] + [set_field(l[3], 3, 21)] + l[4:],
    "PDF unreadable": lambda l: l[:37] + ["  pdf?"] + l[38:],
    "too many points": lambda l: l[:2] + [set_field(l[2], 2, 2000000)] + l[3:],
    "point unreadable": lambda l: l[:42] + ["  1.0E+00  x.2E+00"] + l[43:],
    "points missing": lambda l: l[:43],
}


def damaged(tmp_path, monkeypatch, name, edit, request, read):
    """The file name damaged by edit; the library's text for it as the Fortran
    routine shows it, and the FileError of the module."""
    monkeypatch.chdir(tmp_path)
    with open(name) as f:
        lines = f.read().split("\n")[:-1]
    with open(name, "w") as f:
        f.write("".join(l + "\n" for l in edit(lines)))
    want = fortran_message(fortran(tmp_path, *request))
    with pytest.raises(reducelib.FileError) as e:
        read(name)
    assert isinstance(e.value, OSError)
    assert e.value.filename == name
    assert str(e.value).startswith(name + ": ")
    same_text(e.value.lines, want)


@pytest.mark.parametrize("case", sorted(CURVE_CASES))
def test_damaged_curve(tmp_path, monkeypatch, case):
    c = reducelib.Curve(np.arange(1, 6) / 10, np.arange(5), np.ones(5), run=1234)
    name = os.path.basename(reducelib.write_curve(c, tmp_path, ext=5))
    # Under the point limit of the Fortran caller: by default the module
    # takes any count the file holds.
    damaged(tmp_path, monkeypatch, name, CURVE_CASES[case], (["read-curve", "1234 5"],),
            lambda n: reducelib.read_curve(n, max_points=102400))


# Damage of a map of 4 x 3 cells with errors, 32 parameters: records 1-5,
# parameters 6-37, data 38-39, errors 40-41.
MAP_CASES = {
    "empty file": lambda l: [],
    "key": lambda l: l[:1] + ["XKR " + l[1][4:]] + l[2:],
    "run/ext unreadable": lambda l: l[:2] + ["  abc"] + l[3:],
    "too many cells": lambda l: l[:2] + [set_field(set_field(l[2], 2, 5000), 3, 5000)] + l[3:],
    "version record unreadable": lambda l: l[:3] + ["??"] + l[4:],
    "version 3": lambda l: l[:3] + [set_field(l[3], 0, 3)] + l[4:],
    "no date record": lambda l: l[:4],
    "parameter unreadable": lambda l: l[:7] + ["    ab.cd ! bad"] + l[8:],
    "parameters missing": lambda l: l[:20],
    "cell unreadable": lambda l: l[:37] + ["  1.000E+00  x.000E+00"] + l[38:],
    "cells missing": lambda l: l[:38],
    "errors missing": lambda l: l[:40],
}


@pytest.mark.parametrize("case", sorted(MAP_CASES))
def test_damaged_map(tmp_path, monkeypatch, case):
    m = reducelib.Map(np.arange(12).reshape(3, 4), np.ones((3, 4)), run=1234)
    name = os.path.basename(reducelib.write_map(m, tmp_path, ext=5))
    damaged(tmp_path, monkeypatch, name, MAP_CASES[case], (["read-map", "1234 5"],),
            reducelib.read_map)


def line_starting(lines, marker, nth=1):
    return [k for k, l in enumerate(lines) if l.startswith(marker)][nth - 1]


RAW_CASES = {
    "record 1": (["--spectra", "1"], lambda l: ["XXXXXXXX"] + l[1:]),
    "version 2": (["--version", "2"], None),
    "empty file": ([], lambda l: []),
    "medpar count": ([], lambda l: l[:line_starting(l, "IIIIIIII") + 1]
                     + ["     155       0"] + l[line_starting(l, "IIIIIIII") + 2:]),
    "text marker": ([], lambda l: [("XXXXXXXX" if x.startswith("AAAAAAAA") else x) for x in l]),
    "real marker": ([], lambda l: [("XXXXXXXX" if x.startswith("FFFFFFFF") else x) for x in l]),
    "spectrum cut": (["--counts", "100"], lambda l: l[:-3]),
}


@pytest.mark.parametrize("case", sorted(RAW_CASES))
def test_damaged_raw(tmp_path, monkeypatch, case):
    args, edit = RAW_CASES[case]
    subprocess.run([MKRAW, str(tmp_path) + "/", "4321", "--inst", "QX1", *args], check=True)
    damaged(tmp_path, monkeypatch, "004321", edit or (lambda l: l),
            (["read-raw", "4321"], {"QEV_INSTRUMENT": "QX1"}), reducelib.read_raw)


@pytest.mark.parametrize("read,name", [
    (reducelib.read_curve, "g001234.005"),
    (reducelib.read_map, "t001234.005"),
    (reducelib.read_raw, "001234"),
])
def test_missing_file(tmp_path, read, name):
    with pytest.raises(reducelib.FileError) as e:
        read(tmp_path / name)
    assert e.value.filename == str(tmp_path / name)
    assert str(e.value) == str(tmp_path / name) + (
        ": no such file; check the name and the folder it is read from")
    assert "No data found" in e.value.lines or "opening file" in e.value.lines


def test_extensions_used_up(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    for k in range(1, 1000):
        open("g000012.%03d" % k, "w").close()
        open("t000012.%03d" % k, "w").close()
    def written(lines):
        # The library's lines, then the caller's "ierr ext".
        out = fortran(tmp_path, lines).rstrip("\n").split("\n")
        assert out[-1].split()[0] == "-1"
        return "\n".join(out[:-1])

    zeros = " ".join(["0"] * 32)
    want_curve = written(["write-curve", "t", "TEST", "", "", "12 1 1 0 0 0 0", zeros, "1 1 1"])
    want_map = written(["write-map", "t", "TEST", "", "", "12 1 1 1 0 0 0", zeros, "1"])
    words = (".: every extension of run 12 is taken; move old files of the run away or write "
             "under another run")
    with pytest.raises(reducelib.FileError) as e:
        reducelib.write_curve(reducelib.Curve([1.0], [1.0], [1.0], run=12), ".")
    assert str(e.value) == words
    same_text(e.value.lines, want_curve)
    with pytest.raises(reducelib.FileError) as e:
        reducelib.write_map(reducelib.Map([[1.0]], run=12), ".")
    assert str(e.value) == words
    same_text(e.value.lines, want_map)
    assert len(os.listdir(".")) == 2 * 999


@pytest.mark.parametrize("write,make", [
    (reducelib.write_curve, lambda: reducelib.Curve([1.0], [1.0], [1.0])),
    (reducelib.write_map, lambda: reducelib.Map([[1.0]])),
])
def test_write_into_a_missing_directory(tmp_path, write, make):
    with pytest.raises(reducelib.FileError) as e:
        write(make(), tmp_path / "not here")
    assert isinstance(e.value, OSError)
    assert e.value.filename.startswith(str(tmp_path / "not here"))
    assert str(e.value) == str(tmp_path / "not here") + (
        ": no such folder; create it first or write into another one")
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("run,ext", [(0, 1), (1000000, 1), (1, 1000), (1, -1)])
def test_run_and_extension_out_of_range(tmp_path, run, ext):
    c = reducelib.Curve([1.0], [1.0], [1.0], run=run)
    with pytest.raises(reducelib.FileError):
        reducelib.write_curve(c, tmp_path, ext=ext)
    assert os.listdir(tmp_path) == []


def test_file_error_keeps_its_text_when_pickled():
    import pickle
    e = reducelib.FileError("g000001.001: damaged", "g000001.001", "TITLE RECORD",
                            " QCURV: ERROR\n line two")
    back = pickle.loads(pickle.dumps(e))
    assert (str(back), back.filename, back.step, back.lines) == (
        str(e), e.filename, e.step, e.lines)


@pytest.fixture
def one_of_each(tmp_path):
    """A curve, a map and a raw run of run 7 in tmp_path, by kind."""
    subprocess.run([MKRAW, str(tmp_path) + "/", "7", "--inst", "QX1"], check=True)
    return {
        "curve": reducelib.write_curve(reducelib.Curve([0.1, 0.2], [1, 2], [1, 1], run=7),
                                       tmp_path),
        "map": reducelib.write_map(reducelib.Map(np.ones((2, 3)), run=7), tmp_path),
        "raw": str(tmp_path / "000007"),
    }


READERS = {"curve": reducelib.read_curve, "map": reducelib.read_map, "raw": reducelib.read_raw}
NOUNS = {"curve": "a 1-D curve", "map": "a 2-D map", "raw": "a raw run"}


@pytest.mark.parametrize("given,asked", [(g, a) for g in READERS for a in READERS if g != a])
def test_a_file_of_another_kind_is_named_as_such(one_of_each, given, asked):
    path = one_of_each[given]
    with pytest.raises(reducelib.FileError) as e:
        READERS[asked](path)
    assert str(e.value) == "%s: is %s, not %s; read it with read_%s" % (
        path, NOUNS[given], NOUNS[asked], given)
    assert e.value.lines


@pytest.mark.parametrize("kind,limit,words", [
    ("curve", {"max_points": 1}, "announces 2 points, more than this read's limit of 1; raise the "
     "limit to read it (ReadLimits::points in C++, max_points= in Python)"),
    ("map", {"max_cells": 5}, "announces 6 cells, more than this read's limit of 5; raise the "
     "limit to read it (ReadLimits::cells in C++, max_cells= in Python)"),
])
def test_a_limit_says_how_to_raise_it(one_of_each, kind, limit, words):
    path = one_of_each[kind]
    with pytest.raises(reducelib.FileError) as e:
        READERS[kind](path, **limit)
    assert str(e.value) == path + ": " + words
    # Raised as the message says, the file reads.
    READERS[kind](path, **{k: v + 1 for k, v in limit.items()})


def test_write_into_a_folder_not_writable(tmp_path):
    # A read-only file system in a private mount namespace (root may write
    # anywhere else).
    ro = tmp_path / "ro"
    ro.mkdir()
    script = ("import reducelib\n"
              "for w, v in ((reducelib.write_curve, reducelib.Curve([1.0], [1.0], [1.0])),\n"
              "             (reducelib.write_map, reducelib.Map([[1.0]]))):\n"
              "    try:\n"
              "        w(v, %r)\n"
              "    except reducelib.FileError as e:\n"
              "        print(e)\n" % str(ro))
    try:
        r = subprocess.run(["unshare", "-m", "sh", "-c",
                            'mount -t tmpfs -o ro tmpfs "$1" || exit 77; exec /usr/bin/python3 -c "$2"',
                            "sh", str(ro), script], capture_output=True, text=True, timeout=60)
    except OSError:
        pytest.skip("no unshare here")
    if r.returncode in (1, 77) and not r.stdout:
        pytest.skip("no read-only file system can be mounted here: " + r.stderr)
    words = str(ro) + (": the folder is not writable (Read-only file system); write into a "
                       "folder of your own or change its permissions")
    assert r.stdout.split("\n") == [words, words, ""]
