"""1-D curves: round trips, files of a Fortran program read here and files
written here read by it, bytes equal to what qcurv writes."""

import os

import numpy as np
import pytest

import reducelib
from conftest import assert_same_bytes, fortran, parse_read, write_request

SD = "SD m Sample-detector distance"


def sample_values(rng, n):
    q = np.sort(rng.uniform(0.001, 0.5, n)).astype(np.float32)
    i = (rng.lognormal(0.0, 3.0, n) * rng.choice([1, 1, 1, -1], n)).astype(np.float32)
    di = (np.abs(i) * rng.uniform(0.01, 0.2, n)).astype(np.float32)
    par = rng.uniform(-500.0, 500.0, 32).astype(np.float32)
    par[0] = 123456.0  # beyond the field: bounded by the writer
    par[8], par[9] = 12345678.0, -3.0
    return q, i, di, par


MODES = [
    pytest.param({}, False, "g", id="sans"),
    pytest.param({"SAS_MODE": "REFX"}, True, "r", id="reflectometry"),
]


@pytest.mark.parametrize("env,refl,letter", MODES)
def test_python_file_is_the_qcurv_file(tmp_path, rng, env, refl, letter):
    q, i, di, par = sample_values(rng, 57)
    text = ["first extra line", "x" * 79 + "y"]
    xpar = [0.5, -1.25e-7, 3.0e9, 7.0, -0.001, 42.0, 1.0 / 3.0]
    fdir, pdir = tmp_path / "fortran", tmp_path / "python"
    fdir.mkdir()
    pdir.mkdir()
    values = np.stack([q, i, di], axis=1).ravel()
    out = fortran(fdir, write_request("write-curve", "Water 4m 6A, 57 points", "TEST", "SA2X",
                                      "masks/abcdefghijklmnopqrstuvwxyz", 1234, 5, 57, 0, text,
                                      xpar, par, values), env)
    assert out.split() == ["0", "5"]

    c = reducelib.Curve(q, i, di, title="Water 4m 6A, 57 points", run=1234, instrument="SA2",
                        reflectometry=refl, extra_lines=text, extra_params=xpar, program="TEST",
                        mask_text="MASK: masks/abcdefghijklmnopq")
    keys = list(c.descriptors)
    assert len(keys) == 32
    for k, key in enumerate(keys):
        c.descriptors[key] = float(par[k])
    path = reducelib.write_curve(c, pdir, ext=5)
    name = "%s001234.005" % letter
    assert path == os.path.join(str(pdir), name)
    assert_same_bytes(fdir / name, pdir / name)


@pytest.mark.parametrize("env,refl,letter", MODES)
def test_fortran_file_read_here(tmp_path, rng, env, refl, letter):
    q, i, di, par = sample_values(rng, 33)
    values = np.stack([q, i, di], axis=1).ravel()
    out = fortran(tmp_path, write_request("write-curve", "From Fortran", "FTN1", "D22 ", "",
                                          77, 3, 33, 0, ["line one"], [1.5, 2.5], par, values),
                  env)
    assert out.split() == ["0", "3"]
    c = reducelib.read_curve(tmp_path / ("%s000077.003" % letter))
    # What qcurv itself reads back from the file, bit for bit.
    want = parse_read(fortran(tmp_path, ["read-curve", "77 3"], env))
    assert want["ierr"] == 0
    pts = np.array(want["pt"], dtype=np.float32)
    for got, col in ((c.q, 0), (c.i, 1), (c.di, 2)):
        assert got.dtype == np.float32
        np.testing.assert_array_equal(got, pts[:, col])
    np.testing.assert_allclose(c.q, q, rtol=1e-6)
    assert (c.title, c.run, c.ext, c.instrument, c.reflectometry) == (
        "From Fortran", 77, 3, "D22", refl)
    assert c.program == "FTN1"
    assert c.history == want["hist"][:4] + "  " + want["hist"][4:]
    assert c.extra_lines == ["line one"]
    assert c.extra_params == [1.5, 2.5]
    assert [n for n in c.descriptors][:19] == [n for n, _ in want["par"]][:19]
    assert np.array(list(c.descriptors.values()), dtype=np.float32).tolist() == \
        [v for _, v in want["par"]]
    assert c.descriptors["Theta-0 Detector offset angle"] == np.float32(99999.99)


