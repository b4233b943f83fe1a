"""The installed package: imported from the README's PYTHONPATH line, it
loads the installed libreducelib.so and reads a file."""

import os
import subprocess
import sys

import numpy as np

import reducelib

SCRIPT = r"""
import sys, reducelib
prefix, path = sys.argv[1], sys.argv[2]
m = reducelib.read_map(path)
with open("/proc/self/maps") as f:
    libs = sorted({l.split()[-1] for l in f if "libreducelib.so" in l})
print(reducelib.__file__.startswith(prefix), libs == [l for l in libs if l.startswith(prefix)],
      len(libs), m.data.shape, m.title)
"""


def test_installed_package(tmp_path):
    prefix = str(tmp_path / "prefix")
    r = subprocess.run(["cmake", "--install", os.environ["RL_BUILD"], "--prefix", prefix],
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr
    site = os.path.join(prefix, "lib", "python3", "dist-packages")
    for f in ("__init__.py", "__init__.pyi", "py.typed", "archive/__init__.py",
              "archive/__main__.py", "archive/task.py"):
        assert os.path.isfile(os.path.join(site, "reducelib", f))
    path = reducelib.write_map(reducelib.Map(np.ones((2, 3)), title="installed"), tmp_path)
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    env["PYTHONPATH"] = site
    r = subprocess.run([sys.executable, "-c", SCRIPT, prefix, path], env=env, cwd=tmp_path,
                       capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    assert r.stdout.split() == ["True", "True", "1", "(2,", "3)", "installed"]


def test_names_documented():
    names = ["Curve", "Map", "RawRun", "FileError", "read_curve", "write_curve", "read_map",
             "write_map", "read_raw"]
    for n in names:
        assert n in reducelib.__all__
        assert getattr(reducelib, n).__doc__
    stub = os.path.join(os.path.dirname(reducelib.__file__), "__init__.pyi")
    with open(stub) as f:
        text = f.read()
    for n in names + ["convert"]:
        assert ("def " + n + "(" in text) or ("class " + n + "(" in text) or \
            ("class " + n + ":" in text), n
    for cls, attrs in ((reducelib.Curve, ["q", "i", "di", "title", "run", "ext", "descriptors",
                                          "history", "instrument", "extra_lines",
                                          "extra_params", "reflectometry"]),
                       (reducelib.Map, ["data", "errors", "mask", "title", "run", "ext",
                                        "descriptors", "history"]),
                       (reducelib.RawRun, ["counts", "title", "run", "instrument", "medpar",
                                           "rpar1", "ipar"])):
        for a in attrs:
            assert getattr(cls, a).__doc__, (cls, a)
            assert (a + ":" in text) or ("def " + a + "(" in text), (cls, a)
