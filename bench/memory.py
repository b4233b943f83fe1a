#!/usr/bin/python3
"""Peak memory of one read of a large map and of a long curve, by face
(Fortran: detmap in a gfortran program; C++: reducelib::read_map and
read_curve; Python: the module), beside the same program filling the same
arrays without a read (the floor). With a second build folder, both side by
side in one run (its programs interleaved with this one's).

  bench/memory.py BUILD [OTHER_BUILD] [--side N] [--points N] [--runs N]

Peak resident memory is the kernel's figure for each program (through
/usr/bin/time); the median of the runs is shown, in MiB.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile


def peak(cmd, env=None, cwd=None):
    """Peak RSS of one run of cmd in MiB, and its exit status. Measured by
    /usr/bin/time, a small process: the kernel counts the memory of the
    process that started a program before its exec, and this one's is
    larger than the programs' floor."""
    with tempfile.NamedTemporaryFile(mode="r") as out:
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + cmd, env=env, cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1]) / 1024.0, p.returncode


def faces(build, side, points):
    """(face, what, read command, floor command, environment) of one build."""
    b = os.path.abspath(build)
    caller = os.path.join(b, "bench", "memory", "bench_rss_caller")
    typed = os.path.join(b, "bench", "memory", "bench_rss_typed")
    py = dict(os.environ, PYTHONPATH=os.path.join(b, "python"))
    # NumPy is loaded first, as by a program that works on what it reads
    # (the module loads it only when it makes its first array).
    cells = side * side
    pyfloor = ("import reducelib, numpy, sys; n = int(sys.argv[1]); "
               "a = numpy.ones(n, numpy.float32); b = numpy.ones(n, numpy.float32)")
    out = [
        ("Fortran", f"map {side} x {side}", [caller, "read", str(side)], [caller, "floor", str(side)], None),
        ("C++", f"map {side} x {side}", [typed, "map", "t000001.001"], [typed, "floor", str(cells), "2"], None),
        ("Python", f"map {side} x {side}", ["/usr/bin/python3", "-c", "import numpy, reducelib, sys; reducelib.read_map(sys.argv[1])",
                                           "t000001.001"], ["/usr/bin/python3", "-c", pyfloor, str(cells)], py),
    ]
    for n in points:
        name = f"g000001.{points.index(n) + 1:03d}"
        out += [
            ("C++", f"curve {n} points", [typed, "curve", name], [typed, "floor", str(n), "3"], None),
            ("Python", f"curve {n} points",
             ["/usr/bin/python3", "-c", "import numpy, reducelib, sys; reducelib.read_curve(sys.argv[1])", name],
             ["/usr/bin/python3", "-c", pyfloor + "; c = numpy.ones(n, numpy.float32)", str(n)], py),
        ]
    return out


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("other", nargs="?")
    ap.add_argument("--side", type=int, default=1024)
    ap.add_argument("--points", type=int, nargs="*", default=[900000, 2000000])
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args(argv[1:])
    builds = [a.build] + ([a.other] if a.other else [])
    with tempfile.TemporaryDirectory(prefix="rl_memory_") as scratch:
        typed = os.path.join(os.path.abspath(a.build), "bench", "memory", "bench_rss_typed")
        for k, n in enumerate(a.points):
            # One map, and one curve file per length (extensions 1, 2, ...).
            subprocess.run([typed, "write", ".", str(a.side), str(n)], cwd=scratch, check=True,
                           stdout=subprocess.DEVNULL)
            if k > 0:
                os.remove(os.path.join(scratch, f"t000001.{k + 1:03d}"))
        sizes = {f: os.path.getsize(os.path.join(scratch, f)) for f in os.listdir(scratch)}
        rows = [faces(b, a.side, a.points) for b in builds]
        got = [[{"read": [], "floor": [], "status": set()} for _ in rows[0]] for _ in builds]
        for r in range(a.runs):
            order = list(range(len(builds)))
            if r % 2:
                order.reverse()
            for i in range(len(rows[0])):
                for bi in order:
                    face, what, read, floor, env = rows[bi][i]
                    m, st = peak(read, env, scratch)
                    got[bi][i]["read"].append(m)
                    got[bi][i]["status"].add(st)
                    got[bi][i]["floor"].append(peak(floor, env, scratch)[0])
    print(f"map file t000001.001: {sizes['t000001.001'] / 2**20:.1f} MiB; curve files: " +
          ", ".join(f"{n} points {sizes[f'g000001.{k + 1:03d}'] / 2**20:.1f} MiB" for k, n in enumerate(a.points)))
    head = "| face | file |" + "".join(f" floor | peak of the read | above the floor |" for _ in builds)
    print("columns per build: " + ", ".join(builds))
    print(head)
    print("|---|---|" + "---|---|---|" * len(builds))
    for i, row in enumerate(rows[0]):
        cells = []
        for bi in range(len(builds)):
            g = got[bi][i]
            f, p = statistics.median(g["floor"]), statistics.median(g["read"])
            note = "" if g["status"] == {0} else " (refused)"
            cells.append(f" {f:.1f} | {p:.1f}{note} | {p - f:+.1f} |")
        print(f"| {row[0]} | {row[1]} |" + "".join(cells))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
