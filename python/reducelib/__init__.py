"""reducelib: the suite's curve, map and raw-run files as NumPy arrays.

The files are read and written by the library's own readers and writers, the
ones the Fortran routines qcurv, detmap and numrd use, so a file written here
is byte for byte the file those routines write for the same values::

    import reducelib
    c = reducelib.read_curve("g001234.001")
    c.q, c.i, c.di                    # float32 arrays
    c.descriptors["SD m Sample-detector distance"]
    path = reducelib.write_curve(c, "out")   # "out/g001234.001" or the next free

    m = reducelib.read_map("t001234.001")
    m.data[y, x]                      # cell (x, y); m.data.shape == (ny, nx)

Failures raise FileError (an OSError) saying which file is wrong and how, with
the library's own message lines in its attribute lines; what a reader of a
written file may meet (values that are not finite, more points than the
Fortran reader takes by default) comes as a DataWarning. Nothing is printed, the Fortran shared blocks are left as they are, and the GIL is
released during file work.
"""

from ._reducelib import (
    Curve,
    DataWarning,
    FileError,
    Map,
    RawRun,
    read_curve,
    read_map,
    read_raw,
    write_curve,
    write_map,
)

__all__ = [
    "Curve",
    "DataWarning",
    "FileError",
    "Map",
    "RawRun",
    "read_curve",
    "read_map",
    "read_raw",
    "write_curve",
    "write_map",
]

# The converter, when the library has it.
try:
    from ._reducelib import convert
except ImportError:
    pass
else:
    __all__.append("convert")
