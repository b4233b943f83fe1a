"""The task of a worker: one file converted by reducelib.convert, and its
record for the manifest."""

import hashlib
import os
import re
import stat
import threading

# The converter's HDF5 is not safe for several threads at once: a worker
# started with more than one thread converts one file at a time.
_convert_lock = threading.Lock()


def kind_of(path):
    """"curve", "map", "raw" or "other", from the marks the converter reads in
    the first records (the key record "OKR " with " SANS" or " REFX", version
    2 for a map; "RRRRRRRR" for a raw run). Raises OSError."""
    with open(path, "rb") as f:
        lines = re.split(rb"\r\n|\r|\n", f.read(4096))
    if len(lines) >= 4 and lines[1][:4] == b"OKR " and lines[1][4:9] in (b" SANS", b" REFX"):
        try:
            version = int(lines[3][:10])
        except ValueError:
            version = 0
        return "map" if version == 2 or b"lines+ I(x,y)" in lines[0] else "curve"
    if lines[0][:8] == b"RRRRRRRR":
        return "raw"
    return "other"


def _digest(path):
    h = hashlib.sha256()
    size = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                return size, h.hexdigest()
            size += len(block)
            h.update(block)


def record(kind, status, message, output=None):
    size, sha = _digest(output) if output else (None, None)
    return {"kind": kind, "status": status, "message": message, "bytes": size, "sha256": sha}


def convert_one(src, dst, to):
    """Converts src into dst; the manifest record of the file (without its
    names). An output already at dst is complete (it got its name only when
    written whole) and is taken as done."""
    import reducelib

    try:
        kind = kind_of(src)
    except OSError as e:
        return record("unknown", "failed", "%s: cannot be read: %s" % (src, e.strerror))
    suite = kind in ("curve", "map")
    if suite and os.path.lexists(dst):
        if stat.S_ISREG(os.lstat(dst).st_mode):
            return record(kind, "converted", "there already", dst)
        return record(kind, "failed", "%s: exists already; not overwritten" % dst)
    try:
        if suite:
            os.makedirs(os.path.dirname(dst), exist_ok=True)
        with _convert_lock:
            reducelib.convert(src, to=to, output=dst)
    except reducelib.FileError as e:
        # Another attempt at the same task may have finished it meanwhile.
        if suite and os.path.isfile(dst) and not os.path.islink(dst):
            return record(kind, "converted", "there already", dst)
        refused = not suite or (kind == "map" and to != "nxcansas")
        return record(kind, "skipped" if refused else "failed", str(e))
    except Exception as e:  # a fault of one file must not end the batch
        return record(kind, "failed", "%s: %s: %s" % (src, type(e).__name__, e))
    return record(kind, "converted", "", dst)


def convert_batch(jobs, to):
    """The records of [(src, dst), ...], in order."""
    return [convert_one(src, dst, to) for src, dst in jobs]
