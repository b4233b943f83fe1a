#!/usr/bin/python3
"""Instructions per value of one call of each operation, counted by
callgrind, for the library and the bare loop (and gfortran with --fortran).
Counts do not move with the load of the machine as times do: a time per
value that varies with the size while these stay flat varies through the
kernel and the memory (page cache, faults, caches), not the library's work.

  bench/instructions.py BUILD_DIR [--fortran]

Each benchmark runs under callgrind with collection on inside the function
that does one call, once with one repetition and once with three: half the
difference is one call, so one-time set-up (first-call work, parsed
formats, the file a read benchmark writes first) stays out. A function
counted holds no lambda, whose name would match its pattern.
"""
import os
import re
import subprocess
import sys
import tempfile

# Per program: its sizes, the values of one call at a size, and for each
# operation the function that one call of each peer runs.
GROUPS = [
    ("detector/bench_detector", [64, 128, 256, 320, 512, 1024], lambda side: 2 * side * side, {
        "MapRead": {"Library": "detmap_", "Bare": "*::bare_read(*", "Fortran": "peer_read_"},
        "MapWrite": {"Library": "detmap_", "Bare": "*::bare_write(*", "Fortran": "peer_write_"}}),
    ("curve/bench_curve", [180, 10000], lambda n: n, {
        "CurveRead": {"Library": "*::lib_read(*", "Bare": "*::bare_read(*", "Fortran": "peer_read"},
        "CurveWrite": {"Library": "*::lib_write(*", "Bare": "*::bare_write(*", "Fortran": "peer_write"}}),
    ("raw/bench_raw", [16384, 262144], lambda n: n, {
        "RawRead": {"Library": "numrd_", "Bare": "*::bare_read(*", "Fortran": "peerrd_"}}),
]


def cases(peers):
    """(program, benchmark, function counted, operation, size, peer, values)"""
    for prog, sizes, values, ops in GROUPS:
        for size in sizes:
            for op, fns in ops.items():
                for peer in peers:
                    yield prog, f"{op}_{peer}/{size}", fns[peer], op, size, peer, values(size)


def collected(build, prog, bench, fn, reps, scratch):
    """Instructions inside fn over reps runs of the benchmark (one call each)."""
    out = os.path.join(scratch, "cg.out")
    subprocess.run(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", f"--toggle-collect={fn}",
         os.path.join(build, "bench", prog), f"--benchmark_filter=^{re.escape(bench)}$",
         "--benchmark_min_time=0.000001", f"--benchmark_repetitions={reps}"],
        cwd=scratch, check=True, capture_output=True, text=True)
    with open(out) as fh:
        total = next((int(line.split()[1]) for line in fh if line.startswith("totals:")), 0)
    os.remove(out)
    if not total:
        raise RuntimeError(f"{bench}: nothing counted inside {fn}")
    return total


def count(build, prog, bench, fn, scratch):
    """Instructions of one call of fn in steady state: three runs less one,
    after a run outside callgrind has left the files a read benchmark
    writes first."""
    subprocess.run([os.path.join(build, "bench", prog), f"--benchmark_filter=^{re.escape(bench)}$",
                    "--benchmark_min_time=0.000001"], cwd=scratch, check=True, capture_output=True)
    return (collected(build, prog, bench, fn, 3, scratch) - collected(build, prog, bench, fn, 1, scratch)) / 2


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if not args:
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    peers = ["Library", "Bare"] + (["Fortran"] if "--fortran" in argv else [])
    rows = {}
    with tempfile.TemporaryDirectory(prefix="rl_instructions_") as scratch:
        for prog, bench, fn, op, size, peer, values in cases(peers):
            rows.setdefault((op, size), {})[peer] = count(build, prog, bench, fn, scratch) / values
    print("| operation | size | " + " | ".join(f"{p.lower()} per value" for p in peers) + " |")
    print("|---|---|" + "---|" * len(peers))
    for (op, size), r in sorted(rows.items()):
        print(f"| {op} | {size} | " + " | ".join(f"{r[p]:.1f}" for p in peers) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
