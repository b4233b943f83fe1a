"""reducelib.convert, the converter of sasconv, when the library has it."""

import os

import numpy as np
import pytest

import reducelib

HAVE = os.environ.get("RL_PYTHON_CONVERT") == "ON"


def test_convert_is_there_exactly_when_built_with_it():
    assert hasattr(reducelib, "convert") == HAVE
    assert ("convert" in reducelib.__all__) == HAVE


needs = pytest.mark.skipif(not HAVE, reason="the library has no converter in this build")


def foreign_data(f, run, axes):
    """The data group of a one-entry NXcanSAS file of another facility's kind (h5py)."""
    e = f.create_group("entry")
    e.attrs["canSAS_class"] = "SASentry"
    e["run"] = run
    d = e.create_group("data")
    d.attrs.update({"canSAS_class": "SASdata", "signal": "I", "I_axes": axes})
    return d


@needs
def test_curve_to_nxcansas_and_back(tmp_path):
    h5py = pytest.importorskip("h5py")
    q = np.linspace(0.01, 0.3, 40)
    c = reducelib.Curve(q, 1.0 / q, 0.1 / q, title="to NXcanSAS", run=55)
    c.descriptors["SD m Sample-detector distance"] = 4.0
    src = reducelib.write_curve(c, tmp_path)
    notes = []
    out = reducelib.convert(src, to="nxcansas", notes=notes)
    assert out == [src + ".h5"]
    back = reducelib.read_curve(src)
    with h5py.File(out[0], "r") as f:
        entry = next(g for g in f.values() if g.attrs.get("canSAS_class") in ("SASentry", b"SASentry"))
        data = next(g for g in entry.values()
                    if hasattr(g, "attrs") and g.attrs.get("canSAS_class") in ("SASdata", b"SASdata"))
        np.testing.assert_array_equal(np.asarray(data["Q"], dtype=np.float32), back.q)
        np.testing.assert_array_equal(np.asarray(data["I"], dtype=np.float32), back.i)
    (tmp_path / "import").mkdir()
    curves = reducelib.convert(out[0], to="curve", output=tmp_path / "import", run=56)
    assert [os.path.basename(p) for p in curves] == ["g000056.001"]
    again = reducelib.read_curve(curves[0])
    for a in ("q", "i", "di"):
        np.testing.assert_array_equal(getattr(again, a), getattr(back, a))
    assert again.descriptors == back.descriptors
    assert again.title == "to NXcanSAS"


@needs
@pytest.mark.parametrize("to,suffix", [("cansas", ".xml"), ("orso", ".ort"), ("columns", ".txt"),
                                       ("nxcansas", ".h5")])
def test_every_format_there_and_back(tmp_path, to, suffix):
    q = np.linspace(0.02, 0.25, 25)
    c = reducelib.Curve(q, 2.0 / q, 0.2 / q, title="both ways " + to, run=57,
                        reflectometry=(to == "orso"))
    src = reducelib.write_curve(c, tmp_path)
    (tmp_path / "out").mkdir()
    out = reducelib.convert(src, to=to, output=tmp_path / "out")
    assert out == [str(tmp_path / "out" / (os.path.basename(src) + suffix))]
    back = reducelib.convert(out[0], to="curve", output=tmp_path / "out")
    assert len(back) == 1
    first, again = reducelib.read_curve(src), reducelib.read_curve(back[0])
    for a in ("q", "i", "di"):
        np.testing.assert_allclose(getattr(again, a), getattr(first, a), rtol=1e-6)


@needs
def test_convert_failures(tmp_path):
    with pytest.raises(reducelib.FileError) as e:
        reducelib.convert(tmp_path / "g000001.001")
    assert e.value.filename == str(tmp_path / "g000001.001") and str(e.value).strip()
    with pytest.raises(ValueError, match="to must be one of"):
        reducelib.convert(tmp_path / "g000001.001", to="hdf")


@needs
def test_map_to_nxcansas_and_back(tmp_path):
    data = np.arange(35, dtype=np.float32).reshape(5, 7) * 1.5 + 0.25
    m = reducelib.Map(data, errors=data / 10, title="map both ways", run=58, mask_text="MASK: bs.msk")
    for name, v in (("X0 cms Beam centre", 1.7), ("Y0 cms Beam centre", 1.1),
                    ("SD m Sample-detector distance", 3.0), ("Angstroms incident wavelength", 8.0),
                    ("mm detector x pixel size", 5.0), ("mm detector y pixel size", 7.0)):
        m.descriptors[name] = v
    src = reducelib.write_map(m, tmp_path)
    out = reducelib.convert(src, to="nxcansas")
    (tmp_path / "back").mkdir()
    notes = []
    maps = reducelib.convert(out[0], to="map", output=tmp_path / "back", notes=notes)
    assert [os.path.basename(p) for p in maps] == ["t000058.001"] and notes == []
    first, again = reducelib.read_map(src), reducelib.read_map(maps[0])
    np.testing.assert_array_equal(again.data, first.data)
    np.testing.assert_array_equal(again.errors, first.errors)
    assert again.descriptors == first.descriptors
    assert (again.title, again.run, again.mask_text) == ("map both ways", 58, "MASK: bs.msk")


