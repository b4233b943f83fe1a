"""Helpers of the Python tests: the Fortran caller, value texts, file compares."""

import os
import subprocess

import numpy as np
import pytest

FCALLER = os.environ.get("RL_FCALLER", "")
LIBRARY = os.environ.get("RL_LIBRARY", "")
MKRAW = os.environ.get("RL_MKRAW", "")


def fnum(x):
    """A float32 as decimal text that reads back to the same bits."""
    return "%.9g" % np.float32(x)


def fortran(cwd, lines, env=None):
    """Runs the Fortran caller in cwd with the given input lines; its stdout."""
    full = dict(os.environ)
    full.pop("SAS_MODE", None)
    full.pop("SAS_DEBUG", None)
    full.update(env or {})
    r = subprocess.run(
        [FCALLER],
        input="\n".join(lines) + "\n",
        cwd=cwd,
        env=full,
        capture_output=True,
        text=True,
        errors="replace",  # a failed read leaves what it had in the fields printed
        timeout=120,
    )
    assert r.returncode == 0, r.stdout + r.stderr
    return r.stdout


def write_request(kind, title, prog, inst, maskfile, run, ext, n, ny, text, xpar, par, values,
                  errors=None):
    """Input lines of a write-curve or write-map request."""
    lines = [kind, title, prog, inst, maskfile,
             "%d %d %d %d %d %d %d" % (run, ext, n, ny, len(text), len(xpar),
                                       0 if errors is None else 1)]
    lines += list(text)
    if xpar:
        lines.append(" ".join(fnum(v) for v in xpar))
    lines.append(" ".join(fnum(v) for v in par))
    lines += [" ".join(fnum(v) for v in values[k:k + 8]) for k in range(0, len(values), 8)]
    if errors is not None:
        lines += [" ".join(fnum(v) for v in errors[k:k + 8]) for k in range(0, len(errors), 8)]
    return lines


def bits(h):
    """float32 of the hexadecimal of its bits."""
    return np.array([int(h, 16)], dtype=np.uint32).view(np.float32)[0]


def parse_read(out):
    """The fields the Fortran caller prints after a read, and the lines before
    them (the library's messages)."""
    lines = out.split("\n")
    start = next(k for k, l in enumerate(lines) if l.startswith("ierr "))
    got = {"messages": lines[:start], "text": [], "xpar": [], "par": [], "pt": [], "d": [],
           "e": []}
    for l in lines[start:]:
        if not l:
            continue
        key, _, rest = l.partition(" ")
        if key in ("ierr",):
            got[key] = int(rest)
        elif key in ("title", "inst", "hist", "mask"):
            got[key] = rest
        elif key == "isize":
            got[key] = [int(v) for v in rest.split()]
        elif key == "text":
            got["text"].append(rest)
        elif key in ("xpar", "d", "e"):
            got[key].append(bits(rest))
        elif key == "par":
            h, _, name = rest.partition(" ")
            got["par"].append((name, bits(h)))
        elif key == "pt":
            got["pt"].append([bits(h) for h in rest.split()])
    return got


def without_date(path):
    """The lines of a suite file, the date of writing (columns 7-26 of the
    history record, record 5) blanked."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    lines[4] = lines[4][:6] + b"#" * 20 + lines[4][26:]
    return lines


def assert_same_bytes(a, b):
    la, lb = without_date(a), without_date(b)
    for k, (x, y) in enumerate(zip(la, lb)):
        assert x == y, "record %d differs:\n%r\n%r" % (k + 1, x, y)
    assert len(la) == len(lb)


@pytest.fixture
def rng():
    return np.random.default_rng(20261221)
