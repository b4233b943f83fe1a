"""read_map of a 320 x 320 map with errors: the Python module against the C++
interface, in one run, and the copies of the cells.

    /usr/bin/python3 bench/python/bench_read_map.py [BUILD]      (BUILD: build)

Writes the map with the module, then in turns runs the C++ peer (Google
Benchmark) on it and times reducelib.read_map on the same file (timeit), and
prints the best and median of each and the ratio of the best. Then it shows where the cells live:
the arrays wrap the vectors the C++ reader filled (not owning their data, a
capsule as base), and NumPy allocates nothing for them (tracemalloc sees
NumPy's allocations).
"""

import json
import os
import subprocess
import sys
import tempfile
import timeit
import tracemalloc

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
sys.path.insert(0, os.path.join(build, "python"))

import numpy as np  # noqa: E402

import reducelib  # noqa: E402


ROUNDS = 7


def main():
    with tempfile.TemporaryDirectory() as tmp:
        rng = np.random.default_rng(1)
        data = rng.poisson(200.0, (320, 320)).astype(np.float32)
        path = reducelib.write_map(reducelib.Map(data, np.sqrt(data), title="bench", run=1), tmp)
        peer = os.path.join(build, "bench", "python", "bench_python_cpp")
        reducelib.read_map(path)
        timer = timeit.Timer(lambda: reducelib.read_map(path))
        number = max(1, int(0.3 / timer.timeit(1)))
        # The machine is shared: both sides take turns, and the best of each
        # is kept, so that a busy moment does not fall on one side only.
        cpp_runs, py_runs = [], []
        for _ in range(ROUNDS):
            r = subprocess.run([peer, "--file=" + path, "--benchmark_format=json",
                                "--benchmark_min_time=0.3"],
                               capture_output=True, text=True, check=True)
            bench = json.loads(r.stdout)["benchmarks"][0]
            cpp_runs.append(bench["real_time"] / 1e3)  # ms -> s
            py_runs.append(min(timer.repeat(repeat=3, number=number)) / number)
        cpp, py = min(cpp_runs), min(py_runs)

        tracemalloc.start()
        m = reducelib.read_map(path)
        numpy_bytes = tracemalloc.get_traced_memory()[1]
        tracemalloc.stop()

    print("read_map 320 x 320 with errors (%d cells, data and errors)" % m.data.size)
    print("  C++ interface : %8.3f ms (best of %d rounds; median %.3f)"
          % (cpp * 1e3, ROUNDS, sorted(cpp_runs)[ROUNDS // 2] * 1e3))
    print("  Python module : %8.3f ms (best of %d rounds of 3 x %d; median %.3f)"
          % (py * 1e3, ROUNDS, number, sorted(py_runs)[ROUNDS // 2] * 1e3))
    print("  ratio         : %8.3f (target at most 1.5)" % (py / cpp))
    print("cells: data owns its memory: %s, base %s; errors owns: %s, base %s"
          % (m.data.flags.owndata, type(m.data.base).__name__, m.errors.flags.owndata,
             type(m.errors.base).__name__))
    print("  Python-side allocations during one read_map: %d bytes (the cells are %d bytes)"
          % (numpy_bytes, m.data.nbytes + m.errors.nbytes))


if __name__ == "__main__":
    main()
