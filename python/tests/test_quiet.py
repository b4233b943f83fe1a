"""The module's calls print nothing and leave the Fortran shared blocks as
they were: every block of libreducelib.so (its exported data symbols) is
looked at through ctypes before and after, in a process of its own, beside
a control in which a Fortran routine is called and both checks fire."""

import ctypes
import json
import os
import subprocess
import sys

import pytest

from conftest import MKRAW

SCRIPT = r"""
import ctypes, json, os, subprocess, sys
import numpy as np
import reducelib
mode, mkraw, out = sys.argv[1], sys.argv[2], sys.argv[3]

# The library the extension uses, as the process mapped it.
with open("/proc/self/maps") as f:
    lib = next(l.split()[-1] for l in f if "libreducelib.so" in l)
ext_syms = subprocess.run(["nm", "-D", "--defined-only", reducelib._reducelib.__file__],
                          capture_output=True, text=True, check=True).stdout
syms = subprocess.run(["nm", "-D", "--defined-only", "-S", lib], capture_output=True, text=True,
                      check=True).stdout
blocks = {}
for l in syms.splitlines():
    f = l.split()
    if len(f) == 4 and f[2] in "BDGS" and f[3].endswith("_"):
        blocks[f[3]] = int(f[1], 16)
so = ctypes.CDLL(lib)
def snapshot():
    return {n: bytes((ctypes.c_char * s).in_dll(so, n)) for n, s in blocks.items()}

before = snapshot()
if mode == "module":
    c = reducelib.Curve([0.1, 0.2], [1.0, 2.0], [0.1, 0.2], title="quiet", run=9,
                        extra_lines=["x"], extra_params=[1.0], mask_text="MASK: m")
    reducelib.read_curve(reducelib.write_curve(c, "."))
    c.reflectometry = True
    reducelib.read_curve(reducelib.write_curve(c, "."))
    m = reducelib.Map(np.ones((3, 4)), np.ones((3, 4)), run=9, extra_lines=["y"], mask_text="MASK: n")
    reducelib.read_map(reducelib.write_map(m, "."))
    subprocess.run([mkraw, "./", "9", "--counts", "16384"], check=True)
    reducelib.read_raw("000009")
    with open("t000009.002", "w") as f:
        f.write("damaged\n")
    with open("g000009.005", "w") as f:
        f.write("damaged\nOKR  SANS\n")
    for call in (lambda: reducelib.read_curve("g000009.005"),
                 lambda: reducelib.read_curve("g000009.009"),
                 lambda: reducelib.read_map("t000009.002"),
                 lambda: reducelib.read_map("t000009.009"),
                 lambda: reducelib.read_raw("000008"),
                 lambda: reducelib.write_curve(c, "no such dir"),
                 lambda: reducelib.write_map(m, "no such dir")):
        try:
            call()
            sys.exit("a failing call succeeded")
        except reducelib.FileError:
            pass
else:
    # The control: a Fortran routine, which prints and sets its blocks.
    i = ctypes.c_int32
    ierr, irun, irunx, npts = i(0), i(9), i(9), i(0)
    title = ctypes.create_string_buffer(50)
    par = (ctypes.c_float * 40)()
    pts = (ctypes.c_float * 200)()
    so.qcurv_(ctypes.byref(ierr), b"R", ctypes.byref(irun), ctypes.byref(irunx), title, par,
              ctypes.byref(npts), pts, pts, pts, b"CTRL", 1, 50, 4)
after = snapshot()
with open(out, "w") as f:
    json.dump({"blocks": len(blocks), "changed": sorted(n for n in blocks if before[n] != after[n]),
               "own_blocks_in_extension": [n for n in blocks if (" " + n + "\n") in ext_syms]}, f)
"""


def run(tmp_path, mode):
    out = tmp_path / "result.json"
    r = subprocess.run([sys.executable, "-c", SCRIPT, mode, MKRAW, str(out)], cwd=tmp_path,
                       capture_output=True, timeout=120)
    assert r.returncode == 0, r.stderr
    with open(out) as f:
        return r.stdout, r.stderr, json.load(f)


def test_calls_print_nothing_and_leave_the_blocks(tmp_path):
    stdout, stderr, got = run(tmp_path, "module")
    assert got["blocks"] > 30
    assert got["own_blocks_in_extension"] == []
    assert got["changed"] == []
    assert stdout == b"" and stderr == b""


def test_control_a_fortran_routine_shows_in_both_checks(tmp_path):
    stdout, stderr, got = run(tmp_path, "control")
    assert "qcurvl_" in got["changed"]
    assert b"No data found for run" in stdout
