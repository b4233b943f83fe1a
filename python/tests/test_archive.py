"""python3 -m reducelib.archive: a tree of suite files converted on Dask, the
manifest, a run started again, a worker killed and Ctrl-C in the middle."""

import collections
import fcntl
import hashlib
import json
import os
import re
import resource
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import reducelib
from conftest import MKRAW

pytestmark = pytest.mark.skipif(os.environ.get("RL_PYTHON_CONVERT") != "ON",
                                reason="the library has no converter in this build")
distributed = pytest.importorskip("distributed")
h5py = pytest.importorskip("h5py")
psutil = pytest.importorskip("psutil")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GEOMETRY = {"X0 cms Beam centre": 3.0, "Y0 cms Beam centre": 3.5,
            "SD m Sample-detector distance": 5.0, "Angstroms incident wavelength": 6.0,
            "mm detector x pixel size": 7.5, "mm detector y pixel size": 7.5}
TEMPORARY = re.compile(r"\.tmp\d+-\d+$")
SUFFIX = {"nxcansas": ".h5", "cansas": ".xml", "orso": ".ort", "columns": ".txt"}


def archive(*args):
    return [sys.executable, "-m", "reducelib.archive", *map(str, args)]


def run(*args, cwd=None):
    return subprocess.run(archive(*args), capture_output=True, text=True, cwd=cwd,
                          stdin=subprocess.DEVNULL, timeout=600)


def curve(folder, run_no, n=40):
    q = np.linspace(0.01, 0.3, n)
    os.makedirs(folder, exist_ok=True)
    return reducelib.write_curve(
        reducelib.Curve(q, run_no / q, 0.1 / q, title="curve %d" % run_no, run=run_no), folder)


def map_file(folder, run_no, n=16, geometry=True):
    data = np.arange(n * (n + 2), dtype=np.float32).reshape(n, n + 2) + run_no
    os.makedirs(folder, exist_ok=True)
    return reducelib.write_map(
        reducelib.Map(data, np.sqrt(data), title="map %d" % run_no, run=run_no,
                      descriptors=GEOMETRY if geometry else None), folder)


def tree(src, curves, maps=0, dirs=4):
    """Curves and maps spread over dirs folders; their relative names."""
    names = [curve(os.path.join(src, "y%d" % (k % dirs)), k + 1) for k in range(curves)]
    names += [map_file(os.path.join(src, "m%d" % (k % dirs)), k + 1) for k in range(maps)]
    return sorted(os.path.relpath(p, src) for p in names)


def records(dest):
    with open(os.path.join(dest, "manifest.jsonl")) as f:
        return [json.loads(line) for line in f]


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def intensity(h5):
    """I of the one SASdata of an NXcanSAS file."""
    def sas(group, cls):
        return next(g for g in group.values()
                    if g.attrs.get("canSAS_class") in (cls, cls.encode()))
    with h5py.File(h5, "r") as f:
        return np.asarray(sas(sas(f, "SASentry"), "SASdata")["I"], dtype=np.float32)


def assert_outputs(src, dest, recs, to="nxcansas", unlisted=False):
    """Every converted output is complete and the manifest's; DEST holds
    nothing else, never a temporary of a killed worker (unlisted: outputs
    finished when the run was stopped may be there without their line)."""
    outputs = set()
    for r in (r for r in recs if r["status"] == "converted"):
        out = os.path.join(dest, r["output"])
        assert r["output"] == r["input"] + SUFFIX[to]
        assert (os.path.getsize(out), sha(out)) == (r["bytes"], r["sha256"]), r
        source = os.path.join(src, r["input"])
        if to == "nxcansas":
            got = intensity(out)
            want = (reducelib.read_map(source).data if r["kind"] == "map"
                    else reducelib.read_curve(source).i)
            np.testing.assert_array_equal(got, want)
        outputs.add(os.path.normpath(out))
    held = {os.path.normpath(os.path.join(top, f)) for top, _, files in os.walk(dest)
            for f in files} - {os.path.join(dest, "manifest.jsonl")}
    assert outputs <= held
    extra = held - outputs
    assert not extra or unlisted, extra
    assert not [p for p in extra if TEMPORARY.search(p)], extra


