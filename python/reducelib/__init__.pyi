"""reducelib: the suite's curve, map and raw-run files as NumPy arrays."""

import os
from typing import Iterable, Optional, Union, overload

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, os.PathLike]

class FileError(OSError):
    """A suite file could not be read or written; str() says which file and what
    is wrong with it, lines holds the library's own message lines."""

    filename: Optional[str]
    step: str
    lines: str
    def __init__(
        self, message: str, filename: Optional[str] = ..., step: str = ..., lines: str = ...
    ) -> None: ...

class DataWarning(UserWarning):
    """A written file holds what its readers may not take (non-finite values,
    more points than the Fortran reader's default limit)."""

class _Header:
    """What a curve and a map both carry besides their numbers."""

    title: str
    run: int
    ext: int
    instrument: str
    descriptors: dict[str, float]
    program: str
    date: str
    mask_text: str
    extra_lines: list[str]
    extra_params: list[float]
    @property
    def history(self) -> str:
        """The history record: program tag, date of writing, mask text."""

class Curve(_Header):
    """A reduced 1-D curve I(Q): a "g" file, or an "r" file in reflectometry mode."""

    q: npt.NDArray[np.float32]
    i: npt.NDArray[np.float32]
    di: npt.NDArray[np.float32]
    reflectometry: bool
    def __init__(
        self,
        q: npt.ArrayLike,
        i: npt.ArrayLike,
        di: npt.ArrayLike,
        title: str = "",
        run: int = 1,
        ext: int = 1,
        descriptors: Optional[dict[str, float]] = None,
        reflectometry: bool = False,
        instrument: str = "",
        extra_lines: Optional[Iterable[str]] = None,
        extra_params: Optional[Iterable[float]] = None,
        program: str = "PY",
        mask_text: str = "",
    ) -> None:
        """Builds a curve from the points (lengths must agree, else ValueError)."""
    def __len__(self) -> int: ...

class Map(_Header):
    """A reduced 2-D detector map: a "t" file; data[y, x] is cell (x, y)."""

    data: npt.NDArray[np.float32]
    errors: Optional[npt.NDArray[np.float32]]
    @property
    def mask(self) -> None:
        """None: a suite map carries no per-cell mask."""
    @property
    def nx(self) -> int: ...
    @property
    def ny(self) -> int: ...
    @property
    def shape(self) -> tuple[int, int]:
        """(ny, nx)."""
    def __init__(
        self,
        data: npt.ArrayLike,
        errors: Optional[npt.ArrayLike] = None,
        title: str = "",
        run: int = 1,
        ext: int = 1,
        descriptors: Optional[dict[str, float]] = None,
        instrument: str = "",
        extra_lines: Optional[Iterable[str]] = None,
        extra_params: Optional[Iterable[float]] = None,
        program: str = "PY",
        mask_text: str = "",
    ) -> None:
        """Builds a map from a 2-D array (ny, nx) and optional errors of its shape."""

class RawRun:
    """A raw instrument run (numor); its attributes are read-only."""

    run: int
    instrument: str
    id10: str
    id20: str
    title: str
    text: str
    counts: npt.NDArray[np.int32]
    """Counts, shaped (ny, nx) for one spectrum of a known detector size, else 1-D."""
    spectrum_sizes: npt.NDArray[np.int32]
    medpar: npt.NDArray[np.int32]
    rpar1: npt.NDArray[np.float32]
    rpar2: npt.NDArray[np.float32]
    rpar3: npt.NDArray[np.float32]
    ipar: npt.NDArray[np.int32]

def read_curve(path: _Path, max_points: int = 1000000) -> Curve:
    """Reads a 1-D curve file into a Curve. Raises FileError."""

def write_curve(curve: Curve, directory: _Path = ".", ext: int = 1) -> str:
    """Writes under the first free extension at or after ext; returns the path."""

def read_map(path: _Path, max_cells: int = 16777216) -> Map:
    """Reads a 2-D map file into a Map. Raises FileError."""

def write_map(map: Map, directory: _Path = ".", ext: int = 1) -> str:
    """Writes under the first free extension at or after ext; returns the path."""

def read_raw(path: _Path, max_counts: int = 16777216) -> RawRun:
    """Reads a raw instrument run file into a RawRun. Raises FileError."""

@overload
def convert(
    path: _Path,
    to: str = "nxcansas",
    output: Optional[_Path] = None,
    run: int = 0,
    ext: int = 1,
    notes: Optional[list[str]] = None,
    jobs: int = 1,
    intensity_unit: Optional[str] = None,
    q_unit: Optional[str] = None,
) -> list[str]:
    """Converts one file as sasconv does; returns the paths written (when the library has the converter)."""
@overload
def convert(
    path: Union[list[_Path], tuple[_Path, ...]],
    to: str = "nxcansas",
    output: Optional[_Path] = None,
    run: int = 0,
    ext: int = 1,
    notes: Optional[list[str]] = None,
    jobs: int = 1,
    intensity_unit: Optional[str] = None,
    q_unit: Optional[str] = None,
) -> list[Union[list[str], FileError]]:
    """Converts every file, jobs at a time in worker processes; one entry per file: paths written or its FileError."""
