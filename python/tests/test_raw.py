"""Raw runs: the blocks of a patterned run, counts shaped as the detector."""

import subprocess

import numpy as np
import pytest

import reducelib
from conftest import MKRAW


def mkraw(tmp_path, run, *args):
    subprocess.run([MKRAW, str(tmp_path) + "/", str(run), *args], check=True)
    return tmp_path / ("%06d" % run)


# The fixture writer's patterns (fixtures/raw/rawwrite.cpp).
def medpar(key, i):
    return (key % 1000) * 1000 + i


def text(key, n):
    return "".join(chr(32 + (i * 7 + key) % 95) for i in range(1, n + 1))


def rpar(block, i):
    v = np.float32(block * 100) + np.float32(i) * np.float32(0.25)
    return -v if i % 2 else v


def ipar(key, i):
    return key % 1000 - 3 * i


def count(key, i):
    return (i * 37 + key) % 100000


@pytest.mark.parametrize("spectra,size,shape", [
    ("1", "16384", (128, 128)),
    ("1", "102400", (320, 320)),
    ("1", "4096", (64, 64)),
    ("1", "1024", (16, 64)),
    ("4", "4096", (16384,)),
    ("3", "100", (300,)),
])
def test_raw_run(tmp_path, spectra, size, shape):
    key = 4321
    path = mkraw(tmp_path, key, "--spectra", spectra, "--counts", size, "--text", "100",
                 "--npar", "80", "--nipar", "25", "--id10", "sample A", "--id20", "run of A")
    r = reducelib.read_raw(path)
    assert (r.run, r.instrument, r.id10, r.id20) == (key, "QX1", "sample A", "run of A")
    assert r.counts.dtype == np.int32 and r.counts.shape == shape
    n = int(spectra) * int(size)
    np.testing.assert_array_equal(r.counts.ravel(), [count(key, i) for i in range(1, n + 1)])
    np.testing.assert_array_equal(r.spectrum_sizes, [int(size)] * int(spectra))
    np.testing.assert_array_equal(r.medpar, [medpar(key, i) for i in range(1, 157)])
    assert r.medpar.dtype == np.int32 and r.ipar.dtype == np.int32
    np.testing.assert_array_equal(r.ipar, [ipar(key, i) for i in range(1, 26)])
    for b, block in enumerate((r.rpar1, r.rpar2, r.rpar3), start=1):
        assert block.dtype == np.float32
        np.testing.assert_array_equal(block, [rpar(b, i) for i in range(1, 81)])
    assert r.text == text(key, 100)
    # The title detmap gives the map of this run.
    t = text(key, 100)
    assert r.title == (t[60:80] + t[0:30]).rstrip()
    assert repr(r).startswith("<reducelib.RawRun run 4321 'QX1'")


def test_raw_cells_are_not_copied(tmp_path):
    r = reducelib.read_raw(mkraw(tmp_path, 5, "--counts", "16384"))
    assert not r.counts.flags.owndata and type(r.counts.base).__name__ == "PyCapsule"
