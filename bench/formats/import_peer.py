"""NXcanSAS import against h5py reading the same datasets of the same files,
interleaved in one run.

usage: REDUCELIB_WORKER=build/lib/formats/worker/reducelib-worker \\
       PYTHONPATH=build/python /usr/bin/python3 bench/formats/import_peer.py [FILES] [ROUNDS]

FILES curves of 180 points (1000) are exported once; then, ROUNDS times (5),
h5py reads every dataset the importer reads (the data, title, run, the
process terms and notes), and reducelib.convert(..., to="curve") imports each
file (read by the worker, and a suite curve written). Prints the medians in
ms per file and their ratio.
"""
import glob
import os
import shutil
import statistics
import sys
import tempfile
import time

import h5py
import numpy as np

import reducelib

files_n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
top = tempfile.mkdtemp(prefix="rl-import-bench-")
src = os.path.join(top, "src")
os.makedirs(src)
q = np.linspace(0.003, 0.3, 180)
files = []
for k in range(files_n):
    c = reducelib.Curve(q, 1 / q + k, 0.1 / q, title="curve %d" % k, run=k + 1)
    c.descriptors["SD m Sample-detector distance"] = 4.0
    files += reducelib.convert(reducelib.write_curve(c, src), to="nxcansas")


def peer():
    for p in files:
        with h5py.File(p, "r") as f:
            e = f["sasentry01"]
            d = e["sasdata01"]
            for n in ("Q", "I", "Idev", "Qdev"):
                if n in d:
                    d[n][()]
            e["title"][()]
            e["run"][()]
            for g in ("sasprocess01", "sasnote"):
                for v in e[g].values():
                    v[()]


def ours(out):
    for p in files:
        reducelib.convert(p, to="curve", output=out)


peer_t, our_t = [], []
for r in range(rounds):
    t = time.perf_counter()
    peer()
    peer_t.append(time.perf_counter() - t)
    out = os.path.join(top, "out%d" % r)
    os.makedirs(out)
    t = time.perf_counter()
    ours(out)
    our_t.append(time.perf_counter() - t)
    shutil.rmtree(out)
a, b = statistics.median(peer_t) / files_n * 1e3, statistics.median(our_t) / files_n * 1e3
print("h5py %.3f ms/file, reducelib import %.3f ms/file, import / h5py %.2f "
      "(%d files, median of %d, load %.2f)" % (a, b, b / a, files_n, rounds, os.getloadavg()[0]))
shutil.rmtree(top)