@pytest.mark.parametrize("env,refl,letter", MODES)
def test_python_file_read_by_fortran(tmp_path, rng, env, refl, letter):
    q, i, di, par = sample_values(rng, 120)
    c = reducelib.Curve(q, i, di, title="From Python", run=4321, reflectometry=refl,
                        instrument="PY1", extra_lines=["a", "b c"], extra_params=[9.0])
    c.descriptors[SD] = 8.0
    path = reducelib.write_curve(c, tmp_path, ext=7)
    assert os.path.basename(path) == "%s004321.007" % letter
    got = parse_read(fortran(tmp_path, ["read-curve", "4321 7"], env))
    assert got["ierr"] == 0
    assert got["title"] == "From Python"
    assert got["inst"] == "PY1"
    assert got["text"] == ["a", "b c"]
    assert got["xpar"] == [9.0]
    assert got["par"][4] == (SD, np.float32(8.0))
    back = reducelib.read_curve(path)
    pts = np.array(got["pt"], dtype=np.float32)
    np.testing.assert_array_equal(pts[:, 0], back.q)
    np.testing.assert_array_equal(pts[:, 1], back.i)
    np.testing.assert_array_equal(pts[:, 2], back.di)
    np.testing.assert_allclose(back.i, i, rtol=1e-6)


def test_round_trip_keeps_every_field(tmp_path, rng):
    q, i, di, par = sample_values(rng, 200)
    c = reducelib.Curve(q, i, di, title="round trip", run=999999, instrument="ABC",
                        extra_lines=["x" * 80] * 10, extra_params=list(range(20)),
                        program="RT01", mask_text="MASK: a mask")
    keys = list(c.descriptors)
    for k, key in enumerate(keys):
        c.descriptors[key] = float(par[k] / 7)
    for k in range(3):
        (tmp_path / str(k)).mkdir()
    first = reducelib.read_curve(reducelib.write_curve(c, tmp_path / "0", ext=0))
    assert first.ext == 0
    second_path = reducelib.write_curve(first, tmp_path / "1", ext=0)
    second = reducelib.read_curve(second_path)
    # The PDF section holds values made from the descriptors as given, the
    # file the descriptors as written: from the second file on, all is fixed.
    assert_same_bytes(second_path, reducelib.write_curve(second, tmp_path / "2", ext=0))
    assert os.path.basename(second_path) == "g999999.000"
    for a in ("q", "i", "di"):
        np.testing.assert_array_equal(getattr(first, a), getattr(second, a))
    np.testing.assert_allclose(first.q, q, rtol=1e-6)
    assert first.descriptors == second.descriptors
    assert list(first.descriptors) == keys
    for a in ("title", "run", "instrument", "extra_lines", "extra_params", "program",
              "mask_text", "reflectometry"):
        assert getattr(first, a) == getattr(second, a) == getattr(c, a), a


def test_repeated_names_keep_their_entries(tmp_path):
    c = reducelib.Curve([0.1], [1.0], [0.1])
    keys = list(c.descriptors)
    assert keys[24:26] == ["reserved", "reserved#26"]
    assert keys[31] == "reserved#32"
    c.descriptors["reserved#27"] = 5.5
    c.descriptors["reserved"] = 2.5
    back = reducelib.read_curve(reducelib.write_curve(c, tmp_path))
    assert list(back.descriptors) == keys
    assert back.descriptors["reserved#27"] == 5.5
    assert back.descriptors["reserved"] == 2.5
    with open(tmp_path / "g000001.001") as f:
        lines = f.read().split("\n")
    assert lines[5 + 26].rstrip() == "    5.5000 ! reserved"  # entry 27, the name without its key


def test_reflectometry_blank_names_keep_their_places(tmp_path):
    c = reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.2], reflectometry=True)
    keys = list(c.descriptors)
    assert keys[19] == "" and keys[21] == "#22" and keys[22] == "#23"
    c.descriptors["counting time secs"] = 600.0
    back = reducelib.read_curve(reducelib.write_curve(c, tmp_path))
    assert list(back.descriptors).index("counting time secs") == 23
    assert back.descriptors["counting time secs"] == 600.0


