// reducelib._reducelib: the suite's files as NumPy arrays, over the typed
// C++ interface (reducelib/files.hpp). No records are read or written here:
// the library's own readers and writers do it, with the GIL released.
//
// Cells and points are not copied on the way in: the vectors the reader
// filled are moved into capsules that own them, and the arrays view them.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "reducelib/files.hpp"
#ifdef RL_PYTHON_CONVERT
#include "reducelib/formats.hpp"
#endif

namespace py = pybind11;
namespace rl = reducelib;

namespace {

// ---------------------------------------------------------------- errors

py::object g_file_error;    // reducelib.FileError, made at import
// Empty until the module body below has run the Python source and looked the class up. unwrap
// passes it to warnings.warn as the category of the library's notes.
py::object g_data_warning;  // reducelib.DataWarning

// Python source run once at import. The class has its own __str__ because OSError would wrap errno
// and file name around the text as soon as filename is set. args holds the message alone, so
// __reduce__ hands back all four constructor arguments, and a pickled or copied error is rebuilt
// by the same __init__ with its filename, step and lines.
const char* kFileErrorCode = R"(
class FileError(OSError):
    """A suite file could not be read or written.

    ``str(error)`` says in plain words which file, what is wrong with it and
    what to do. ``filename`` is the file concerned, ``step`` the step of the
    reader or writer that failed ("" when none) and ``lines`` the library's
    own message, the lines a Fortran caller would see on the terminal ("" when
    the Fortran routine says nothing).
    """

    def __init__(self, message, filename=None, step="", lines=""):
        super().__init__(message)
        self.strerror = message
        self.filename = filename
        self.step = step
        self.lines = lines

    def __str__(self):
        return self.args[0] if self.args else ""

    def __reduce__(self):
        return (type(self), (str(self), self.filename, self.step, self.lines))


class DataWarning(UserWarning):
    """A file was written, but its readers may meet something in it: values
    that are not finite, or more points (cells) than the Fortran reader takes
    by default. The text names the file."""
)";

// The files' texts are bytes: those that are not UTF-8 (an old title in
// Latin-1) come and go as surrogate escapes, unchanged.
py::str text(const std::string& s) {
  // The decoder returns a new reference, which steal takes over without counting it twice. A lone
  // byte E9 comes out as the character U+DCE9, and bytes_of turns that back into E9.
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(s.data(), static_cast<py::ssize_t>(s.size()), "surrogateescape"));
}

// The way back from text(). The argument what is the name that the TypeError shows, so a caller
// who passes a number as the title reads "title must be str". The type is tested first because the
// encoder below works on str objects.
std::string bytes_of(const py::handle& o, const char* what) {
  if (!py::isinstance<py::str>(o)) throw py::type_error(std::string(what) + " must be str");
  py::object b = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(o.ptr(), "utf-8", "surrogateescape"));
  // A null result means that Python has set an exception, for example for a surrogate outside the
  // range U+DC80 to U+DCFF, which stands for no byte. It is passed on as it is.
  if (!b) throw py::error_already_set();
  return b.cast<std::string>();
}

// Builds the error without raising it, so that a batch conversion can put it in its result list
// while raise_file_error throws it. The path inside the library's error wins; the caller's path is
// used when that one is empty. Creates Python objects, so the GIL must be held.
py::object file_error_of(const rl::Error& e, const std::string& path) {
  py::module_ os = py::module_::import("os");
  py::object name = os.attr("fsdecode")(py::bytes(e.path.empty() ? path : e.path));
  return g_file_error(text(e.message), name, text(e.step), text(e.lines));
}

// error_already_set takes over whatever exception Python has pending, so the object has to be set
// before the throw. [[noreturn]] records that unwrap does not go on to the value of a failed
// result.
[[noreturn]] void raise_file_error(const rl::Error& e, const std::string& path) {
  py::object err = file_error_of(e, path);
  PyErr_SetObject(g_file_error.ptr(), err.ptr());
  throw py::error_already_set();
}

// A path given as str, bytes or os.PathLike, in the bytes the OS sees.
std::string fs_path(const py::object& p) {
  // os.fsencode raises TypeError for anything that is not a path, and that exception travels on
  // through pybind11. The call runs Python code, so it belongs before the GIL is released.
  return py::module_::import("os").attr("fsencode")(p).cast<std::string>();
}

// The counterpart of fs_path. It uses the file system's encoding where text() uses UTF-8, so a
// path returned to Python can be handed to open() and names the same file.
py::str fs_text(const std::string& s) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(s));
}

// ---------------------------------------------------------------- arrays

