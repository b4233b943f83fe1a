"""reducelib.convert from many Python threads at once: every format both
ways, each thread's own values back, nothing left half-written."""

import os
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import reducelib

pytestmark = pytest.mark.skipif(os.environ.get("RL_PYTHON_CONVERT") != "ON",
                                reason="the library has no converter in this build")

FORMATS = ("nxcansas", "cansas", "orso", "columns")


def round_trips(args):
    k, top = args
    d = top / str(k)
    d.mkdir()
    q = np.linspace(0.005, 0.25, 30 + k)
    src = reducelib.write_curve(
        reducelib.Curve(q, 100.0 * k + q, q / 10, title="thread %d" % k, run=500 + k,
                        reflectometry=k % 2 == 1), d)
    want = reducelib.read_curve(src)
    for rnd in range(3):
        for to in FORMATS:
            if to == "orso" and not want.reflectometry:
                continue
            out = d / ("%s-%d" % (to, rnd))
            out.mkdir()
            exported = reducelib.convert(src, to=to, output=out)
            back = reducelib.convert(exported[0], to="curve", output=out, run=want.run)
            got = reducelib.read_curve(back[0])
            np.testing.assert_array_equal(got.q, want.q)
            np.testing.assert_array_equal(got.i, want.i)
            np.testing.assert_array_equal(got.di, want.di)
    return k


def test_eight_threads_every_format_both_ways(tmp_path):
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert sorted(pool.map(round_trips, [(k, tmp_path) for k in range(8)])) == list(range(8))
    left = [p for p in tmp_path.rglob("*") if ".tmp" in p.name]
    assert left == []