def test_tree_of_every_kind_and_a_second_run(tmp_path):
    src, dest = tmp_path / "src", tmp_path / "src" / "exported"   # DEST inside SRC: not walked
    want = {}
    for rel in tree(src, 6, 2, dirs=2):
        want[rel] = ("curve" if rel.startswith("y") else "map", "converted")
    want[os.path.relpath(curve(src / "2019 Proben-\u00e4", 7), src)] = ("curve", "converted")
    latin = os.fsdecode(b"caf\xe9")
    want[os.path.relpath(curve(os.path.join(str(src), latin), 8), src)] = ("curve", "converted")
    want[os.path.relpath(map_file(src / "bad", 9, geometry=False), src)] = ("map", "failed")
    bad = curve(src / "bad", 10)
    with open(bad, "r+b") as f:  # the first data record spoilt
        lines = f.read().split(b"\n")
        lines[-3] = b"x" * len(lines[-3])
        f.seek(0)
        f.write(b"\n".join(lines))
    want["bad/" + os.path.basename(bad)] = ("curve", "failed")
    (src / "raw").mkdir()
    subprocess.run([MKRAW, str(src / "raw") + "/", "4321"], check=True)
    want["raw/004321"] = ("raw", "skipped")
    (src / "README").write_text("runs of 2019\n")
    want["README"] = ("other", "skipped")
    os.mkfifo(src / "pipe")
    want["pipe"] = ("other", "skipped")
    os.symlink("nowhere", src / "gone")
    want["gone"] = ("unknown", "failed")
    # A writer's temporary left by a worker killed before: never taken as done.
    first = next(k for k, v in want.items() if v == ("curve", "converted"))
    os.makedirs(os.path.dirname(dest / first), exist_ok=True)
    (dest / (first + ".h5.tmp4242-0")).write_bytes(b"\x89HDF\r\n\x1a\n cut short")
    # An output finished by a run stopped before it wrote its line: kept, done.
    second = [k for k, v in want.items() if v == ("curve", "converted")][1]
    os.makedirs(os.path.dirname(dest / second), exist_ok=True)
    reducelib.convert(src / second, output=dest / (second + ".h5"))
    there = os.stat(dest / (second + ".h5"))

    r = run(src, dest, "--to", "nxcansas", "--workers", "2")
    assert r.returncode == 1, r.stderr
    assert "\r" not in r.stderr  # no progress bar but on a terminal
    recs = records(dest)
    assert {x["input"]: (x["kind"], x["status"]) for x in recs} == want
    assert len(recs) == len(want)
    assert_outputs(src, dest, recs)
    assert [x["message"] for x in recs if x["input"] == second] == ["there already"]
    now = os.stat(dest / (second + ".h5"))
    assert (now.st_ino, now.st_mtime_ns) == (there.st_ino, there.st_mtime_ns)
    for x in recs:
        if x["status"] == "converted":
            continue
        assert x["output"] is None and x["bytes"] is None and x["sha256"] is None
        if x["input"] not in ("pipe", "gone"):
            # The converter's own reason, for the same call.
            with pytest.raises(reducelib.FileError) as e:
                reducelib.convert(src / x["input"], to="nxcansas",
                                  output=dest / (x["input"] + ".h5"))
            assert x["message"] == str(e.value)
    failed = sorted(k for k, v in want.items() if v[1] == "failed")
    for k in failed:
        assert os.path.basename(k) in r.stderr
    kinds = collections.Counter(v[1] for v in want.values())
    assert "%d converted, %d skipped, %d failed, 0 done by an earlier run" % (
        kinds["converted"], kinds["skipped"], kinds["failed"]) in r.stdout

    # Again: only the failed files are tried again; nothing written is touched.
    kept = {x["output"]: os.stat(dest / x["output"]) for x in recs if x["output"]}
    r = run(src, dest, "--to", "nxcansas", "--workers", "1")
    assert r.returncode == 1, r.stderr
    again = records(dest)[len(recs):]
    assert sorted(x["input"] for x in again) == failed
    assert all(x["status"] == "failed" for x in again)
    for out, st in kept.items():
        now = os.stat(dest / out)
        assert (now.st_ino, now.st_mtime_ns) == (st.st_ino, st.st_mtime_ns)
    assert "0 converted, 0 skipped, %d failed, %d done by an earlier run" % (
        len(failed), len(want) - len(failed)) in r.stdout


