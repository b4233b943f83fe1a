"""2-D maps: orientation against known cells, files of a Fortran program read
here and files written here read by it, bytes equal to what detmap writes,
round trips, one copy of the cells."""

import os

import numpy as np
import pytest

import reducelib
from conftest import assert_same_bytes, fortran, parse_read, write_request


def cells(rng, n):
    v = (rng.lognormal(2.0, 4.0, n) * rng.choice([1, 1, -1], n)).astype(np.float32)
    v[::13] = 0.0
    return v


def test_orientation_of_a_fortran_map(tmp_path):
    nx, ny = 5, 3
    # Cell (x, y), from 1, is element x + (y - 1) * nx of the Fortran array.
    flat = [100.0 * x + y for y in range(1, ny + 1) for x in range(1, nx + 1)]
    out = fortran(tmp_path, write_request("write-map", "known cells", "TEST", "QX1", "",
                                          20, 1, nx, ny, [], [], [0.0] * 32, flat,
                                          errors=[v / 2 for v in flat]))
    assert out.split() == ["0", "1"]
    m = reducelib.read_map(tmp_path / "t000020.001")
    assert m.data.shape == m.shape == (ny, nx) and (m.nx, m.ny) == (nx, ny)
    assert m.data.dtype == np.float32 and m.errors.dtype == np.float32
    for x in range(1, nx + 1):
        for y in range(1, ny + 1):
            assert m.data[y - 1, x - 1] == 100 * x + y
            assert m.errors[y - 1, x - 1] == (100 * x + y) / 2
    assert m.mask is None


def test_orientation_of_a_python_map(tmp_path):
    nx, ny = 4, 6
    data = np.fromfunction(lambda y, x: 1000 * (x + 1) + (y + 1), (ny, nx))
    reducelib.write_map(reducelib.Map(data, run=21), tmp_path)
    got = parse_read(fortran(tmp_path, ["read-map", "21 1"]))
    assert got["ierr"] == 0
    assert got["isize"][3:] == [nx, ny, 0]
    for k, v in enumerate(got["d"]):
        x, y = k % nx + 1, k // nx + 1
        assert v == 1000 * x + y


def test_python_file_is_the_detmap_file(tmp_path, rng):
    nx, ny = 7, 5
    data, err = cells(rng, nx * ny), np.abs(cells(rng, nx * ny))
    par = rng.uniform(-900.0, 900.0, 32).astype(np.float32)
    par[0], par[1], par[8], par[9] = 123456.0, -200000.0, -5.0, 2.5e7
    text = ["map extra line", "y" * 80]
    xpar = [1.0, -2.5e-9, 7.0e12, 0.3, 5.0, 6.0, -7.75]
    fdir, pdir = tmp_path / "fortran", tmp_path / "python"
    fdir.mkdir()
    pdir.mkdir()
    out = fortran(fdir, write_request("write-map", "Map from both", "TEST", "SA2X",
                                      "masks/abcdefghijklmnopqrstuvwxyz", 1234, 5, nx, ny, text,
                                      xpar, par, data, errors=err))
    assert out.split() == ["0", "5"]
    m = reducelib.Map(data.reshape(ny, nx), err.reshape(ny, nx), title="Map from both",
                      run=1234, instrument="SA2", extra_lines=text, extra_params=xpar,
                      program="TEST", mask_text="MASK: masks/abcdefghijklmnopqr")
    for k, key in enumerate(list(m.descriptors)):
        m.descriptors[key] = float(par[k])
    path = reducelib.write_map(m, pdir, ext=5)
    assert path == os.path.join(str(pdir), "t001234.005")
    assert_same_bytes(fdir / "t001234.005", path)