// The vector moves into a capsule that the array keeps as its base.
template <class T>
py::array_t<T> adopt(std::vector<T>&& v, std::vector<py::ssize_t> shape) {
  // The vector object itself goes to the heap, and its buffer stays where it is because nothing
  // resizes it afterwards. Giving the array a base is what makes it view the buffer instead of
  // copying it; the capsule deletes the vector once no array refers to it. The product of shape
  // must equal the vector's size, which is not checked here.
  auto* owned = new std::vector<T>(std::move(v));
  py::capsule base(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(std::move(shape), owned->data(), base);
}

// The one-dimensional form. The length is read before the move, because the vector has nothing
// left to count once it has been moved into the capsule.
template <class T>
py::array_t<T> adopt(std::vector<T>&& v) {
  // A plain count is all the shape needs here: 200 values give the shape (200,), and an empty
  // vector gives (0,).
  const auto n = static_cast<py::ssize_t>(v.size());
  return adopt(std::move(v), {n});
}

// Any array-like of numbers as a C-contiguous float32 array (no copy when
// it is one already).
py::array_t<float> as_float32(const py::object& x, const char* what, int ndim) {
  // When x is already a contiguous float32 array the result shares its memory, so a later change
  // to the caller's array also shows in the curve or map. NumPy's ascontiguousarray returns at
  // least one dimension, so a single number passes as an array of one point.
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("ascontiguousarray")(x, np.attr("float32"));
  // The number of dimensions must match exactly; nothing is reshaped. A flat list given as data
  // ends in "data must have 2 dimensions, not 1".
  if (a.ndim() != ndim)
    throw py::value_error(std::string(what) + " must have " + std::to_string(ndim) +
                          (ndim == 1 ? " dimension" : " dimensions") + ", not " +
                          std::to_string(a.ndim()));
  return py::array_t<float>(a);
}

// Copies the values in C order, for a map row after row, making a contiguous array first if a is
// not one. The copy also detaches the numbers from Python: the writers run without the GIL and
// must not look into an array that another thread may be changing.
std::vector<float> to_vector(const py::array_t<float>& a) {
  py::array_t<float, py::array::c_style | py::array::forcecast> c(a);
  return std::vector<float>(c.data(), c.data() + c.size());
}

// Each line goes through text(), so bytes that are not UTF-8 survive in the list and strings_of
// can restore them.
py::list str_list(const std::vector<std::string>& v) {
  py::list l;
  for (const auto& s : v) l.append(text(s));
  return l;
}

// Python floats are doubles, so the float32 value is shown in full: 0.1f appears as
// 0.10000000149011612. floats_of brings it back to the same float32.
py::list float_list(const std::vector<float>& v) {
  py::list l;
  for (float f : v) l.append(py::float_(f));
  return l;
}

// None counts as no lines. The items are checked one by one, and the first that is not a str
// raises a TypeError with the name in what.
std::vector<std::string> strings_of(const py::object& o, const char* what) {
  std::vector<std::string> v;
  if (o.is_none()) return v;
  for (auto item : o) v.push_back(bytes_of(item, what));
  return v;
}

// Each item is converted by Python's own float(), so integers and NumPy scalars are accepted, and
// is then narrowed to float32. An item that float() refuses raises Python's exception.
std::vector<float> floats_of(const py::object& o) {
  std::vector<float> v;
  if (o.is_none()) return v;
  for (auto item : o) v.push_back(py::float_(py::reinterpret_borrow<py::object>(item)).cast<float>());
  return v;
}

// A list is kept as the same object, not copied, so the caller and the curve or map then share it.
// Another iterable is gathered into a new list, and None gives a fresh empty one.
py::list list_of(const py::object& o) { return o.is_none() ? py::list() : py::list(o); }

// ---------------------------------------------------------------- descriptors

// The file's descriptors as a dict in file order. A name that comes again
// (the "reserved" entries, blank names) is keyed "name#k", k its entry
// number from 1, so that no entry is lost; the writer takes the suffix off.
py::dict descriptor_dict(const std::vector<rl::Descriptor>& list) {
  // A Python dict keeps insertion order, and that order is the entry order of the file. Names A,
  // reserved, reserved, reserved become the keys A, reserved, reserved#3, reserved#4.
  py::dict d;
  for (size_t k = 0; k < list.size(); ++k) {
    std::string key = list[k].name;
    // The number is the entry's position, not a count of repeats. descriptor_list recognises the
    // suffix by comparing it with the position it has reached, so the two must keep counting from
    // 1 in the same way.
    if (d.contains(key)) key += "#" + std::to_string(k + 1);
    d[text(key)] = py::float_(list[k].value);
  }
  return d;
}

// Gives the starting dict of a new curve or map: the first n names with the value 0.0, or fewer
// when the table is shorter. Going through descriptor_dict keys repeated names just as a file that
// was read has them.
py::dict table_dict(const std::vector<std::string>& names, size_t n) {
  std::vector<rl::Descriptor> list;
  for (size_t k = 0; k < n && k < names.size(); ++k) list.push_back({names[k], 0.0f});
  return descriptor_dict(list);
}

// The reverse of descriptor_dict. A suffix is taken off only when its number is the position of
// this very entry and the name before it has already occurred. "reserved#3" as third entry after a
// "reserved" becomes "reserved" again, while a name of the user's own such as "X#7" in third place
// is kept whole.
std::vector<rl::Descriptor> descriptor_list(const py::dict& d) {
  std::vector<rl::Descriptor> list;
  std::vector<std::string> seen;
  for (auto [key, value] : d) {
    std::string name = bytes_of(key, "a descriptor name");
    const std::string suffix = "#" + std::to_string(list.size() + 1);
    // The length test keeps the subtraction from going below zero for names shorter than the
    // suffix. Equality is allowed, so a key that consists of the suffix alone can stand for a
    // repeated blank name.
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      std::string base = name.substr(0, name.size() - suffix.size());
      // A name that merely happens to end in its own position number has no earlier partner here
      // and stays as it is.
      for (const auto& s : seen)
        if (s == base) {
          name = base;
          break;
        }
    }
    seen.push_back(name);
    // The value goes through Python's float() and is narrowed to float32. This is where a value
    // that is not a number, put into the dict from Python, raises.
    list.push_back({name, py::float_(py::reinterpret_borrow<py::object>(value)).cast<float>()});
  }
  return list;
}

// Starts from the names in force, zeros; given values update them by name.
py::dict merged_descriptors(py::dict base, const py::object& given, bool add_new, const char* kind) {
  // base is a handle to a Python dict, so the dict passed in is itself updated and returned. Both
  // callers pass a fresh one from table_dict. None leaves the zeros in place.
  if (given.is_none()) return base;
  for (auto [key, value] : py::dict(given)) {
    // Curves pass add_new as false, so a misspelt name is refused instead of adding an entry. Maps
    // pass true, and a new name goes to the end.
    if (!add_new && !base.contains(key))
      throw py::value_error(std::string("no descriptor named ") + py::repr(key).cast<std::string>() +
                            " among the names of a " + kind +
                            "; assign the whole dict to .descriptors for names of your own");
    // Assigning to a key that exists keeps its place in the dict. The order in which the caller
    // gives the values therefore does not disturb the entry order of the file.
    base[key] = py::float_(py::reinterpret_borrow<py::object>(value));
  }
  return base;
}

// ---------------------------------------------------------------- history

