"""Converts every suite curve and map under a tree to a standard format, on Dask.

    /usr/bin/python3 -m reducelib.archive SRC DEST --to nxcansas|cansas|orso|columns
        [--workers N | --scheduler ADDRESS | --scheduler-file FILE] [--batch N]

Each file under SRC is converted by reducelib.convert in a Dask worker into
the same place under DEST, with the format's suffix added. DEST/manifest.jsonl
gets one JSON line per file as files complete: input (relative to SRC),
output (relative to DEST, or null), kind, status ("converted", "skipped" or
"failed"), message, bytes and sha256 of the output. A run started again goes
on where the last one stopped; nothing is ever overwritten.

Exactly once: a task converts into the output's own name through the
library's writers, which write a file without a name (or a named temporary
where the file system has none) and link it to the name only when complete.
A task that Dask runs again after a worker died finds the finished output
and reports it as done; a temporary left by the dead worker is never taken
for one and is removed at the end of the run. Only this process writes
the manifest, one line at a time, flushed, and only for results it holds.
"""

import argparse
import fcntl
import json
import os
import re
import signal
import stat
import sys
import time

from .task import convert_batch, record

FORMATS = {"nxcansas": ".h5", "cansas": ".xml", "orso": ".ort", "columns": ".txt"}
MANIFEST = "manifest.jsonl"
# The name of a temporary of the library's writers: the output's name and
# ".tmp<pid>-<serial>".
_TEMPORARY = re.compile(r"^(.*)\.tmp\d+-\d+$")


class ArchiveError(Exception):
    """A run that cannot start: said on standard error, exit status 2."""


