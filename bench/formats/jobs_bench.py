"""sasconv -j N against -j 1 on the same batch, interleaved in one run.

usage: PYTHONPATH=build/python /usr/bin/python3 bench/formats/jobs_bench.py BUILD [CURVES MAPS ROUNDS]

Makes CURVES suite curves of 180 points (1000) and MAPS maps of 320 x 320
(100), then ROUNDS times (3), after one untimed round, exports each batch
to NXcanSAS with -j 1, 2, 4 and 8 (into fresh folders, in a turning order)
and prints the median wall time, the speed-up over -j 1 and that speed-up
over N, with the cores this process may use; beside each, N separate
sasconv -j 1 on N parts of the batch at once: the most this machine gives
for the work. Then the same from the Python module in this process, whose
workers are kept from one batch to the next (no start of a process timed).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import reducelib

build = os.path.abspath(sys.argv[1])
n_curves = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
n_maps = int(sys.argv[3]) if len(sys.argv) > 3 else 100
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
sasconv = os.path.join(build, "tools/sasconv/sasconv")
os.environ.setdefault("REDUCELIB_WORKER", os.path.join(build, "lib/formats/worker/reducelib-worker"))
top = tempfile.mkdtemp(prefix="rl-jobs-bench-")
curves, maps = os.path.join(top, "curves"), os.path.join(top, "maps")
os.makedirs(curves)
os.makedirs(maps)
q = np.linspace(0.003, 0.3, 180)
for k in range(n_curves):
    reducelib.write_curve(reducelib.Curve(q, 1 / q + k, 0.1 / q, run=k % 999999 + 1), curves)
rng = np.random.default_rng(1)
for k in range(n_maps):
    data = rng.random((320, 320), dtype=np.float32) * 100
    m = reducelib.Map(data, np.sqrt(data), run=k + 1)
    names = list(m.descriptors)
    for i, v in ((2, 16.0), (3, 16.0), (5, 4.0), (6, 6.0), (18, 5.0), (19, 5.0)):
        m.descriptors[names[i - 1]] = v
    reducelib.write_map(m, maps)
batches = {"curves": sorted(os.path.join(curves, f) for f in os.listdir(curves)),
           "maps": sorted(os.path.join(maps, f) for f in os.listdir(maps))}
jobs = [1, 2, 4, 8]
times = {(b, j): [] for b in batches for j in jobs}
# The machine's own ceiling for this work: N separate `sasconv -j 1` on
# N parts of the batch at once (what no design of -j can beat by much).
apart = {(b, j): [] for b in batches for j in jobs[1:]}
# The same batches from one process that converts batch after batch (the
# Python module, an archive run): its workers are kept, so no run pays
# for their start.
kept = {(b, j): [] for b in batches for j in jobs}


def separate(files, j, out):
    parts = [files[k::j] for k in range(j)]
    t = time.perf_counter()
    procs = [subprocess.Popen([sasconv, "-j", "1", "--to", "nxcansas", "--output", out] + p,
                              stdout=subprocess.DEVNULL) for p in parts]
    if any(p.wait() for p in procs):
        sys.exit("a separate sasconv failed")
    return time.perf_counter() - t



# A first round untimed: the first touch of fresh memory by the machine
# would count against whichever ran first. Then the order of the job
# counts turns from round to round.
for r in range(rounds + 1):
    for b, files in batches.items():
        for j in jobs[r % len(jobs):] + jobs[:r % len(jobs)]:
            out = os.path.join(top, "out")
            os.makedirs(out)
            t = time.perf_counter()
            subprocess.run([sasconv, "-j", str(j), "--to", "nxcansas", "--output", out] + files,
                           check=True, stdout=subprocess.DEVNULL)
            if r > 0:
                times[(b, j)].append(time.perf_counter() - t)
            shutil.rmtree(out)
            if j > 1:
                os.makedirs(out)
                t = separate(files, j, out)
                if r > 0:
                    apart[(b, j)].append(t)
                shutil.rmtree(out)
            os.makedirs(out)
            t = time.perf_counter()
            if any(isinstance(x, Exception) for x in
                   reducelib.convert(files, to="nxcansas", output=out, jobs=j)):
                sys.exit("a conversion of the Python module failed")
            if r > 0:
                kept[(b, j)].append(time.perf_counter() - t)
            shutil.rmtree(out)
print("cores this process may use: %d; load %.2f" % (reducelib.usable_cores() if hasattr(
    reducelib, "usable_cores") else len(os.sched_getaffinity(0)), os.getloadavg()[0]))
for b, files in batches.items():
    one = statistics.median(times[(b, 1)])
    for j in jobs:
        t = statistics.median(times[(b, j)])
        line = ("%-6s %4d files  -j %d  %7.3f s  speed-up %.2f  speed-up / N %.2f"
                % (b, len(files), j, t, one / t, one / t / j))
        if j > 1:
            a = statistics.median(apart[(b, j)])
            line += ("   | %d separate sasconv -j 1: %.3f s, speed-up / N %.2f"
                     % (j, a, one / a / j))
        print(line)
    one = statistics.median(kept[(b, 1)])
    for j in jobs:
        t = statistics.median(kept[(b, j)])
        print("%-6s %4d files  convert(jobs=%d), workers kept  %7.3f s  speed-up %.2f  speed-up / N %.2f"
              % (b, len(files), j, t, one / t, one / t / j))
shutil.rmtree(top)