std::string history_text(const std::string& program, const std::string& date,
                         const std::string& mask) {
  // resize both pads and cuts, so the columns are fixed: 4 characters of program, 2 blanks, 20 of
  // date, 4 blanks, and the mask text from character 31 on. With an empty date and mask, the
  // program "PY" leaves just "PY" after the blanks at the end are dropped.
  std::string s = program;
  s.resize(4, ' ');
  std::string d = date;
  d.resize(20, ' ');
  s += "  " + d + "    " + mask;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---------------------------------------------------------------- headers

// What a curve and a map both carry besides their numbers.
struct PyHeader {
  // The texts are held as bytes, not as Python strings, so that whatever a file contains can be
  // stored. They are decoded when Python asks for them.
  std::string title;
  int32_t run = 1, ext = 1;
  std::string instrument;
  py::dict descriptors;
  std::string program = "PY", date, mask_text;
  // These lists, like the descriptors, are Python objects: a copy of the struct refers to the same
  // lists and not to new ones. Creating or copying a header therefore needs the GIL.
  py::list extra_lines, extra_params;
};

// Serves both rl::Curve and rl::Map, which carry the same header members. It is called after their
// number vectors have been moved out, which is allowed because it reads none of those.
template <class C>
void header_from(PyHeader& p, const C& c) {
  p.title = c.title;
  p.run = c.run;
  p.ext = c.ext;
  p.instrument = c.instrument;
  p.descriptors = descriptor_dict(c.descriptors);
  p.program = c.history.program;
  p.date = c.history.date;
  p.mask_text = c.history.mask;
  p.extra_lines = str_list(c.extra_lines);
  p.extra_params = float_list(c.extra_params);
}

// The lists and the dict can be changed freely from Python, so their contents are checked here, at
// the time of writing. A number placed in extra_lines raises its TypeError at this point and not
// when it is appended.
template <class C>
void header_to(C& c, const PyHeader& p) {
  c.title = p.title;
  c.run = p.run;
  c.ext = p.ext;
  c.instrument = p.instrument;
  c.descriptors = descriptor_list(p.descriptors);
  c.history.program = p.program;
  c.history.date = p.date;
  c.history.mask = p.mask_text;
  c.extra_lines = strings_of(p.extra_lines, "extra_lines");
  c.extra_params = floats_of(p.extra_params);
}

// Shared by the constructors of Curve and Map. The descriptors arrive already merged with the name
// table. There is no argument for the date, so it stays empty on an object built from Python until
// it is assigned.
void header_init(PyHeader& p, const py::object& title, int32_t run, int32_t ext,
                 const py::object& instrument, py::dict descriptors, const py::object& extra_lines,
                 const py::object& extra_params, const py::object& program,
                 const py::object& mask_text) {
  p.title = bytes_of(title, "title");
  p.run = run;
  p.ext = ext;
  p.instrument = bytes_of(instrument, "instrument");
  p.descriptors = std::move(descriptors);
  p.extra_lines = list_of(extra_lines);
  p.extra_params = list_of(extra_params);
  p.program = bytes_of(program, "program");
  p.mask_text = bytes_of(mask_text, "mask_text");
}

// A text field of a value, as str.
template <class T, class Cls>
void text_property(Cls& cls, const char* name, std::string T::*member, const char* doc) {
  // Both lambdas capture the member pointer by value and the setter also the name pointer, so name
  // must live as long as the class does; the callers pass literals. The setter reports a wrong
  // type under the property's own name.
  cls.def_property(
      name, [member](const T& v) { return text(v.*member); },
      [member, name](T& v, const py::object& s) { v.*member = bytes_of(s, name); }, doc);
}

template <class T, class Cls>
void text_readonly(Cls& cls, const char* name, std::string T::*member, const char* doc) {
  // Without a setter, assigning to the attribute from Python raises AttributeError.
  cls.def_property_readonly(name, [member](const T& v) { return text(v.*member); }, doc);
}

// ---------------------------------------------------------------- curves

struct PyCurve : PyHeader {
  // The three arrays are separate, and replacing one checks its dimensions but not its length.
  // That lets a caller put in new q, i and di one after the other; the lengths are compared at
  // construction and again when the curve is written.
  py::array_t<float> q, i, di;
  bool reflectometry = false;
};

// Takes the points over without a copy, then the header. It creates Python objects, so read_as
// calls it only after unwrap has taken the GIL back.
PyCurve curve_from(rl::Curve&& c) {
  PyCurve p;
  p.q = adopt(std::move(c.q));
  p.i = adopt(std::move(c.i));
  p.di = adopt(std::move(c.di));
  p.reflectometry = c.reflectometry;
  header_from(p, c);
  return p;
}

// The dimensions are tested first, because size() alone would let a 2 x 3 array pass beside two
// arrays of 6 points. The second message lists the three lengths, for example (3, 3, 2).
void check_points(const PyCurve& c) {
  for (const auto* a : {&c.q, &c.i, &c.di})
    if (a->ndim() != 1) throw py::value_error("q, i and di must be 1-dimensional arrays");
  if (c.q.size() != c.i.size() || c.q.size() != c.di.size())
    throw py::value_error("q, i and di must have the same length (" + std::to_string(c.q.size()) +
                          ", " + std::to_string(c.i.size()) + ", " + std::to_string(c.di.size()) +
                          ")");
}

// The check comes before any copying, so a mismatch raises ValueError before a file is touched.
// The result holds no Python objects, which is what allows the writer to run without the GIL.
rl::Curve curve_of(const PyCurve& p) {
  check_points(p);
  rl::Curve c;
  header_to(c, p);
  c.reflectometry = p.reflectometry;
  c.q = to_vector(p.q);
  c.i = to_vector(p.i);
  c.di = to_vector(p.di);
  return c;
}

// ---------------------------------------------------------------- maps

struct PyMap : PyHeader {
  // Rows are y and columns are x. The setters check only the number of dimensions, so data and
  // errors can be replaced one after the other by arrays of a new size.
  py::array_t<float> data;
  py::object errors = py::none();  // float32 (ny, nx) or None
};

PyMap map_from(rl::Map&& m) {
  PyMap p;
  // With the rows first and C order, x runs fastest. In a map of nx = 3 and ny = 2 the element [1,
  // 1] is value 1 * 3 + 1 = 4 of the vector, counted from 0.
  const std::vector<py::ssize_t> shape{m.ny, m.nx};
  p.data = adopt(std::move(m.data), shape);
  // The library marks missing errors by an empty vector and Python by None; map_of translates the
  // other way.
  if (!m.errors.empty()) p.errors = adopt(std::move(m.errors), shape);
  header_from(p, m);
  return p;
}

// Missing errors are accepted. Otherwise both extents must agree, not just the number of cells:
// errors of shape (3, 2) are refused for data of shape (2, 3).
void check_cells(const PyMap& m) {
  if (m.data.ndim() != 2) throw py::value_error("data must be a 2-dimensional array (ny, nx)");
  if (m.errors.is_none()) return;
  py::array_t<float> e = m.errors.cast<py::array_t<float>>();
  if (e.ndim() != 2 || e.shape(0) != m.data.shape(0) || e.shape(1) != m.data.shape(1))
    throw py::value_error("errors must have the shape of data");
}

// The size comes from data alone, which is enough because check_cells has already compared errors
// with it. Everything is copied, so the map can be written without the GIL.
rl::Map map_of(const PyMap& p) {
  check_cells(p);
  rl::Map m;
  header_to(m, p);
  m.ny = static_cast<int32_t>(p.data.shape(0));
  m.nx = static_cast<int32_t>(p.data.shape(1));
  m.data = to_vector(p.data);
  if (!p.errors.is_none()) m.errors = to_vector(p.errors.cast<py::array_t<float>>());
  return m;
}

// ---------------------------------------------------------------- raw runs

struct PyRaw {
  // Not a PyHeader: a raw run has its own texts and parameter blocks, and Python gets them without
  // setters. title is not a field of the run but is put together by raw_title.
  int32_t run = 0;
  std::string instrument, id10, id20, text, title;
  py::array_t<int32_t> medpar, ipar, counts, spectrum_sizes;
  py::array_t<float> rpar1, rpar2, rpar3;
};

// The map sizes of the suite's detectors, by their number of cells, as the
// 2-D unit lays a raw run out; (ny, nx).
bool detector_shape(size_t n, std::vector<py::ssize_t>& shape) {
  // The number of cells alone does not settle a shape, since 1024 could also be 32 x 32, so it is
  // looked up and not computed. For an unlisted number shape is left untouched and the caller
  // keeps the counts flat.
  switch (n) {
    case 16384: shape = {128, 128}; return true;
    case 102400: shape = {320, 320}; return true;
    case 4096: shape = {64, 64}; return true;
    case 1024: shape = {16, 64}; return true;
    default: return false;
  }
}

// The map title of a raw run, built as the 2-D unit builds it: characters
// 61-80 of the text, then the identification left out of the text when the
// text starts with it.
std::string raw_title(const rl::RawRun& r) {
  // Padding to 80 characters makes the substrings below valid for a short text; substr throws when
  // its start lies beyond the end.
  std::string text = r.text;
  text.resize(80, ' ');
  // Padded to 10 so that the comparison covers the blanks as well: the identification AB matches a
  // text that starts with AB and eight blanks, but not one that starts with ABC.
  std::string id10 = r.id10;
  id10.resize(10, ' ');
  // 20 characters from the end of the text plus 30 from its front make 50, the length of a title.
  // When the identification leads the text, the 30 are characters 11-40, otherwise characters
  // 1-30.
  std::string t = text.substr(60, 20) + (text.compare(0, 10, id10) == 0 ? text.substr(10, 30)
                                                                          : text.substr(0, 30));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // For a title of blanks alone t is empty by now and the search returns npos. The minimum turns
  // that into 0, so substr gives an empty text instead of throwing.
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

// The texts are copied and the number blocks moved. The title is built while the run still holds
// the texts it needs.
PyRaw raw_from(rl::RawRun&& r) {
  PyRaw p;
  p.run = r.run;
  p.instrument = r.instrument;
  p.id10 = r.id10;
  p.id20 = r.id20;
  p.title = raw_title(r);
  p.text = r.text;
  std::vector<py::ssize_t> shape;
  // Both sizes are read before their vectors are moved out. A run of 128 spectra with 128 values
  // each also has 16384 counts, but it is not one detector picture, so the counts are shaped only
  // when there is a single spectrum.
  if (r.spectrum_sizes.size() == 1 && detector_shape(r.counts.size(), shape))
    p.counts = adopt(std::move(r.counts), shape);
  else
    p.counts = adopt(std::move(r.counts));
  p.medpar = adopt(std::move(r.medpar));
  p.ipar = adopt(std::move(r.ipar));
  p.spectrum_sizes = adopt(std::move(r.spectrum_sizes));
  p.rpar1 = adopt(std::move(r.rpar[0]));
  p.rpar2 = adopt(std::move(r.rpar[1]));
  p.rpar3 = adopt(std::move(r.rpar[2]));
  return p;
}

// ---------------------------------------------------------------- calls

// The value of a call made without the GIL; its notes become warnings of
// the caller's line.
template <class T, class F>
T unwrap(F&& call, const std::string& path) {
  // The lambda bounds the time without the GIL: it is taken back when the lambda returns, before
  // the result is examined. The call must therefore not touch any Python object, and its callers
  // convert paths and values beforehand.
  auto r = [&] {
    py::gil_scoped_release nogil;
    return call();
  }();
  // A failure is raised before the notes are looked at, so a failed call gives no warnings.
  if (!r) raise_file_error(r.error(), path);
  if (!r.notes().empty()) {
    // This function has no Python frame of its own, so stack level 1 already points at the line
    // that called the module. If the user's filters turn warnings into errors, warn raises here,
    // after the library's call has finished its work.
    py::object warn = py::module_::import("warnings").attr("warn");
    for (const std::string& note : r.notes()) warn(text(note), g_data_warning, 1);
  }
  // Moves the value out of the result, so the large vectors of a map or run are not copied on
  // their way to the arrays.
  return std::move(r).value();
}

// Runs Python code through fs_path, so write_as builds the options while it still holds the GIL.
rl::WriteOptions write_options(const py::object& directory, const std::string& program) {
  rl::WriteOptions o;
  o.directory = fs_path(directory);
  o.program = program;
  return o;
}

// A read by path: the library's reader, then its Python value.
template <class P, class T>
P read_as(const py::object& path, rl::Result<T> (*read)(const std::string&, const rl::ReadLimits&),
          P (*from)(T&&), const rl::ReadLimits& limits = {}) {
  // The types P and T follow from the two function pointers, so a reader cannot be paired with the
  // wrong converter. The path is turned into bytes first; it serves both the reader and, if the
  // library's error names no path, the FileError.
  const std::string p = fs_path(path);
  return from(unwrap<T>([&] { return read(p, limits); }, p));
}

// A write under the first free extension at or after ext; the path written.
template <class P, class T>
py::str write_as(const P& value, const py::object& directory, int32_t ext, T (*to)(const P&),
                 rl::Result<std::string> (*write)(const T&, const rl::WriteOptions&)) {
  // v is a copy of its own, so setting ext on it leaves the caller's object unchanged. The
  // extension given to the call wins over the one stored in the curve or map.
  T v = to(value);
  v.ext = ext;
  const rl::WriteOptions o = write_options(directory, value.program);
  // The name of the file is not known before a free extension is found, so an error without a path
  // of its own names the directory.
  return fs_text(unwrap<std::string>([&] { return write(v, o); }, o.directory));
}

std::string quoted(const std::string& s) { return py::repr(text(s)).cast<std::string>(); }

const char* kModuleDoc = R"(The suite's curve, map and raw-run files as NumPy arrays.

Read and written by the library's own readers and writers, the ones the
Fortran routines qcurv, detmap and numrd use: a file written here is byte for
byte the file those routines write for the same values. Nothing is printed
and the Fortran shared blocks are left as they are; failures raise FileError,
which says what is wrong with which file and keeps the library's message
lines in its attribute lines; what a reader of a written file may meet
comes as a DataWarning. The GIL is released while a file is read or
written, so threads may read different files at once.)";

}  // namespace