@pytest.mark.parametrize("to,suffix", [("cansas", ".xml"), ("orso", ".ort"), ("columns", ".txt")])
def test_maps_go_only_to_nxcansas(tmp_path, to, suffix):
    src, dest = tmp_path / "src", tmp_path / "dest"
    c, m = curve(src, 11), map_file(src, 12)
    r = run(src, dest, "--to", to, "--workers", "1")
    assert r.returncode == 0, r.stderr
    by = {x["input"]: x for x in records(dest)}
    with pytest.raises(reducelib.FileError) as e:
        reducelib.convert(m, to=to, output=dest / (os.path.basename(m) + suffix))
    assert (by[os.path.basename(m)]["status"], by[os.path.basename(m)]["message"]) == \
        ("skipped", str(e.value))
    (tmp_path / "alone").mkdir()
    alone = reducelib.convert(c, to=to, output=tmp_path / "alone")[0]
    out = dest / (os.path.basename(c) + suffix)
    assert by[os.path.basename(c)]["output"] == os.path.basename(c) + suffix
    assert out.read_bytes() == open(alone, "rb").read()
    assert sorted(os.listdir(dest)) == sorted(["manifest.jsonl", out.name])


def test_progress_bar_on_a_terminal(tmp_path):
    names = tree(tmp_path / "src", 12)
    master, slave = os.openpty()
    p = subprocess.Popen(archive(tmp_path / "src", tmp_path / "dest", "--to", "columns",
                                 "--workers", "1"),
                         stdout=subprocess.PIPE, stderr=slave, stdin=subprocess.DEVNULL)
    os.close(slave)
    shown = b""
    while True:
        try:
            block = os.read(master, 4096)
        except OSError:  # the terminal's other side closed
            break
        if not block:
            break
        shown += block
    os.close(master)
    out, _ = p.communicate(timeout=300)
    assert p.returncode == 0
    assert re.search(rb"\r\[#+\] %d/%d files, \d+/s" % (len(names), len(names)), shown), shown
    assert b"12 converted, 0 skipped, 0 failed" in out


