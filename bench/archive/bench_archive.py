"""python3 -m reducelib.archive on a local cluster of 1, 2, 4 and 8 workers,
in one run: files per second and the ratios to one worker.

    /usr/bin/python3 bench/archive/bench_archive.py [BUILD] [ROUNDS]   (build, 3)

The tree: 2,000 curves of 150 points and 200 maps of 128 x 128 cells with
errors, in 20 folders, converted to NXcanSAS. Each round runs every worker
count once, in a new order each round, into a new DEST; the medians are
kept. Two figures: the whole command (the cluster's start and stop
included, as a user sees it), and the conversion alone: the module's own
task loop on a cluster of as many workers started beforehand, timed from the
first task given to the last record noted.
"""

import argparse
import logging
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
from reducelib import archive  # noqa: E402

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


def command(src, dest, workers):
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


def conversion(src, dest, workers):
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None, silence_logs=logging.CRITICAL) as cluster, \
            Client(cluster) as client:
        client.run(lambda: __import__("reducelib.archive.task"))
        queue = [(rel, path, os.path.join(dest, rel + ".h5"))
                 for rel, path in archive.walk(src, dest, print)]
        noted = []
        t = time.perf_counter()
        archive._convert_on(client, queue, argparse.Namespace(batch=None, to="nxcansas"),
                            lambda rel, dst, r: noted.append(r["status"]))
        t = time.perf_counter() - t
    if noted != ["converted"] * len(queue):
        sys.exit("conversion failed")
    shutil.rmtree(dest)
    return t


def main():
    cores = len(os.sched_getaffinity(0))
    print("machine: %d cores (%d usable by this process), load average %.1f %.1f %.1f"
          % ((os.cpu_count() or 0, cores) + os.getloadavg()))
    with tempfile.TemporaryDirectory() as tmp:
        src, dest = os.path.join(tmp, "src"), os.path.join(tmp, "dest")
        n = make_tree(src, 2000, 200)
        whole = {w: [] for w in WORKERS}
        alone = {w: [] for w in WORKERS}
        for k in range(rounds):
            order = WORKERS[k % len(WORKERS):] + WORKERS[:k % len(WORKERS)]
            for w in order:
                whole[w].append(command(src, dest, w))
                alone[w].append(conversion(src, dest, w))
    print("%d files (2000 curves, 200 maps of 128 x 128) to NXcanSAS, medians of %d rounds; "
          "load average at the end %.1f" % (n, rounds, os.getloadavg()[0]))
    print("%8s %10s %10s %8s %14s %10s %8s" % ("workers", "command s", "files/s", "ratio",
                                              "conversion s", "files/s", "ratio"))
    base = base_alone = None
    for w in WORKERS:
        t, c = statistics.median(whole[w]), statistics.median(alone[w])
        base, base_alone = base or n / t, base_alone or n / c
        print("%8d %10.2f %10.0f %8.2f %14.2f %10.0f %8.2f"
              % (w, t, n / t, n / t / base, c, n / c, n / c / base_alone))


if __name__ == "__main__":
    main()