@needs
def test_foreign_grid_comes_in_as_rows_and_columns(tmp_path):
    # I[y][x] = x + 100 y on a regular grid without geometry: the map keeps
    # rows and columns, and the geometry derived is said in a note.
    h5py = pytest.importorskip("h5py")
    qx, qy = np.meshgrid(np.linspace(-0.05, 0.07, 7), np.linspace(-0.04, 0.04, 5))
    i = np.add.outer(100.0 * np.arange(5), np.arange(7.0))
    path = tmp_path / "grid.h5"
    with h5py.File(path, "w") as f:
        d = foreign_data(f, "59", "Q,Q")
        for n, v in (("I", i), ("Idev", np.sqrt(i + 1)), ("Qx", qx), ("Qy", qy)):
            d[n] = v
    notes = []
    maps = reducelib.convert(path, to="map", output=tmp_path, notes=notes)
    got = reducelib.read_map(maps[0])
    assert got.shape == (5, 7)
    np.testing.assert_array_equal(got.data, i.astype(np.float32))
    assert any("derived from its Qx-Qy grid" in n for n in notes), notes
    assert got.descriptors["mm detector x pixel size"] > 0


@needs
def test_intensity_unit_stated_only_when_known(tmp_path):
    # A suite curve claims no scale: "arbitrary", unless the caller says.
    h5py = pytest.importorskip("h5py")
    q = np.linspace(0.01, 0.3, 10)
    src = reducelib.write_curve(reducelib.Curve(q, q, q, run=8), tmp_path)
    plain = reducelib.convert(src, to="nxcansas", output=tmp_path / "plain.h5")[0]
    absolute = reducelib.convert(src, to="nxcansas", output=tmp_path / "abs.h5", intensity_unit="1/cm")[0]
    for path, unit in ((plain, "arbitrary"), (absolute, "1/cm")):
        with h5py.File(path) as f:
            assert f["sasentry01/sasdata01/I"].attrs["units"] == unit
    with pytest.raises(ValueError):
        reducelib.convert(src, to="nxcansas", output=tmp_path / "x.h5", intensity_unit="counts")
    refl = reducelib.write_curve(reducelib.Curve(q, q, q, run=9, reflectometry=True), tmp_path)
    with pytest.raises(reducelib.FileError, match="dimensionless"):
        reducelib.convert(refl, to="orso", intensity_unit="1/cm")


@needs
@pytest.mark.parametrize("text,refusal", [
    ("\ufeff0.1 5 0.5\n0.2 4 0.4\n", None),
    ("0.1 5 0.5\n0.2 4 0.4\nsecond block\n0.3 3 0.3\n", 'line 3: "second block" stands inside the data'),
    ("0.1 5 0.5\n0.2 1e999 0.4\n", "line 2: I 1e999 overflows a 32-bit real"),
    ("0.1 5 0.5\n-0.2 4 0.4\n", "line 2: Q is negative (-0.2)"),
])
def test_column_import_loses_no_point(tmp_path, text, refusal):
    src = tmp_path / "in.txt"
    src.write_text(text, encoding="utf-8")
    (tmp_path / "out").mkdir()
    if refusal is None:
        out = reducelib.convert(src, to="curve", output=tmp_path / "out", run=7)
        np.testing.assert_array_equal(reducelib.read_curve(out[0]).q, np.float32([0.1, 0.2]))
        return
    with pytest.raises(reducelib.FileError) as e:
        reducelib.convert(src, to="curve", output=tmp_path / "out", run=7)
    assert refusal in str(e.value)
    assert os.listdir(tmp_path / "out") == []


@needs
@pytest.mark.parametrize("unit,stated", [("1/cm", "1/cm"), ("1/m", "1/cm"), ("counts", "arbitrary")])
def test_a_foreign_intensity_unit_travels_to_the_export(tmp_path, unit, stated):
    # A file's own unit comes in with its curve and is stated again by an
    # export (converted, or "arbitrary" where NXcanSAS has no name for it).
    h5py = pytest.importorskip("h5py")
    rows = "".join('<Idata><Q unit="1/A">%g</Q><I unit="%s">%g</I><Idev unit="%s">0.1</Idev></Idata>'
                   % (0.01 * k, unit, 10.0 / k, unit) for k in range(1, 6))
    src = tmp_path / "foreign.xml"
    src.write_text('<?xml version="1.0"?><SASroot version="1.1" xmlns="urn:cansas1d:1.1">'
                   '<SASentry><Title>t</Title><Run>12</Run><SASdata>%s</SASdata></SASentry></SASroot>' % rows)
    (tmp_path / "in").mkdir()
    curve = reducelib.convert(src, to="curve", output=tmp_path / "in")[0]
    out = reducelib.convert(curve, to="nxcansas")[0]
    with h5py.File(out) as f:
        assert f["sasentry01/sasdata01/I"].attrs["units"] == stated


