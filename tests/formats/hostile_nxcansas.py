"""HDF5 files made to mislead or overload the NXcanSAS import: each is
refused, or read with what it really holds, quickly and in bounded memory,
through sasconv as a user runs it."""
import os
import resource
import subprocess
import sys
import time

import h5py
import numpy as np

sasconv, scratch = sys.argv[1], sys.argv[2]
os.makedirs(scratch, exist_ok=True)
os.chdir(scratch)


def entry(f, n=20):
    e = f.create_group("sasentry01")
    e.attrs["NX_class"] = "NXentry"
    e.attrs["canSAS_class"] = "SASentry"
    e["title"] = "hostile"
    e["run"] = "7"
    d = e.create_group("sasdata01")
    d.attrs["canSAS_class"] = "SASdata"
    d.attrs["signal"] = "I"
    d.attrs["I_axes"] = "Q"
    q = np.linspace(0.01, 0.2, n)
    d["Q"] = q
    d["Q"].attrs["units"] = "1/A"
    d["I"] = 1 / q
    d["I"].attrs["units"] = "1/cm"
    d["Idev"] = 0.1 / q
    return e, d


def unwritten(f):
    e, d = entry(f)
    for name in ("Q", "I", "Idev"):
        del d[name]
        d.create_dataset(name, shape=(16777216,), dtype="f8", chunks=(65536,))
    d["Q"].attrs["units"] = "1/A"


def hard_linked(f):
    e, d = entry(f, 4096)
    for k in range(2, 5):
        e["sasdata%02d" % k] = d
    for k in range(2, 4):
        f["sasentry%02d" % k] = e


def soft_loops(f):
    e, d = entry(f)
    inst = e.create_group("sasinstrument")
    inst.attrs["canSAS_class"] = "SASinstrument"
    for k in range(40):
        inst["loop%02d" % k] = h5py.SoftLink("/sasentry01/sasinstrument")
        inst["up%02d" % k] = h5py.SoftLink("/sasentry01")


def external_link_to_fifo(f):
    e, d = entry(f)
    if not os.path.exists("fifo.h5"):
        os.mkfifo("fifo.h5")
    e["sasinstrument"] = h5py.ExternalLink("fifo.h5", "/x")


def external_signal(f):
    with h5py.File("other.h5", "w") as o:
        o["I"] = np.ones(20)
    e, d = entry(f)
    del d["I"]
    d["I"] = h5py.ExternalLink("other.h5", "/I")


def external_storage(f):
    with open("raw.bin", "wb") as o:
        o.write(np.ones(20).tobytes())
    e, d = entry(f)
    del d["I"]
    d.create_dataset("I", shape=(20,), dtype="f8", external=[("raw.bin", 0, 160)])


def virtual(f):
    with h5py.File("parts.h5", "w") as o:
        o["I"] = np.ones(20)
    e, d = entry(f)
    del d["I"]
    layout = h5py.VirtualLayout(shape=(20,), dtype="f8")
    layout[:] = h5py.VirtualSource("parts.h5", "I", shape=(20,))
    d.create_virtual_dataset("I", layout)


# name, maker, exit status, text the output holds, points written (or None)
cases = [
    ("unwritten", unwritten, 1, "unwritten or fill values", None),
    ("hardlinks", hard_linked, 0, "already read; read once", 4096),
    ("softloops", soft_loops, 0, None, 20),
    ("elinkfifo", external_link_to_fifo, 0, "external link sasinstrument (to fifo.h5:/x) not followed", 20),
    ("elinksignal", external_signal, 1, "external link I (to other.h5:/I) not followed", None),
    ("external", external_storage, 1, "stored in an external file (raw.bin)", None),
    ("virtual", virtual, 1, "virtual dataset", None),
]
failed = 0
for name, make, status, text, points in cases:
    path = name + ".h5"
    if os.path.exists(path):
        os.remove(path)
    with h5py.File(path, "w") as f:
        make(f)
    out = "out-" + name
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    t0 = time.monotonic()
    r = subprocess.run([sasconv, "--to", "curve", "--output", out, path], capture_output=True,
                       text=True, timeout=120)
    took = time.monotonic() - t0
    said = r.stdout + r.stderr
    problems = []
    if r.returncode != status:
        problems.append("exit %d, not %d" % (r.returncode, status))
    if text and text not in said:
        problems.append("no %r" % text)
    written = sorted(os.listdir(out))
    if points is None and written:
        problems.append("wrote %s" % written)
    if points is not None:
        # One curve, read once, with the points of the file (record 3, word 3).
        if len(written) != 1:
            problems.append("wrote %s, not one curve" % written)
        for w in written:
            with open(os.path.join(out, w)) as g:
                n = int(g.readlines()[2].split()[2])
            if n != points:
                problems.append("%s holds %d points, not %d" % (w, n, points))
    print("%-12s %5.2f s  %s" % (name, took, said.strip().replace("\n", " | ")[:300]))
    for p in problems:
        print("  FAULT:", p)
    failed += bool(problems)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print("largest child: %d MB" % peak)
if peak > 400:
    print("  FAULT: more than 400 MB for files of kilobytes")
    failed += 1
print("%d passed, %d failed" % (len(cases) - failed, failed))
sys.exit(1 if failed else 0)