def test_writer_takes_the_next_free_extension(tmp_path):
    c = reducelib.Curve([0.1], [1.0], [0.1], run=12)
    (tmp_path / "g000012.005").write_text("kept\n")
    (tmp_path / "g000012.006").write_text("kept\n")
    assert reducelib.write_curve(c, tmp_path, ext=5).endswith("g000012.007")
    assert (tmp_path / "g000012.005").read_text() == "kept\n"
    (tmp_path / "g000012.999").write_text("kept\n")
    assert reducelib.write_curve(c, tmp_path, ext=999).endswith("g000012.001")
    assert reducelib.write_curve(c, str(tmp_path)).endswith("g000012.002")


@pytest.mark.parametrize("q,i,di", [
    ([0.1, 0.2], (1, 2), np.array([0.5, 0.25], dtype=np.float64)),
    (np.arange(2, dtype=np.float16), [1.5, 2.5], range(2)),
])
def test_curve_takes_any_numbers(q, i, di):
    c = reducelib.Curve(q, i, di)
    for a, want in ((c.q, q), (c.i, i), (c.di, di)):
        assert a.dtype == np.float32 and a.shape == (2,)
        np.testing.assert_array_equal(a, np.asarray(list(want), dtype=np.float32))
    assert len(c) == 2


@pytest.mark.parametrize("args,what", [
    (([0.1, 0.2], [1.0], [0.1, 0.2]), "same length"),
    (([0.1, 0.2], [1.0, 2.0], [0.1]), "same length"),
    (([[0.1, 0.2]], [1.0, 2.0], [0.1, 0.2]), "1 dimension"),
])
def test_curve_checks_the_points(args, what):
    with pytest.raises(ValueError, match=what):
        reducelib.Curve(*args)


def test_curve_checks_lengths_again_on_write(tmp_path):
    c = reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.2])
    c.q = [0.1, 0.2, 0.3]
    with pytest.raises(ValueError, match="same length"):
        reducelib.write_curve(c, tmp_path)
    assert os.listdir(tmp_path) == []


def test_curve_refuses_unknown_descriptor_names():
    with pytest.raises(ValueError, match="no descriptor named 'SD m wrong'"):
        reducelib.Curve([0.1], [1.0], [0.1], descriptors={"SD m wrong": 1.0})
    c = reducelib.Curve([0.1], [1.0], [0.1], descriptors={SD: 4.0})
    assert list(c.descriptors).index(SD) == 4 and c.descriptors[SD] == 4.0


def test_repr_shows_the_curve():
    c = reducelib.Curve(np.zeros(17), np.zeros(17), np.zeros(17), title="Water", run=1234)
    assert repr(c) == "<reducelib.Curve 'Water' run 1234 ext 1, 17 points, SANS>"


def test_points_are_not_copied_on_read(tmp_path):
    c = reducelib.read_curve(reducelib.write_curve(
        reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.2]), tmp_path))
    for a in (c.q, c.i, c.di):
        assert not a.flags.owndata
        assert type(a.base).__name__ == "PyCapsule"


def test_texts_that_are_not_utf8_come_back_unchanged(tmp_path):
    path = reducelib.write_curve(reducelib.Curve([0.1], [1.0], [0.1], title="Water 6 A"), tmp_path)
    with open(path, "rb") as f:
        content = f.read().replace(b"Water 6 A", b"Water 6 \xc5", 1)  # Latin-1
    with open(path, "wb") as f:
        f.write(content)
    c = reducelib.read_curve(path)
    assert c.title == "Water 6 \udcc5"
    assert "Water 6" in repr(c)
    (tmp_path / "again").mkdir()
    with open(reducelib.write_curve(c, tmp_path / "again"), "rb") as f:
        assert f.read().split(b"\n")[0] == content.split(b"\n")[0]
    c.title = "Wasser 6 Å"  # UTF-8 in the file
    back = reducelib.read_curve(reducelib.write_curve(c, tmp_path / "again"))
    assert back.title == "Wasser 6 Å"
    with pytest.raises(TypeError, match="title must be str"):
        c.title = 5