def foreign_nxcansas(src, h5py):
    with h5py.File(src, "w") as f:
        d = foreign_data(f, "5", "Q")
        q = np.linspace(0.01, 0.1, 5)
        d["Q"] = q
        d["Q"].attrs.update({"units": "1/angstrom", "resolutions": "Qdev"})
        d["I"] = 1 / q
        d["I"].attrs["units"] = "1/cm"
        d["Idev"] = 0.1 / q
        d["Qdev"] = q / 10
        e = f["entry"]

        def group(parent, key, cls, **items):
            g = parent.create_group(key)
            g.attrs["canSAS_class"] = cls
            for k, (v, unit) in items.items():
                g[k] = v
                if unit:
                    g[k].attrs["units"] = unit
            return g

        group(e, "sample", "SASsample", name=("s1", None), thickness=(1.5, "mm"), x_position=(2.0, "mm"))
        inst = group(e, "instrument", "SASinstrument", name=("D22", None))
        group(inst, "source", "SASsource", radiation=("neutron", None),
              incident_wavelength=(0.6, "nm"), beam_shape=("disc", None))
        group(inst, "detector", "SASdetector", SDD=(4.0, "m"), roll=(0.5, "deg"))
        group(inst, "collimation", "SAScollimation", length=(8.0, "m"))


def foreign_cansas(src, h5py):
    rows = "".join('<Idata><Q unit="1/A">%g</Q><I unit="1/cm">%g</I><Idev unit="1/cm">0.1</Idev>'
                   '<Qdev unit="1/A">0.001</Qdev><Qmean unit="1/A">%g</Qmean></Idata>'
                   % (0.01 * k, 10.0 / k, 0.01 * k) for k in range(1, 6))
    src.write_text(
        '<?xml version="1.0"?><SASroot version="1.1" xmlns="urn:cansas1d:1.1"><SASentry>'
        '<Title>t</Title><Run>5</Run><SASdata>%s</SASdata>'
        '<SASsample><ID>s1</ID><thickness unit="mm">1.5</thickness>'
        '<position><x unit="mm">2</x><y unit="mm">0</y></position></SASsample>'
        '<SASinstrument><name>D22</name><SASsource><radiation>neutron</radiation>'
        '<beam_shape>disc</beam_shape><wavelength unit="nm">0.6</wavelength></SASsource>'
        '<SAScollimation><length unit="m">8</length></SAScollimation>'
        '<SASdetector><SDD unit="m">4</SDD><orientation><roll unit="degree">0.5</roll></orientation>'
        '</SASdetector></SASinstrument></SASentry></SASroot>' % rows)


@needs
@pytest.mark.parametrize("make,resolution,items", [
    (foreign_nxcansas, "Q resolution (Qdev) not kept",
     "SASdetector/roll, SASsource/beam_shape, SASsource/radiation, SASsample/name, SASsample/x_position"),
    (foreign_cansas, "Q resolution (Qdev) not kept",
     "SASsample/ID, SASsample/position, SASsource/radiation, SASsource/beam_shape, "
     "SASdetector/orientation"),
])
def test_what_a_curve_cannot_hold_is_said(tmp_path, make, resolution, items):
    # A foreign file's Q resolution and the sample and instrument items no
    # descriptor holds have no place in a suite curve: notes, one for the
    # items; the items a descriptor holds are taken and not named.
    h5py = pytest.importorskip("h5py")
    src = tmp_path / ("foreign.h5" if make is foreign_nxcansas else "foreign.xml")
    make(src, h5py)
    notes = []
    (tmp_path / "in").mkdir()
    out = reducelib.convert(src, to="curve", output=tmp_path / "in", notes=notes)
    assert any(resolution in n for n in notes), notes
    said = [n for n in notes if "sample and instrument items" in n]
    assert said == ["%s: sample and instrument items without a place in a suite curve, not kept: %s"
                    % (src, items)], notes
    d = reducelib.read_curve(out[0]).descriptors
    assert (d["mm sample thickness"], d["SD m Sample-detector distance"],
            d["Angstroms incident wavelength"], d["m collimation distance"]) == (1.5, 4.0, 6.0, 8.0)
    # The curve's own export read again names nothing: every descriptor
    # travels in our own places.
    again = []
    exported = reducelib.convert(out[0], to=make.__name__.split("_")[1])[0]
    reducelib.convert(exported, to="curve", output=tmp_path / "in", notes=again)
    assert not [n for n in again if "not kept" in n], again
