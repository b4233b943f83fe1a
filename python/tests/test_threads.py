"""Threads reading different files at once get what one thread reads alone,
and the GIL is released while a file is read."""

import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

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


GIL_SCRIPT = r"""
import os, sys, threading, time
import reducelib
src, fifo = sys.argv[1], sys.argv[2]
content = open(src, "rb").read()
os.mkfifo(fifo)
result = {}
def reader():
    try:
        result["title"] = reducelib.read_curve(fifo).title
    except Exception as e:
        result["title"] = "error: %s" % e
threading.Thread(target=reader, daemon=True).start()
# The reader waits in the open of the FIFO until a writer comes; this thread
# can only come when the reader has let the GIL go.
deadline = time.monotonic() + 30
while True:
    try:
        fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        break
    except OSError:
        if time.monotonic() > deadline:
            sys.exit("the reader never opened the FIFO")
        time.sleep(0.01)
os.set_blocking(fd, True)
os.write(fd, content)
os.close(fd)
while "title" not in result and time.monotonic() < deadline:
    time.sleep(0.01)
print(result.get("title", "no result"))
"""


def test_gil_is_released_while_reading(tmp_path):
    c = reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.2], title="through a pipe", run=3)
    (tmp_path / "src").mkdir()
    src = reducelib.write_curve(c, tmp_path / "src")
    try:
        r = subprocess.run([sys.executable, "-c", GIL_SCRIPT, src, str(tmp_path / "g000003.001")],
                           capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        pytest.fail("the reader kept the GIL while waiting for its file")
    assert r.returncode == 0, r.stderr
    assert r.stdout == "through a pipe\n"
