"""read_map of a 320 x 320 map with errors: the Python module against the C++
interface, in one run, and the copies of the cells.

    /usr/bin/python3 bench/python/bench_read_map.py [BUILD]      (BUILD: build)

Writes the map with the module, runs the C++ peer (Google Benchmark) on it,
times reducelib.read_map on the same file (timeit, best of several repeats),
and prints both times and their ratio. Then it shows where the cells live:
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


def main():
    with tempfile.TemporaryDirectory() as tmp:
        rng = np.random.default_rng(1)
        data = rng.poisson(200.0, (320, 320)).astype(np.float32)
        path = reducelib.write_map(reducelib.Map(data, np.sqrt(data), title="bench", run=1), tmp)
        peer = os.path.join(build, "bench", "python", "bench_python_cpp")
        r = subprocess.run([peer, "--file=" + path, "--benchmark_format=json",
                            "--benchmark_repetitions=5", "--benchmark_min_time=0.5"],
                           capture_output=True, text=True, check=True)
        runs = [b for b in json.loads(r.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
        cpp = min(b["real_time"] for b in runs) / 1e3  # ms -> s

        reducelib.read_map(path)
        timer = timeit.Timer(lambda: reducelib.read_map(path))
        number = max(1, int(0.5 / timer.timeit(1)))
        py = min(timer.repeat(repeat=5, number=number)) / number

        tracemalloc.start()
        m = reducelib.read_map(path)
        numpy_bytes = tracemalloc.get_traced_memory()[1]
        tracemalloc.stop()

    print("read_map 320 x 320 with errors (%d cells, data and errors)" % m.data.size)
    print("  C++ interface : %8.3f ms (best of 5)" % (cpp * 1e3))
    print("  Python module : %8.3f ms (best of 5 x %d)" % (py * 1e3, number))
    print("  ratio         : %8.3f (target at most 1.5)" % (py / cpp))
    print("cells: data owns its memory: %s, base %s; errors owns: %s, base %s"
          % (m.data.flags.owndata, type(m.data.base).__name__, m.errors.flags.owndata,
             type(m.errors.base).__name__))
    print("  Python-side allocations during one read_map: %d bytes (the cells are %d bytes)"
          % (numpy_bytes, m.data.nbytes + m.errors.nbytes))


if __name__ == "__main__":
    main()