PYBIND11_MODULE(_reducelib, m) {
  m.doc() = kModuleDoc;

  // This is the module's own namespace, so classes defined by the source below become attributes
  // of the module.
  py::dict scope = m.attr("__dict__");
  // A class statement takes its __module__ from __name__ in the namespace it runs in. Set this
  // way, the two classes show as reducelib.FileError and reducelib.DataWarning, and pickle looks
  // for them in that package. The real name is put back straight after.
  scope["__name__"] = "reducelib";
  py::exec(kFileErrorCode, scope);
  scope["__name__"] = "reducelib._reducelib";
  // Must come after exec, which creates the classes, and before any function of the module can be
  // called, since raise_file_error and unwrap rely on both objects.
  g_file_error = m.attr("FileError");
  g_data_warning = m.attr("DataWarning");

  // ------------------------------------------------------------ header
  py::class_<PyHeader> header(m, "_Header", "What a curve and a map both carry besides their numbers.");
  // Text fields use text_property and not def_readwrite, because pybind11's own conversion of
  // std::string insists on UTF-8 and would raise on an old Latin-1 title.
  text_property(header, "title", &PyHeader::title, "Title, up to 50 characters, without blanks at either end (a file's layout pads it).");
  // Reading descriptors or one of the lists returns the stored object itself, so
  // c.descriptors["X"] = 1.0 changes the curve directly. Neither such a change nor assigning a
  // whole dict is compared with the name table; that happens only in the constructor.
  header.def_readwrite("run", &PyHeader::run, "Run number, 1 to 999999.")
      .def_readwrite("ext", &PyHeader::ext, "Extension, 0 to 999 (as read; write_curve and write_map take their own).")
      .def_readwrite("descriptors", &PyHeader::descriptors,
                     "dict of descriptor name -> float, in file order; a repeated name is keyed \"name#k\".")
      .def_property_readonly(
          "history", [](const PyHeader& c) { return text(history_text(c.program, c.date, c.mask_text)); },
          "The history record: program tag, date of writing, mask text.")
      .def_readwrite("extra_lines", &PyHeader::extra_lines, "Extra text lines (list of str).")
      .def_readwrite("extra_params", &PyHeader::extra_params, "Extra parameters (list of float).");
  text_property(header, "instrument", &PyHeader::instrument, "Instrument name, up to 3 characters.");
  text_property(header, "program", &PyHeader::program, "Tag of the program that wrote the file (4 characters).");
  text_property(header, "date", &PyHeader::date, "Date and time of writing, as the file has it.");
  text_property(header, "mask_text", &PyHeader::mask_text, "Mask text of the history record.");

  // ------------------------------------------------------------ Curve
  py::class_<PyCurve, PyHeader>(m, "Curve", R"(A reduced 1-D curve I(Q): a "g" file, or an "r" file in reflectometry mode.

Attributes:
    q, i, di: the points (float32 arrays of one length).
    title: up to 50 characters, without blanks at either end.
    run: run number, 1 to 999999.  ext: extension, 0 to 999.
    reflectometry: True for an "r" file (key REFX), False for a "g" file (SANS).
    instrument: up to 3 characters (the key record).
    descriptors: dict of name -> float in file order (32 in a file). A name
        that comes again (the "reserved" entries, blank names) is keyed
        "name#k", k its entry number; the writer writes the plain name.
    program, date, mask_text: the history record (tag, date of writing, mask).
    history: the history record as one text (read-only).
    extra_lines: list of str (at most 10, 80 characters each).
    extra_params: list of float (at most 20).)")
      .def(py::init([](const py::object& q, const py::object& i, const py::object& di,
                       const py::object& title, int32_t run, int32_t ext,
                       const py::object& descriptors, bool reflectometry,
                       const py::object& instrument, const py::object& extra_lines,
                       const py::object& extra_params, const py::object& program,
                       const py::object& mask_text) {
             // The arrays are converted first, each under its own name for the messages, and their
             // lengths compared before the header is built.
             PyCurve c;
             c.q = as_float32(q, "q", 1);
             c.i = as_float32(i, "i", 1);
             c.di = as_float32(di, "di", 1);
             check_points(c);
             c.reflectometry = reflectometry;
             // The mode picks the names once, at construction. Setting reflectometry later changes
             // the flag but leaves the names already in the dict.
             const auto& names = reflectometry ? rl::reflectometry_names() : rl::sans_names();
             // false makes an unknown descriptor name a ValueError. The table starts from zeros,
             // so a value the caller does not give is 0.0.
             header_init(c, title, run, ext, instrument,
                         merged_descriptors(table_dict(names, 32), descriptors, false, "curve"),
                         extra_lines, extra_params, program, mask_text);
             return c;
           }),
           py::arg("q"), py::arg("i"), py::arg("di"), py::arg("title") = py::str(""), py::arg("run") = 1,
           py::arg("ext") = 1, py::arg("descriptors") = py::none(),
           py::arg("reflectometry") = false, py::arg("instrument") = py::str(""),
           py::arg("extra_lines") = py::none(), py::arg("extra_params") = py::none(),
           py::arg("program") = py::str("PY"), py::arg("mask_text") = py::str(""),
           R"(Builds a curve from the points (any array-likes of numbers, converted to
float32; their lengths must agree, else ValueError).

descriptors: values by name; they update the 32 names in force for the mode
(SANS or reflectometry), which start at 0.0. A name not among them is a
ValueError.)")
      .def_property(
          "q", [](const PyCurve& c) { return c.q; },
          [](PyCurve& c, const py::object& v) { c.q = as_float32(v, "q", 1); },
          "Q of each point (float32, 1/A).")
      .def_property(
          "i", [](const PyCurve& c) { return c.i; },
          [](PyCurve& c, const py::object& v) { c.i = as_float32(v, "i", 1); },
          "I(Q) of each point (float32).")
      .def_property(
          "di", [](const PyCurve& c) { return c.di; },
          [](PyCurve& c, const py::object& v) { c.di = as_float32(v, "di", 1); },
          "Error of I(Q) of each point (float32).")
      .def_readwrite("reflectometry", &PyCurve::reflectometry,
                     "True for a reflectometry curve (\"r\" file, key REFX).")
      .def("__len__", [](const PyCurve& c) { return c.q.size(); }, "Number of points.")
      .def("__repr__", [](const PyCurve& c) {
        // Gives, for example, <reducelib.Curve 'water' run 12 ext 1, 200 points, SANS>. The number
        // of points is that of q.
        return "<reducelib.Curve " + quoted(c.title) + " run " + std::to_string(c.run) + " ext " +
               std::to_string(c.ext) + ", " + std::to_string(c.q.size()) + " points, " +
               (c.reflectometry ? "reflectometry" : "SANS") + ">";
      });

  // ------------------------------------------------------------ Map
  py::class_<PyMap, PyHeader>(m, "Map", R"(A reduced 2-D detector map: a "t" file.

Attributes:
    data, errors: float32 arrays of shape (ny, nx); element [y, x] is cell
        (x, y), x running fastest as in the file. errors is None when the
        file has none.
    mask: always None: a suite map carries no per-cell mask, only the name
        of the mask applied (mask_text).
    title, run, ext, instrument, descriptors (dict name -> float in file
    order, repeated names keyed "name#k"), program, date, mask_text,
    history (read-only), extra_lines, extra_params.
    nx, ny, shape: the size (read-only).)")
      .def(py::init([](const py::object& data, const py::object& errors, const py::object& title,
                       int32_t run, int32_t ext, const py::object& descriptors,
                       const py::object& instrument, const py::object& extra_lines,
                       const py::object& extra_params, const py::object& program,
                       const py::object& mask_text) {
             // errors stays None unless given, and its shape is compared with data before the
             // header is built.
             PyMap p;
             p.data = as_float32(data, "data", 2);
             if (!errors.is_none()) p.errors = as_float32(errors, "errors", 2);
             check_cells(p);
             // true lets names that are not in the table through; the first of them becomes entry
             // 33 when the table fills all 32.
             header_init(p, title, run, ext, instrument,
                         merged_descriptors(table_dict(rl::map_names(), 32), descriptors, true, "map"),
                         extra_lines, extra_params, program, mask_text);
             return p;
           }),
           py::arg("data"), py::arg("errors") = py::none(), py::arg("title") = py::str(""),
           py::arg("run") = 1, py::arg("ext") = 1, py::arg("descriptors") = py::none(),
           py::arg("instrument") = py::str(""), py::arg("extra_lines") = py::none(),
           py::arg("extra_params") = py::none(), py::arg("program") = py::str("PY"),
           py::arg("mask_text") = py::str(""),
           R"(Builds a map from a 2-D array-like of shape (ny, nx) (converted to float32)
and optional errors of the same shape (else ValueError).

descriptors: values by name; they update the 32 parameter names of a map,
which start at 0.0; other names are added after them.)")
      .def_property(
          "data", [](const PyMap& p) { return p.data; },
          [](PyMap& p, const py::object& v) { p.data = as_float32(v, "data", 2); },
          "Intensity of each cell, float32 (ny, nx): [y, x] is cell (x, y).")
      .def_property(
          "errors", [](const PyMap& p) { return p.errors; },
          [](PyMap& p, const py::object& v) {
            // Both branches must have one type, hence the explicit py::object. The shape is not
            // compared with data here but when the map is written.
            p.errors = v.is_none() ? py::none() : py::object(as_float32(v, "errors", 2));
          },
          "Error of each cell, float32 (ny, nx), or None.")
      .def_property_readonly("mask", [](const PyMap&) { return py::none(); },
                             "None: a suite map carries no per-cell mask.")
      .def_property_readonly("nx", [](const PyMap& p) { return p.data.ndim() == 2 ? p.data.shape(1) : 0; },
                             "First dimension of the map (x, running fastest).")
      .def_property_readonly("ny", [](const PyMap& p) { return p.data.ndim() == 2 ? p.data.shape(0) : 0; },
                             "Second dimension of the map (y).")
      .def_property_readonly(
          "shape", [](const PyMap& p) { return py::make_tuple(p.data.shape(0), p.data.shape(1)); },
          "(ny, nx), the shape of data.")
      .def("__repr__", [](const PyMap& p) {
        // Python can reshape the shared array in place, and asking a flat array for shape(1) would
        // throw. The text then shows nx 0 and ny 0, so that printing the object still works.
        const auto nx = p.data.ndim() == 2 ? p.data.shape(1) : 0;
        const auto ny = p.data.ndim() == 2 ? p.data.shape(0) : 0;
        return "<reducelib.Map " + quoted(p.title) + " run " + std::to_string(p.run) + " ext " +
               std::to_string(p.ext) + ", nx " + std::to_string(nx) + " x ny " + std::to_string(ny) +
               (p.errors.is_none() ? ", no errors>" : ", with errors>");
      });

  // ------------------------------------------------------------ RawRun
  py::class_<PyRaw> raw(m, "RawRun", R"(A raw instrument run (numor), as read by read_raw.

Attributes:
    run: the run number stored in the file.  instrument: columns 1-4 of the
    identification line.  id10, id20: its two identification texts.
    title: the map title the 2-D unit makes of the run.  text: the free text.
    counts: int32 counts of every spectrum, one after the other; shaped
        (ny, nx) as detmap lays the run out when the run is one spectrum of
        the size of one of the suite's detectors (nx x ny 128 x 128,
        320 x 320, 64 x 64, 64 x 16), else 1-dimensional.
    spectrum_sizes: int32, count values of each spectrum.
    medpar: the 156 instrument integers (int32).
    rpar1, rpar2, rpar3: the real parameter blocks (float32).
    ipar: the integer parameters (int32).)");
  // Read-only means that the attribute cannot be assigned. The elements of the arrays can still be
  // changed in place, which alters this object and not the file.
  raw
      .def_readonly("run", &PyRaw::run, "Run number stored in the file.")
      .def_readonly("counts", &PyRaw::counts, "Counts (int32), shaped as the detector when known.")
      .def_readonly("spectrum_sizes", &PyRaw::spectrum_sizes, "Count values of each spectrum (int32).")
      .def_readonly("medpar", &PyRaw::medpar, "The 156 instrument integers (int32).")
      .def_readonly("rpar1", &PyRaw::rpar1, "Real parameter block 1 (float32).")
      .def_readonly("rpar2", &PyRaw::rpar2, "Real parameter block 2 (float32).")
      .def_readonly("rpar3", &PyRaw::rpar3, "Real parameter block 3 (float32).")
      .def_readonly("ipar", &PyRaw::ipar, "Integer parameters (int32).")
      .def("__repr__", [](const PyRaw& r) {
        // Joins the extents with " x ": counts in the shape (128, 128) show as 128 x 128, and flat
        // counts as a single number.
        std::string shape;
        for (py::ssize_t k = 0; k < r.counts.ndim(); ++k)
          shape += (k ? " x " : "") + std::to_string(r.counts.shape(k));
        return "<reducelib.RawRun run " + std::to_string(r.run) + " " + quoted(r.instrument) + " " +
               quoted(r.title) + ", counts " + shape + ">";
      });
  text_readonly(raw, "instrument", &PyRaw::instrument, "Instrument name (columns 1-4).");
  text_readonly(raw, "id10", &PyRaw::id10, "Identification text, columns 5-14.");
  text_readonly(raw, "id20", &PyRaw::id20, "Identification text, columns 15-34.");
  text_readonly(raw, "title", &PyRaw::title, "Map title made of the run, as detmap makes it.");
  text_readonly(raw, "text", &PyRaw::text, "The run's free text.");

  // The names users see (help(), tracebacks) are those of the package.
  for (const char* name : {"_Header", "Curve", "Map", "RawRun"}) m.attr(name).attr("__module__") = "reducelib";

  // ------------------------------------------------------------ functions
  m.def(
      "read_curve",
      [](const py::object& path, const py::object& max_points) {
        // max_points is taken as an object so that None can be told from a number. None keeps the
        // limit that ReadLimits starts with.
        rl::ReadLimits limits;
        if (!max_points.is_none()) limits.points = max_points.cast<int32_t>();
        return read_as(path, rl::read_curve, curve_from, limits);
      },
      py::arg("path"), py::arg("max_points") = py::none(),
      R"(Reads a 1-D curve file ("g" or "r" file) into a Curve: every point the
file holds, or at most max_points (a file of more is refused as qcurv refuses
it, "TOO MANY S(Q) DATA"). Raises FileError.)");

  m.def(
      "write_curve",
      [](const PyCurve& curve, const py::object& directory, int32_t ext) {
        // curve_of settles the type that is written and raises its ValueError before the library
        // is called. The ext of the curve itself plays no part.
        return write_as(curve, directory, ext, curve_of, rl::write_curve);
      },
      py::arg("curve"), py::arg("directory") = ".", py::arg("ext") = 1,
      R"(Writes the curve into directory under the first free extension at or after
ext (999 wraps to 1); never overwrites. Returns the path written. Raises
FileError, or ValueError when q, i and di differ in length.)");

  m.def(
      "read_map",
      [](const py::object& path, int32_t max_cells) {
        // Only the limit on cells is set; the other limits keep their defaults.
        return read_as(path, rl::read_map, map_from, rl::ReadLimits{.cells = max_cells});
      },
      py::arg("path"), py::arg("max_cells") = rl::ReadLimits{}.cells,
      R"(Reads a 2-D map file ("t" file) into a Map. A map of more than max_cells
cells is refused. Raises FileError.)");

  m.def(
      "write_map",
      [](const PyMap& map, const py::object& directory, int32_t ext) {
        return write_as(map, directory, ext, map_of, rl::write_map);
      },
      py::arg("map"), py::arg("directory") = ".", py::arg("ext") = 1,
      R"(Writes the map into directory under the first free extension at or after
ext (999 wraps to 1); never overwrites. Returns the path written. Raises
FileError, or ValueError when errors and data differ in shape.)");

  m.def(
      "read_raw",
      [](const py::object& path, int32_t max_counts) {
        return read_as(path, rl::read_raw, raw_from, rl::ReadLimits{.counts = max_counts});
      },
      py::arg("path"), py::arg("max_counts") = rl::ReadLimits{}.counts,
      R"(Reads a raw instrument run file into a RawRun. A run of more than max_counts
count values is refused. Raises FileError.)");

