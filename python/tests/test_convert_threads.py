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


def test_writer_killed_in_the_middle_leaves_no_temporary(tmp_path):
    # A process exporting in 4 threads is killed at once: the files it had
    # finished are whole, and no temporary name is left in the folder.
    import signal
    import subprocess
    import sys
    import time
    script = """
import sys, threading, numpy as np, reducelib
d = sys.argv[1]
data = np.arange(300 * 300, dtype=np.float32).reshape(300, 300)
m = reducelib.Map(data, data, title="big", run=9)
names = list(m.descriptors)
for k in (2, 3, 5, 6, 18, 19):  # centre, distance, wavelength, pixel sizes
    m.descriptors[names[k - 1]] = 1.0 + k
sources = {"nxcansas": reducelib.write_map(m, d)}
q = np.linspace(0.01, 0.3, 5000)
sources["cansas"] = sources["columns"] = reducelib.write_curve(reducelib.Curve(q, q, q, run=9), d)
def go(t):
    for k in range(10000):
        for to, src in sources.items():
            reducelib.convert(src, to=to, output="%s/%d-%d-%s" % (d, t, k, to))
print("go", flush=True)
ts = [threading.Thread(target=go, args=(t,)) for t in range(4)]
[t.start() for t in ts]
[t.join() for t in ts]
"""
    p = subprocess.Popen([sys.executable, "-c", script, str(tmp_path)], stdout=subprocess.PIPE,
                         text=True)
    assert p.stdout.readline().strip() == "go"
    time.sleep(1.5)
    p.send_signal(signal.SIGKILL)
    p.wait()
    names = [q.name for q in tmp_path.iterdir()]
    assert any(n.endswith("-nxcansas") for n in names), names
    assert [n for n in names if ".tmp" in n] == []


def test_batch_in_workers_gives_what_one_job_gives(tmp_path):
    # convert([...], jobs=4): one entry per file in input order, the same as
    # jobs=1, a refusal as its FileError; imports take extensions in order.
    src = tmp_path / "src"
    src.mkdir()
    q = np.linspace(0.01, 0.3, 25)
    files = [reducelib.write_curve(reducelib.Curve(q, q * k, q, run=77), src) for k in range(1, 13)]
    (src / "text.txt").write_text("not a suite file\n")
    files.insert(5, str(src / "text.txt"))
    got = {}
    for jobs in (1, 4):
        out = tmp_path / ("j%d" % jobs)
        out.mkdir()
        notes = []
        exported = reducelib.convert(files, to="nxcansas", output=out, jobs=jobs, notes=notes)
        assert isinstance(exported[5], reducelib.FileError)
        assert "text.txt" in str(exported[5])
        h5 = [e[0] for e in exported if isinstance(e, list)]
        assert len(h5) == 12
        back = out / "back"
        back.mkdir()
        imported = reducelib.convert(h5, to="curve", output=back, jobs=jobs)
        got[jobs] = ([os.path.basename(e[0]) if isinstance(e, list) else str(e) for e in exported],
                     [os.path.basename(p[0]) for p in imported], notes)
        curves = [f for f in files if not f.endswith(".txt")]
        for k, p in enumerate(imported):
            np.testing.assert_array_equal(reducelib.read_curve(p[0]).i,
                                          reducelib.read_curve(curves[k]).i)
    assert got[1] == got[4]
    assert got[4][1] == ["g000077.%03d" % k for k in range(1, 13)]


def test_relative_names_follow_the_callers_folder(tmp_path, monkeypatch):
    # The workers are kept between calls: a relative name is the caller's,
    # in the folder it is in at each call.
    q = np.linspace(0.01, 0.3, 12)
    for k, sub in enumerate(("a", "b")):
        (tmp_path / sub).mkdir()
        for run in (3, 4):
            reducelib.write_curve(reducelib.Curve(q, q * (k + 1), q, run=run), tmp_path / sub)
    got = []
    for sub in ("a", "b"):
        monkeypatch.chdir(tmp_path / sub)
        h5 = reducelib.convert(["g000003.001", "g000004.001"], to="nxcansas", jobs=2)
        (tmp_path / sub / "back").mkdir()
        back = reducelib.convert([p[0] for p in h5], to="curve", output="back", jobs=2)
        got.append([reducelib.read_curve(b[0]).i[-1] for b in back])
    assert got == [[np.float32(q[-1])] * 2, [np.float32(2 * q[-1])] * 2]