def test_fortran_map_read_here_as_detmap_reads_it(tmp_path, rng):
    nx, ny = 16, 9
    data, err = cells(rng, nx * ny), np.abs(cells(rng, nx * ny))
    par = rng.uniform(-900.0, 900.0, 32).astype(np.float32)
    fortran(tmp_path, write_request("write-map", "read both ways", "FTN2", "D11", "", 5, 2, nx,
                                    ny, ["t1"], [3.5], par, data, errors=err))
    want = parse_read(fortran(tmp_path, ["read-map", "5 2"]))
    assert want["ierr"] == 0
    m = reducelib.read_map(tmp_path / "t000005.002")
    np.testing.assert_array_equal(m.data.ravel(), np.array(want["d"], dtype=np.float32))
    np.testing.assert_array_equal(m.errors.ravel(), np.array(want["e"], dtype=np.float32))
    np.testing.assert_allclose(m.data.ravel(), data, rtol=5e-4)
    assert (m.title, m.run, m.ext, m.instrument, m.program) == (
        "read both ways", 5, 2, "D11", "FTN2")
    assert m.extra_lines == ["t1"] and m.extra_params == [3.5]
    assert list(m.descriptors)[:24] == [n for n, _ in want["par"]][:24]
    assert [np.float32(v) for v in m.descriptors.values()] == [v for _, v in want["par"]]


def test_map_without_errors(tmp_path):
    m = reducelib.Map(np.ones((2, 3)), title="no errors", run=3)
    assert m.errors is None
    back = reducelib.read_map(reducelib.write_map(m, tmp_path))
    assert back.errors is None
    np.testing.assert_array_equal(back.data, np.ones((2, 3), dtype=np.float32))
    got = parse_read(fortran(tmp_path, ["read-map", "3 1"]))
    assert got["isize"][3:] == [3, 2, 0] and got["e"] == []


def test_round_trip(tmp_path, rng):
    data = cells(rng, 320 * 320).reshape(320, 320)
    m = reducelib.Map(data, np.abs(data) ** 0.5, title="320 x 320", run=77,
                      descriptors={"SD m Sample-detector distance": 4.0, "my own": 1.5},
                      extra_lines=["one"], extra_params=[2.0], mask_text="MASK: m.msk")
    keys = list(m.descriptors)
    assert keys[4] == "SD m Sample-detector distance" and keys[32] == "my own"
    first = reducelib.read_map(reducelib.write_map(m, tmp_path, ext=3))
    (tmp_path / "again").mkdir()
    second_path = reducelib.write_map(first, tmp_path / "again", ext=3)
    assert second_path.endswith("t000077.003")
    assert_same_bytes(tmp_path / "t000077.003", second_path)
    second = reducelib.read_map(second_path)
    np.testing.assert_array_equal(first.data, second.data)
    np.testing.assert_array_equal(first.errors, second.errors)
    np.testing.assert_allclose(first.data, data, rtol=5e-4)
    assert list(first.descriptors) == keys
    assert first.descriptors["my own"] == 1.5
    for a in ("title", "run", "extra_lines", "extra_params", "mask_text"):
        assert getattr(first, a) == getattr(second, a) == getattr(m, a), a


def test_cells_are_not_copied_on_read(tmp_path):
    path = reducelib.write_map(reducelib.Map(np.ones((3, 2)), np.ones((3, 2))), tmp_path)
    m = reducelib.read_map(path)
    for a in (m.data, m.errors):
        assert not a.flags.owndata and a.flags.c_contiguous
        assert type(a.base).__name__ == "PyCapsule"
    assert not np.shares_memory(m.data, m.errors)


@pytest.mark.parametrize("data,errors,what", [
    (np.ones(4), None, "data must have 2 dimensions"),
    (np.ones((2, 2)), np.ones((2, 3)), "errors must have the shape of data"),
    (np.ones((2, 2)), np.ones(4), "errors must have 2 dimensions"),
])
def test_map_checks_its_shapes(data, errors, what):
    with pytest.raises(ValueError, match=what):
        reducelib.Map(data, errors)


def test_map_checks_shapes_again_on_write(tmp_path):
    m = reducelib.Map(np.ones((2, 2)), np.ones((2, 2)))
    m.errors = np.ones((3, 3))
    with pytest.raises(ValueError, match="shape of data"):
        reducelib.write_map(m, tmp_path)
    assert os.listdir(tmp_path) == []


def test_repr_shows_the_map():
    m = reducelib.Map(np.zeros((320, 128)), title="Water", run=12, ext=3)
    assert repr(m) == "<reducelib.Map 'Water' run 12 ext 3, nx 128 x ny 320, no errors>"
