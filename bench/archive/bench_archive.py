"""python3 -m reducelib.archive on a local cluster of 1, 2, 4 and 8 workers,
in one run: files per second and the ratios to one worker.

    /usr/bin/python3 bench/archive/bench_archive.py [BUILD] [ROUNDS]   (build, 3)

The tree: 2,000 curves of 150 points and 200 maps of 128 x 128 cells with
errors, in 20 folders, converted to NXcanSAS. Each round runs every worker
count once, in a new order each round, into a new DEST; the medians are
kept. The whole command is timed (the cluster's start included, as a user
sees it) and, apart, the same command on a tree of one file (the start
alone), so that the conversion's own rate shows too.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
sys.path.insert(0, os.path.join(build, "python"))

import numpy as np  # noqa: E402

import reducelib  # noqa: E402

WORKERS = [1, 2, 4, 8]
GEOMETRY = {"X0 cms Beam centre": 48.0, "Y0 cms Beam centre": 48.0,
            "SD m Sample-detector distance": 5.0, "Angstroms incident wavelength": 6.0,
            "mm detector x pixel size": 7.5, "mm detector y pixel size": 7.5}


def make_tree(src, curves, maps):
    rng = np.random.default_rng(7)
    q = np.linspace(0.005, 0.35, 150)
    for k in range(curves):
        folder = os.path.join(src, "c%02d" % (k % 10))
        os.makedirs(folder, exist_ok=True)
        i = 100.0 / (1.0 + (q * (k % 50 + 10)) ** 2) + rng.normal(0.0, 0.1, q.size)
        reducelib.write_curve(reducelib.Curve(q, i, np.sqrt(np.abs(i)) / 10, title="c %d" % k,
                                              run=k + 1), folder)
    for k in range(maps):
        folder = os.path.join(src, "m%02d" % (k % 10))
        os.makedirs(folder, exist_ok=True)
        data = rng.poisson(50.0, (128, 128)).astype(np.float32)
        reducelib.write_map(reducelib.Map(data, np.sqrt(data), title="m %d" % k, run=k + 1,
                                          descriptors=GEOMETRY), folder)
    return curves + maps


def timed(src, dest, workers):
    env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
    t = time.perf_counter()
    r = subprocess.run([sys.executable, "-m", "reducelib.archive", src, dest, "--to", "nxcansas",
                        "--workers", str(workers)], env=env, capture_output=True, text=True,
                       stdin=subprocess.DEVNULL)
    t = time.perf_counter() - t
    if r.returncode != 0:
        sys.exit("archive failed (%d): %s" % (r.returncode, r.stderr))
    shutil.rmtree(dest)
    return t


def main():
    cores = len(os.sched_getaffinity(0))
    print("machine: %d cores (%d usable by this process), load average %.1f %.1f %.1f"
          % ((os.cpu_count() or 0, cores) + os.getloadavg()))
    with tempfile.TemporaryDirectory() as tmp:
        src, one = os.path.join(tmp, "src"), os.path.join(tmp, "one")
        n = make_tree(src, 2000, 200)
        make_tree(one, 1, 0)
        full = {w: [] for w in WORKERS}
        start = {w: [] for w in WORKERS}
        for k in range(rounds):
            order = WORKERS[k % len(WORKERS):] + WORKERS[:k % len(WORKERS)]
            for w in order:
                full[w].append(timed(src, os.path.join(tmp, "dest"), w))
                start[w].append(timed(one, os.path.join(tmp, "dest"), w))
    print("%d files (2000 curves, 200 maps of 128 x 128) to NXcanSAS, medians of %d rounds"
          % (n, rounds))
    print("%8s %10s %10s %12s %8s %14s %8s" % ("workers", "command s", "start s", "files/s",
                                              "ratio", "files/s (conv)", "ratio"))
    base = base_conv = None
    for w in WORKERS:
        t, s = statistics.median(full[w]), statistics.median(start[w])
        rate, conv = n / t, n / max(t - s, 1e-9)
        base, base_conv = base or rate, base_conv or conv
        print("%8d %10.2f %10.2f %12.0f %8.2f %14.0f %8.2f"
              % (w, t, s, rate, rate / base, conv, conv / base_conv))


if __name__ == "__main__":
    main()
