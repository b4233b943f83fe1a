"""What a written file's readers may meet comes as a DataWarning naming the
file; one title rule: read, written and exported without the blanks the file
layout puts around it."""

import os
import warnings

import numpy as np
import pytest

import reducelib

HAVE_CONVERT = os.environ.get("RL_PYTHON_CONVERT") == "ON"


def written(write, value, tmp_path):
    with warnings.catch_warnings(record=True) as got:
        warnings.simplefilter("always")
        path = write(value, tmp_path)
    return path, [(w.category, str(w.message), os.path.basename(w.filename)) for w in got]


NAN, INF = float("nan"), float("inf")


@pytest.mark.parametrize("what,make,words", [
    ("I not finite", lambda: reducelib.Curve([0.1, 0.2], [1.0, NAN], [0.1, 0.1]),
     ": 1 value is not finite (NaN or infinite), the first I of point 2; they stand in the "
     "file as NaN or Infinity, which other programs may not read"),
    ("a descriptor", lambda: reducelib.Curve([0.1], [1.0], [0.1],
                                             descriptors={"SD m Sample-detector distance": INF}),
     ": 1 value is not finite (NaN or infinite), the first descriptor 5; they stand in the "
     "file as NaN or Infinity, which other programs may not read"),
    ("181 points", lambda: reducelib.Curve(np.ones(181), np.ones(181), np.ones(181)),
     ": 181 points, more than the curve reader takes by default (180): a program raises "
     "qcurvl word 2 (maxpts) to at least 181 before reading it"),
    ("map errors", lambda: reducelib.Map(np.ones((2, 2)), [[1, 1], [-INF, NAN]]),
     ": 2 values are not finite (NaN or infinite), the first error of cell 3; they stand in "
     "the file as NaN or Infinity, which other programs may not read"),
])
def test_a_write_warns_of_what_readers_meet(tmp_path, what, make, words):
    value = make()
    write = reducelib.write_map if isinstance(value, reducelib.Map) else reducelib.write_curve
    path, got = written(write, value, tmp_path)
    # Warned at the caller's line, in the module's own category.
    assert got == [(reducelib.DataWarning, path + words, "test_notes.py")]
    assert issubclass(reducelib.DataWarning, UserWarning)


@pytest.mark.parametrize("n", [1, 180])
def test_a_plain_write_warns_of_nothing(tmp_path, n):
    _, got = written(reducelib.write_curve, reducelib.Curve(np.ones(n), np.ones(n), np.ones(n)),
                     tmp_path)
    assert got == []


def right_aligned(path, title):
    """Record 1 as qcurv writes it from a short title variable: the title
    right-aligned in its 50 columns."""
    with open(path) as f:
        lines = f.read().split("\n")
    lines[0] = "%50s%s" % (title, lines[0][50:])
    with open(path, "w") as f:
        f.write("\n".join(lines))


def test_titles_come_without_the_layouts_blanks(tmp_path):
    c = reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.1], title="  Water 6 A  ", run=5)
    path = reducelib.write_curve(c, tmp_path)
    with open(path) as f:
        assert f.readline().startswith("Water 6 A" + " " * 41 + "   40")
    right_aligned(path, "Water 6 A")
    back = reducelib.read_curve(path)
    assert back.title == "Water 6 A"
    m = reducelib.read_map(reducelib.write_map(reducelib.Map(np.ones((1, 1)), title=" map "),
                                               tmp_path))
    assert m.title == "map"


@pytest.mark.skipif(not HAVE_CONVERT, reason="the library has no converter in this build")
def test_exports_carry_the_title_so(tmp_path):
    h5py = pytest.importorskip("h5py")
    path = reducelib.write_curve(reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.1], run=6),
                                 tmp_path)
    right_aligned(path, "Ludox 2%")
    h5 = reducelib.convert(path, to="nxcansas")[0]
    with h5py.File(h5, "r") as f:
        texts = []
        f.visititems(lambda name, o: texts.append(o[()]) if (
            isinstance(o, h5py.Dataset) and name.rsplit("/", 1)[-1] in ("title", "ID")) else None)
    assert sorted(t.decode() if isinstance(t, bytes) else t for t in texts) == ["Ludox 2%"] * 2
    xml = reducelib.convert(path, to="cansas")[0]
    with open(xml) as f:
        assert "<Title>Ludox 2%</Title>" in f.read()
