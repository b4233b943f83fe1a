"""Threads reading different files at once get what one thread reads alone,
and the GIL is released while a file is read."""

import os
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import reducelib


def make_files(tmp_path, rng, n):
    paths = []
    for k in range(n):
        ny, nx = 20 + k, 30 + 2 * k
        data = rng.normal(100.0 * k, 10.0, (ny, nx))
        paths.append(reducelib.write_map(
            reducelib.Map(data, np.sqrt(np.abs(data)), title="map %d" % k, run=k + 1), tmp_path))
        q = np.linspace(0.01, 0.3, 50 + k)
        paths.append(reducelib.write_curve(
            reducelib.Curve(q, q * k, q / 10, title="curve %d" % k, run=k + 1), tmp_path))
    return paths


def read(path):
    name = os.path.basename(path)
    if name.startswith("t"):
        m = reducelib.read_map(path)
        return m.title, m.data.copy(), m.errors.copy()
    c = reducelib.read_curve(path)
    return c.title, c.q.copy(), c.i.copy()


def test_threads_read_different_files_at_once(tmp_path, rng):
    paths = make_files(tmp_path, rng, 12)
    alone = {p: read(p) for p in paths}
    jobs = paths * 8
    rng.shuffle(jobs)
    with ThreadPoolExecutor(max_workers=8) as pool:
        got = list(pool.map(read, jobs))
    for p, g in zip(jobs, got):
        want = alone[p]
        assert g[0] == want[0]
        np.testing.assert_array_equal(g[1], want[1])
        np.testing.assert_array_equal(g[2], want[2])


def test_gil_is_released_while_reading(tmp_path):
    # Another Python thread keeps noting the time; while a large map is read
    # it can run only when the reader has let the GIL go. Holding the GIL, the
    # reader would leave no note in the middle of its call (only at its edges,
    # within a switch interval).
    data = np.arange(1800 * 1800, dtype=np.float32).reshape(1800, 1800)
    path = reducelib.write_map(reducelib.Map(data, data, run=8), tmp_path)
    notes, stop = [], threading.Event()

    def note():
        while not stop.is_set():
            notes.append(time.monotonic())
            time.sleep(0.0005)

    old = sys.getswitchinterval()
    sys.setswitchinterval(0.001)
    t = threading.Thread(target=note)
    t.start()
    try:
        time.sleep(0.05)
        start = time.monotonic()
        m = reducelib.read_map(path)
        end = time.monotonic()
    finally:
        stop.set()
        t.join()
        sys.setswitchinterval(old)
    assert m.data.shape == (1800, 1800)
    d = end - start
    assert d > 0.05, "the read is too short to tell (%.3f s)" % d
    middle = [x for x in notes if start + 0.3 * d < x < start + 0.7 * d]
    assert len(middle) >= 5, "no other thread ran while the map was read"