class Manifest:
    """DEST/manifest.jsonl, held with an exclusive lock for the whole run."""

    def __init__(self, dest):
        self.path = os.path.join(dest, MANIFEST)
        self.file = open(self.path, "a+", encoding="utf-8", errors="surrogateescape")
        try:
            fcntl.flock(self.file, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            self.file.close()
            raise ArchiveError("%s is in use by another run" % self.path)
        self.file.seek(0)
        text = self.file.read()
        # The last status of each input; a line cut short by a stopped run is
        # not a record.
        self.status = {}
        for line in text.splitlines():
            try:
                r = json.loads(line)
                self.status[r["input"]] = r["status"]
            except (ValueError, KeyError, TypeError):
                continue
        if text and not text.endswith("\n"):
            self.file.write("\n")
            self.file.flush()

    def done(self, rel):
        return self.status.get(rel) in ("converted", "skipped")

    def add(self, record):
        self.file.write(json.dumps(record) + "\n")
        self.file.flush()
        self.status[record["input"]] = record["status"]


def walk(src, dest, unreadable):
    """(relative name, path) of every file under src in name order, DEST's
    own tree left out when it lies inside src. A folder that cannot be
    listed goes to unreadable(relative name, OSError)."""
    def fault(e):
        unreadable(os.path.relpath(e.filename, src), e)

    for top, dirs, files in os.walk(src, onerror=fault):
        dirs[:] = sorted(d for d in dirs if os.path.join(top, d) != dest)
        for name in sorted(files):
            path = os.path.join(top, name)
            yield os.path.relpath(path, src), path


class Progress:
    """A bar on standard error while it is a terminal; else nothing."""

    def __init__(self, total):
        self.total, self.count, self.start, self.shown = total, 0, time.monotonic(), 0.0
        self.on = sys.stderr.isatty() and total > 0

    def step(self, n=1):
        self.count += n
        now = time.monotonic()
        if self.on and (now - self.shown > 0.1 or self.count == self.total):
            self.shown = now
            rate = self.count / max(now - self.start, 1e-9)
            tail = " %d/%d files, %.0f/s" % (self.count, self.total, rate)
            width = max(10, min(50, os.get_terminal_size(sys.stderr.fileno()).columns - len(tail) - 3))
            full = width * self.count // self.total
            sys.stderr.write("\r[" + "#" * full + "." * (width - full) + "]" + tail)
            sys.stderr.flush()

    def say(self, text):
        """A line of its own above the bar."""
        if self.on:
            sys.stderr.write("\r\033[K")
        sys.stderr.write(text + "\n")
        self.shown = 0.0

    def end(self):
        if self.on:
            sys.stderr.write("\n")


def _cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _start(args):
    """The Dask client, and the local cluster when there is no scheduler."""
    import logging

    try:
        from distributed import Client, LocalCluster
    except ImportError:
        raise ArchiveError("needs Dask distributed (Debian: python3-distributed)") from None

    if args.scheduler or args.scheduler_file:
        return Client(args.scheduler, scheduler_file=args.scheduler_file, timeout=60), None
    # The workers ignore SIGINT: Ctrl-C on the terminal reaches the whole
    # process group, and it is this process that stops the run in order.
    old = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        cluster = LocalCluster(n_workers=args.workers or _cores(), threads_per_worker=1,
                               processes=True, dashboard_address=None,
                               silence_logs=logging.CRITICAL)
    finally:
        signal.signal(signal.SIGINT, old)
    return Client(cluster), cluster


# Times a task whose result went missing (its worker died while the result
# was being fetched) is given again before its files are failed.
_AGAIN = 5


def _convert_on(client, queue, args, note):
    """Converts the (relative name, path, output) jobs on the cluster and
    notes each file's record as its task completes."""
    from distributed import as_completed

    workers = max(1, len(client.scheduler_info()["workers"]))
    size = args.batch or max(1, min(32, len(queue) // (workers * 8)))
    pending = {}

    def submit(batch, given=0):
        f = client.submit(convert_batch, [(p, d) for _, p, d in batch], args.to, pure=False)
        pending[f] = (batch, given)
        return f

    done = as_completed([submit(queue[k:k + size]) for k in range(0, len(queue), size)])
    for f in done:
        batch, given = pending.pop(f)
        status, got = f.status, None
        if status == "finished":
            try:
                got = f.result()
            except Exception:
                status = "lost"
        why = f.exception() if status == "error" else status
        f.release()
        if got is not None:
            for (rel, _, dst), r in zip(batch, got):
                note(rel, dst, r)
        elif status != "error" and given < _AGAIN:
            # Lost with a worker: the task again finds what is complete.
            done.add(submit(batch, given + 1))
        elif len(batch) > 1:
            # Its workers died again and again: each file on its own, to find
            # the one that ends a worker.
            for job in batch:
                done.add(submit([job]))
        else:
            rel, path, dst = batch[0]
            note(rel, dst, record("unknown", "failed",
                                   "%s: the conversion ended its worker: %s" % (path, why)))


def _remove_temporaries(expected):
    """Removes what a killed worker left: the writers' temporaries of the
    outputs of this run."""
    for folder in {os.path.dirname(p) for p in expected}:
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            m = _TEMPORARY.match(name)
            if m and os.path.join(folder, m.group(1)) in expected:
                try:
                    os.unlink(os.path.join(folder, name))
                except OSError:
                    pass


def run(args):
    src, dest = os.path.abspath(args.src), os.path.abspath(args.dest)
    if not os.path.isdir(src):
        raise ArchiveError("%s is not a directory" % args.src)
    if dest == src or src.startswith(dest + os.sep):
        raise ArchiveError("%s holds %s: DEST must be another tree" % (args.dest, args.src))
    os.makedirs(dest, exist_ok=True)
    manifest = Manifest(dest)
    suffix = FORMATS[args.to]
    jobs, before, folders = [], 0, []
    for rel, path in walk(src, dest, lambda rel, e: folders.append((rel, e))):
        if manifest.done(rel):
            before += 1
        else:
            jobs.append((rel, path, os.path.join(dest, rel + suffix)))
    counts = {"converted": 0, "skipped": 0, "failed": 0}
    bar = Progress(len(jobs) + len(folders))

    def note(rel, dst, r):
        r = dict(input=rel, output=os.path.relpath(dst, dest) if r["bytes"] is not None else None,
                 **r)
        manifest.add(r)
        counts[r["status"]] += 1
        if r["status"] == "failed":
            bar.say(r["message"])
        bar.step()

    for rel, e in folders:
        note(rel, None, record("unknown", "failed", "%s: cannot be read: %s"
                                % (e.filename, e.strerror)))
    # Not a regular file (a pipe would hold a worker forever): listed here.
    queue = []
    for rel, path, dst in jobs:
        try:
            regular = stat.S_ISREG(os.stat(path).st_mode)
        except OSError:
            regular = True  # the worker says why it cannot be read
        if regular:
            queue.append((rel, path, dst))
        else:
            note(rel, dst, record("other", "skipped", "%s: is not a regular file" % path))
    client = cluster = None
    stopped = False
    try:
        if queue:
            client, cluster = _start(args)
            _convert_on(client, queue, args, note)
    except KeyboardInterrupt:
        stopped = True
    finally:
        bar.end()
        if client is not None:
            client.close(timeout=30)
        if cluster is not None:
            cluster.close(timeout=30)
        _remove_temporaries({d for _, _, d in queue})
    print("%s: %d converted, %d skipped, %d failed, %d done by an earlier run; manifest %s"
          % (src, counts["converted"], counts["skipped"], counts["failed"], before,
             manifest.path))
    if stopped:
        print("stopped before the end: the same command goes on from here", file=sys.stderr)
        return 130
    return 1 if counts["failed"] else 0


def main(argv=None):
    p = argparse.ArgumentParser(
        prog="python3 -m reducelib.archive",
        description="Converts every suite curve and map under SRC into the same tree under "
                    "DEST, on Dask distributed.")
    p.add_argument("src", metavar="SRC")
    p.add_argument("dest", metavar="DEST")
    p.add_argument("--to", required=True, choices=sorted(FORMATS))
    p.add_argument("--workers", type=int, metavar="N",
                   help="worker processes of the local cluster (default: the cores)")
    p.add_argument("--scheduler", metavar="ADDRESS", help="an existing Dask scheduler")
    p.add_argument("--scheduler-file", metavar="FILE",
                   help="the file in which dask-scheduler --scheduler-file left its address")
    p.add_argument("--batch", type=int, metavar="N",
                   help="files per task (default: from the number of files and workers)")
    args = p.parse_args(argv)
    sys.stdout.reconfigure(errors="surrogateescape")  # names are bytes
    if args.workers is not None and args.workers < 1 or args.batch is not None and args.batch < 1:
        p.error("--workers and --batch take a number from 1")
    if (args.workers and (args.scheduler or args.scheduler_file)) or \
            (args.scheduler and args.scheduler_file):
        p.error("one of --workers (a local cluster), --scheduler and --scheduler-file")
    try:
        return run(args)
    except ArchiveError as e:
        print("reducelib.archive: %s" % e, file=sys.stderr)
        return 2
    except KeyboardInterrupt:  # before the first file: nothing to go on from
        print("stopped", file=sys.stderr)
        return 130