def test_a_write_cut_short_leaves_no_output(tmp_path):
    """What exactly-once rests on: a conversion killed while it writes (here
    by the file size limit, at 256 KiB of a 1.4 MB output) never leaves the
    output's name, at most a temporary of the writer (which the run removes)."""
    big = map_file(tmp_path, 13, n=300)
    (tmp_path / "out").mkdir()
    code = ("import signal, sys, reducelib; signal.signal(signal.SIGXFSZ, signal.SIG_DFL); "
            "reducelib.convert(sys.argv[1], output=sys.argv[2])")
    limit = 256 << 10
    r = subprocess.run([sys.executable, "-c", code, big, tmp_path / "out"], timeout=120,
                       preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
    assert r.returncode == -signal.SIGXFSZ
    names = os.listdir(tmp_path / "out")
    assert [n for n in names if not TEMPORARY.search(n)] == [], names


def session_left(sid):
    """Processes of the session that are still there after a while."""
    for _ in range(300):
        left = []
        for p in psutil.process_iter():
            try:
                if os.getsid(p.pid) == sid and p.status() != psutil.STATUS_ZOMBIE:
                    left.append(p.pid)
            except (OSError, psutil.Error):
                pass
        if not left:
            return []
        time.sleep(0.1)
    return left


def wait_for_lines(dest, n, p):
    path = os.path.join(dest, "manifest.jsonl")
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline and p.poll() is None:
        try:
            with open(path) as f:
                if sum(1 for _ in f) >= n:
                    return
        except OSError:
            pass
        time.sleep(0.005)
    pytest.fail("the run ended or hung before %d files were done: %r" % (n, p.poll()))


def assert_exactly_once(src, dest, names, to):
    recs = records(dest)
    count = collections.Counter(x["input"] for x in recs)
    assert sorted(count) == names and set(count.values()) == {1}
    assert {x["status"] for x in recs} == {"converted"}
    assert_outputs(src, dest, recs, to)
    return recs


def test_worker_killed_in_the_middle_loses_nothing(tmp_path):
    src, dest = tmp_path / "src", tmp_path / "dest"
    names = tree(src, 560, 40)
    p = subprocess.Popen(archive(src, dest, "--to", "nxcansas", "--workers", "2", "--batch", "1"),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        wait_for_lines(dest, 20, p)
        workers = [c for c in psutil.Process(p.pid).children(recursive=True)
                   if "spawn_main" in " ".join(c.cmdline())]
        assert len(workers) == 2
        # Held still, so that the kill falls with work left to do.
        for w in workers:
            w.suspend()
        done = len(records(dest))
        workers[0].kill()
        workers[1].resume()
        out, err = p.communicate(timeout=600)
    finally:
        if p.poll() is None:
            os.killpg(p.pid, signal.SIGKILL)
    assert done < len(names) // 2, done
    assert p.returncode == 0, err
    assert not workers[0].is_running()
    assert_exactly_once(src, dest, names, "nxcansas")
    assert "%d converted, 0 skipped, 0 failed" % len(names) in out


def test_ctrl_c_and_again(tmp_path):
    src, dest = tmp_path / "src", tmp_path / "dest"
    names = tree(src, 800)
    cmd = archive(src, dest, "--to", "columns", "--workers", "1", "--batch", "1")
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        wait_for_lines(dest, 20, p)
        os.killpg(p.pid, signal.SIGINT)   # as Ctrl-C does: the whole process group
        out, err = p.communicate(timeout=300)
    finally:
        if p.poll() is None:
            os.killpg(p.pid, signal.SIGKILL)
    assert p.returncode == 130, err
    assert "the same command goes on from here" in err
    assert session_left(p.pid) == []
    first = records(dest)
    assert 20 <= len(first) < len(names)
    assert_outputs(src, dest, first, "columns", unlisted=True)
    with open(dest / "manifest.jsonl", "a") as f:
        f.write('{"input": "y0/g0')   # a line cut short by a run killed outright
    r = subprocess.run(cmd, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=600)
    assert r.returncode == 0, r.stderr
    with open(dest / "manifest.jsonl") as f:
        lines = f.read().split("\n")
    assert lines[len(first)] == '{"input": "y0/g0' and lines[-1] == ""
    del lines[len(first)]
    with open(dest / "manifest.jsonl", "w") as f:
        f.write("\n".join(lines))
    assert_exactly_once(src, dest, names, "columns")
    assert "%d done by an earlier run" % len(first) in r.stdout
    for x in records(dest)[::97]:
        (tmp_path / "alone").mkdir(exist_ok=True)
        alone = reducelib.convert(src / x["input"], to="columns", output=tmp_path / "alone")[0]
        assert (dest / x["output"]).read_bytes() == open(alone, "rb").read()


def documented_cluster():
    """The sh block of the Python page that runs the archive on a cluster."""
    with open(os.path.join(ROOT, "docs", "reference", "python.md")) as f:
        blocks = re.findall(r"^```sh\n(.*?)^```", f.read(), re.M | re.S)
    return next(b for b in blocks if "--scheduler-file" in b)


@pytest.mark.parametrize("how", ["documented", "address"])
def test_existing_scheduler(tmp_path, how):
    names = tree(tmp_path / "runs", 30, 4)
    if how == "documented":
        r = subprocess.run(["bash", "-c", documented_cluster()], cwd=tmp_path, capture_output=True,
                           text=True, stdin=subprocess.DEVNULL, timeout=600)
    else:
        flags = ["--scheduler-file", "s.json", "--no-dashboard"]
        procs = [subprocess.Popen(["dask-scheduler", "--port", "0"] + flags, cwd=tmp_path,
                                  stderr=subprocess.DEVNULL),
                 subprocess.Popen(["dask-worker", "--nworkers", "2", "--nthreads", "2"] + flags,
                                  cwd=tmp_path, stderr=subprocess.DEVNULL)]
        try:
            deadline = time.monotonic() + 120
            while not (tmp_path / "s.json").exists() and time.monotonic() < deadline:
                time.sleep(0.05)
            time.sleep(0.2)  # the file is written whole, then read
            address = json.loads((tmp_path / "s.json").read_text())["address"]
            r = run("runs", "exported", "--to", "nxcansas", "--scheduler", address, cwd=tmp_path)
        finally:
            for p in procs[::-1]:
                p.terminate()
                p.wait(timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    assert_exactly_once(tmp_path / "runs", tmp_path / "exported", names, "nxcansas")


@pytest.mark.parametrize("args,says", [
    (["missing", "dest", "--to", "nxcansas"], "missing is not a directory"),
    (["src", "src", "--to", "nxcansas"], "src holds src"),
    (["src/y0", "src", "--to", "nxcansas"], "src holds src/y0"),
    (["src", "dest", "--to", "hdf"], "invalid choice"),
    (["src", "dest", "--to", "cansas", "--workers", "0"], "take a number from 1"),
    (["src", "dest", "--to", "cansas", "--workers", "2", "--scheduler", "tcp://h:1"],
     "one of --workers"),
    (["src", "locked", "--to", "cansas"], "in use by another run"),
])
def test_refused_runs(tmp_path, args, says):
    tree(tmp_path / "src", 1)
    (tmp_path / "locked").mkdir()
    with open(tmp_path / "locked" / "manifest.jsonl", "w") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        r = run(*args, cwd=tmp_path)
    assert r.returncode == 2 and says in r.stderr, r.stderr
    assert not (tmp_path / "dest").exists() or not os.listdir(tmp_path / "dest")
