#!/usr/bin/python3
"""Runs the map, curve and raw benchmarks (or reads their JSON output) and
prints, for each operation and size, the library's median time against its
two peers measured in the same run: library / bare loop and gfortran / library.

  bench/ratios.py BUILD_DIR [REPETITIONS]      runs them in a scratch folder (medians of
                                               REPETITIONS, 11 by default, interleaved) and
                                               keeps their JSON output in this folder
  bench/ratios.py --json FILE.json ...         the table of earlier runs
  bench/ratios.py BUILD [REPETITIONS] --against OTHER_BUILD
                                               the library's medians of both builds side by
                                               side (another version of the library), their
                                               programs interleaved in the same run
"""
import json
import os
import re
import subprocess
import sys
import tempfile

PROGRAMS = ["detector/bench_detector", "curve/bench_curve", "raw/bench_raw"]
PEERS = ("Library", "Bare", "Fortran")


def run_one(build, prog, reps, scratch):
    path = os.path.join(os.path.abspath(build), "bench", prog)  # run in a scratch folder
    res = subprocess.run(
        [path, f"--benchmark_repetitions={reps}", "--benchmark_enable_random_interleaving=true",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        cwd=scratch, check=True, capture_output=True, text=True)
    return json.loads(res.stdout)


def run(build, reps):
    with tempfile.TemporaryDirectory(prefix="rl_ratios_") as scratch:
        return [run_one(build, prog, reps, scratch) for prog in PROGRAMS]


def against(build, other, reps):
    """The library's median of each operation in both builds: each program
    of one build, then of the other, in rounds that swap the order; the
    median over the rounds."""
    rounds = 3
    each = max(2, reps // rounds)  # a single repetition gives no median
    got = {build: [], other: []}
    with tempfile.TemporaryDirectory(prefix="rl_ratios_") as scratch:
        for r in range(rounds):
            for prog in PROGRAMS:
                for b in ((build, other) if r % 2 == 0 else (other, build)):
                    got[b].append(run_one(b, prog, each, scratch))
    tables = {b: medians(docs) for b, docs in got.items()}
    print(f"| operation | size | {other} | {build} | {build} / {other} |")
    print("|---|---|---|---|---|")
    for op, n, peer in sorted(k for k in tables[build] if k[2] == "Library"):
        new, old = tables[build][(op, n, peer)][0], tables[other].get((op, n, peer), (None,))[0]
        if old:
            print(f"| {op} | {n} | {old * 1e3:.3f} ms | {new * 1e3:.3f} ms | {new / old:.2f} |")


def medians(docs):
    """{(operation, size, peer): (seconds, items per second)}; the median of
    the documents' medians where several hold one operation."""
    many = {}
    for doc in docs:
        for b in doc["benchmarks"]:
            if b.get("aggregate_name") != "median":
                continue
            m = re.match(r"(\w+)_(\w+)/(\d+)", b["run_name"])
            if not m or m.group(2) not in PEERS:
                continue
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            many.setdefault((m.group(1), int(m.group(3)), m.group(2)), []).append(
                (b["real_time"] * scale, b.get("items_per_second")))
    table = {}
    for k, v in many.items():
        v.sort()
        table[k] = v[len(v) // 2]
    return table


def show(table):
    keys = sorted({(op, n) for op, n, _ in table}, key=lambda k: (k[0], k[1]))
    print("| operation | size | library | ns per item | library / bare loop | gfortran / library |")
    print("|---|---|---|---|---|---|")
    for op, n in keys:
        lib = table.get((op, n, "Library"))
        bare = table.get((op, n, "Bare"))
        fort = table.get((op, n, "Fortran"))
        if not lib:
            continue
        per = f"{1e9 / lib[1]:.1f}" if lib[1] else ""
        r1 = f"{lib[0] / bare[0]:.2f}" if bare else ""
        r2 = f"{fort[0] / lib[0]:.1f}" if fort else ""
        print(f"| {op} | {n} | {lib[0] * 1e3:.3f} ms | {per} | {r1} | {r2} |")
    # How far the time per value moves over the sizes, beside the bare
    # loop's own move in the same run (the machine's share).
    spread = []
    for op in sorted({op for op, _ in keys}):
        row = []
        for peer in ("Library", "Bare"):
            per = [1.0 / v[1] for (o, _, p), v in table.items() if o == op and p == peer and v[1]]
            row.append(f"{100 * (max(per) / min(per) - 1):.0f}%" if len(per) > 2 else "")
        if row[0]:
            spread.append(f"| {op} | {row[0]} | {row[1]} |")
    if spread:
        print()
        print("| operation | time per value, largest / smallest - 1: library | bare loop |")
        print("|---|---|---|")
        print("\n".join(spread))


def main(argv):
    if len(argv) > 2 and argv[-2] == "--against":
        against(argv[1], argv[-1], int(argv[2]) if len(argv) > 4 else 11)
        return 0
    if len(argv) > 1 and argv[1] == "--json":
        docs = [json.load(open(f)) for f in argv[2:]]
    elif len(argv) > 1:
        docs = run(argv[1], int(argv[2]) if len(argv) > 2 else 11)
        for prog, doc in zip(PROGRAMS, docs):
            name = os.path.basename(prog) + ".json"
            with open(name, "w") as f:
                json.dump(doc, f)
    else:
        print(__doc__)
        return 2
    show(medians(docs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