#ifdef RL_PYTHON_CONVERT
  // Present only when the module is built with RL_PYTHON_CONVERT, which also brings in the header
  // with the converter's types.
  m.def(
      "convert",
      [](const py::object& path, const std::string& to, const py::object& output, int32_t run,
         int32_t ext, const py::object& notes, int jobs, const py::object& intensity_unit,
         const py::object& q_unit) {
        // All options are read and checked here, with the GIL held. A wrong one raises ValueError
        // or TypeError before any file is opened.
        rl::ConvertOptions o;
        if (to == "nxcansas") o.to = rl::Format::Nxcansas;
        else if (to == "cansas") o.to = rl::Format::Cansas;
        else if (to == "orso") o.to = rl::Format::Orso;
        else if (to == "columns") o.to = rl::Format::Columns;
        else if (to == "curve") o.to = rl::Format::Curve;
        else if (to == "map") o.to = rl::Format::Map;
        else
          throw py::value_error("to must be one of 'nxcansas', 'cansas', 'orso', 'columns', 'curve', 'map', not " +
                                quoted(to));
        if (!output.is_none()) o.output = fs_path(output);
        o.run = run;
        o.ext = ext;
        // The options are checked for a batch and a single file alike, so a negative number is
        // refused even when just one file is given.
        if (jobs < 0) throw py::value_error("jobs must be 0 (the cores) or more");
        o.jobs = jobs;
        // Checked once up front, so that a mistyped unit is a single ValueError and not one
        // FileError for each file of a batch.
        if (!q_unit.is_none()) {
          o.q_unit = q_unit.cast<std::string>();
          if (!rl::is_q_unit(o.q_unit))
            throw py::value_error("q_unit must be a unit of Q (1/A, 1/nm, 1/m), not " + quoted(o.q_unit));
        }
        if (!intensity_unit.is_none()) {
          o.intensity_unit = intensity_unit.cast<std::string>();
          if (!rl::is_intensity_unit(o.intensity_unit))
            throw py::value_error("intensity_unit must be one of '1/cm', '1/m', 'm2/g', 'cm2/g', "
                                  "'arbitrary', not " + quoted(o.intensity_unit));
        }
        // The paths written are file names, so they are decoded by fs_text and not as UTF-8 text.
        auto texts = [](const std::vector<std::string>& v) {
          py::list l;
          for (const auto& s : v) l.append(fs_text(s));
          return l;
        };
        // Only a list or tuple counts as a batch. A str can be iterated too, and a looser test
        // would take its characters for file names.
        if (py::isinstance<py::list>(path) || py::isinstance<py::tuple>(path)) {
          // A batch: one entry per file, the paths written or its FileError.
          std::vector<std::string> ps;
          // All paths are converted before the work starts, so one entry that is no path raises
          // TypeError with nothing converted yet.
          for (const auto& x : path) ps.push_back(fs_path(py::reinterpret_borrow<py::object>(x)));
          // One slot per input, made in advance. The callback fills slot k in whatever order the
          // results arrive, which keeps the returned list in input order.
          std::vector<rl::Converted> outs(ps.size());
          {
            // The inner block ends the time without the GIL before the list is built. The callback
            // runs in that time, so it only copies C++ values.
            py::gil_scoped_release nogil;
            rl::convert_all(ps, o, [&](size_t k, const rl::Converted& c) { outs[k] = c; });
          }
          py::list l;
          // The notes of a file are handed over whether or not it succeeded. A failure becomes an
          // entry of the list: for three files of which the second fails, the result is paths,
          // FileError, paths.
          for (size_t k = 0; k < ps.size(); ++k) {
            if (!notes.is_none())
              for (const auto& n : outs[k].notes) notes.attr("append")(py::str(n));
            if (outs[k].written) l.append(texts(*outs[k].written));
            else l.append(file_error_of(outs[k].written.error(), ps[k]));
          }
          return py::object(l);
        }
        const std::string p = fs_path(path);
        std::vector<std::string> got;
        // For a single file a failure is raised by unwrap, so the notes gathered in got reach the
        // caller's list only when the conversion succeeds.
        auto paths = unwrap<std::vector<std::string>>([&] { return rl::convert(p, o, &got); }, p);
        if (!notes.is_none())
          for (const auto& n : got) notes.attr("append")(py::str(n));
        return py::object(texts(paths));
      },
      py::arg("path"), py::arg("to") = "nxcansas", py::arg("output") = py::none(),
      py::arg("run") = 0, py::arg("ext") = 1, py::arg("notes") = py::none(),
      py::arg("jobs") = 1, py::arg("intensity_unit") = py::none(), py::arg("q_unit") = py::none(),
      R"(Converts one file, as sasconv does: to "nxcansas", "cansas", "orso" or
"columns" (export of a curve or map), "curve" (import into suite curve
files) or "map" (import of NXcanSAS 2-D data or a Qx Qy I dI column table
into suite 2-D files). output: None (beside the input, or "." for an
import), a directory, or for one export the file itself. run, ext: run (0:
the file's own) and first extension of imported curves or maps. notes: a list that receives the
converter's notes. Returns the list of paths written. Raises FileError.
path may also be a list (or tuple) of files: they are converted jobs at a
time in worker processes (0: as many as the cores; 1: one after the other),
as sasconv -j does, and a list comes back with one entry per file in its
order: the list of paths written, or the FileError of that file (not
raised). Imports are written in input order whatever jobs is.
intensity_unit: for an export, what I is in ("1/cm", "1/m", "m2/g", "cm2/g",
"arbitrary"); None: the unit the curve recorded on import, else "arbitrary".
q_unit: for an import of a column file whose header states no unit of Q,
what Q is in ("1/A", "1/nm", "1/m"); None: 1/A, said in a note.)");
#endif
}
