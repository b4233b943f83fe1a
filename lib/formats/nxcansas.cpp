// NXcanSAS (HDF5): curves and maps out, curves in.
//
// A file is built in memory (HDF5's core driver) and published whole, so a
// failed write leaves nothing. The reader finds groups by their
// canSAS_class (NX_class when that is missing), refuses every dataset
// larger than kMaxValues before reading it, and keeps HDF5's own error
// printing off the terminal.
#include "curve/typed.h"  // title_text: the one title rule
#include "formats/nxcansas.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>

#include "curve/names.h"
#include "formats/grid.h"
#include "formats/isolate.h"
#include "formats/metadata.h"
#include "formats/publish.h"
#include "formats/text.h"
#include "formats/units.h"
#include "reducelib/formats.hpp"
#include "text/field.h"

namespace reducelib::formats {

namespace {

// ---- Handles -------------------------------------------------------------

// An HDF5 identifier closed with its own close call.
class H {
 public:
  // An empty handle: id_ is -1, so ok() is false and the destructor calls nothing. The open
  // helpers return this to report a missing object.
  H() = default;
  // Takes ownership of id. A negative id, as HDF5 returns on failure, may be passed in as it is:
  // it is held but never closed, and the caller tests ok() afterwards.
  H(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  H(const H&) = delete;
  H& operator=(const H&) = delete;
  // The source is set to -1 so that one identifier has one owner; without that, both destructors
  // would close it.
  H(H&& o) noexcept : id_(o.id_), close_(o.close_) { o.id_ = -1; }
  // Closes what this handle held before taking the new identifier, so assigning to a handle in use
  // does not leak the old object.
  H& operator=(H&& o) noexcept {
    reset();
    id_ = o.id_;
    close_ = o.close_;
    o.id_ = -1;
    return *this;
  }
  ~H() { reset(); }
  // Setting id_ to -1 after the close makes a second reset(), or the destructor after it, do
  // nothing.
  void reset() {
    if (id_ >= 0 && close_) close_(id_);
    id_ = -1;
  }
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }
  // Gives up ownership without closing. write_file uses it to call the close function itself and
  // look at the status, which the destructor discards.
  hid_t release() {
    const hid_t id = id_;
    id_ = -1;
    return id;
  }

 private:
  hid_t id_ = -1;
  herr_t (*close_)(hid_t) = nullptr;
};

// HDF5 prints its error stack on stderr unless told not to; the thread-safe
// library keeps that setting per thread.
void quiet() {
  thread_local const bool once = [] {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

// ---- Writing -------------------------------------------------------------

// A failed HDF5 call while building a file in memory.
struct WriteFailed {};

// Passes a valid identifier through, so a creating call can be wrapped in place:
// H(check(H5...create...), close). On failure the throw happens before any H is built, and the
// handles already made are closed as the stack unwinds up to write_file.
hid_t check(hid_t id) {
  if (id < 0) throw WriteFailed{};
  return id;
}
// The counterpart of check() for calls that return a status instead of an identifier.
void check_status(herr_t s) {
  if (s < 0) throw WriteFailed{};
}

// A fixed-length UTF-8 type of n bytes. HDF5 refuses strings of size 0, hence the minimum of 1.
// With null padding no terminator is needed, so "neutron" takes exactly 7 bytes.
H text_type(size_t n) {
  H t(check(H5Tcopy(H5T_C_S1)), H5Tclose);
  check_status(H5Tset_size(t.get(), std::max<size_t>(n, 1)));
  check_status(H5Tset_strpad(t.get(), H5T_STR_NULLPAD));
  check_status(H5Tset_cset(t.get(), H5T_CSET_UTF8));
  return t;
}

// The string type of attributes and the scalar space, made once per file
// written rather than once per object; each thread writes its own file.
struct Shared {
  H vtext, scalar;
};
thread_local const Shared* shared = nullptr;

// Attributes are variable-length UTF-8 strings, as NeXus readers expect.
void attr_text(hid_t obj, const char* name, const std::string& value) {
  // Creating an attribute that is already there fails, so a name can be given to an object once.
  H a(check(H5Acreate2(obj, name, shared->vtext.get(), shared->scalar.get(), H5P_DEFAULT,
                       H5P_DEFAULT)),
      H5Aclose);
  // For a variable-length string the library expects the address of a char pointer, not the
  // characters themselves. The text ends at its first NUL byte.
  const char* p = value.c_str();
  check_status(H5Awrite(a.get(), shared->vtext.get(), &p));
}

// Writes a one-dimensional attribute even for a single value, as with {0} for a curve. The file
// type is little-endian on every host; the library converts from the native type.
void attr_ints(hid_t obj, const char* name, const std::vector<int32_t>& v) {
  const hsize_t n = v.size();
  H space(check(H5Screate_simple(1, &n, nullptr)), H5Sclose);
  H a(check(H5Acreate2(obj, name, H5T_STD_I32LE, space.get(), H5P_DEFAULT, H5P_DEFAULT)),
      H5Aclose);
  check_status(H5Awrite(a.get(), H5T_NATIVE_INT32, v.data()));
}

// Creates a group and labels it for both kinds of reader: NX_class for NeXus, canSAS_class for
// canSAS. A null cansas_class leaves the second label out. The parent must exist already, and the
// name must be new in it.
H group(hid_t parent, const char* name, const char* nx_class, const char* cansas_class) {
  H g(check(H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT)), H5Gclose);
  attr_text(g.get(), "NX_class", nx_class);
  if (cansas_class) attr_text(g.get(), "canSAS_class", cansas_class);
  return g;
}

// Returns the open dataset so the caller can add attributes to it, as metadata() does for terms;
// other callers drop the result and so close it at once.
H text_dataset(hid_t parent, const char* name, const std::string& value) {
  H type = text_type(value.size());
  H d(check(H5Dcreate2(parent, name, type.get(), shared->scalar.get(), H5P_DEFAULT,
                       H5P_DEFAULT, H5P_DEFAULT)),
      H5Dclose);
  // The type is at least one byte long, so an empty value needs one byte to write from. That byte
  // is NUL, and read_text, which stops at the first NUL, gives back an empty string.
  const std::string buf = value.empty() ? std::string(1, '\0') : value;
  check_status(H5Dwrite(d.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data()));
  return d;
}

void number(hid_t parent, const char* name, double value, const char* unit) {
  H d(check(H5Dcreate2(parent, name, H5T_IEEE_F64LE, shared->scalar.get(), H5P_DEFAULT,
                       H5P_DEFAULT,
                       H5P_DEFAULT)),
      H5Dclose);
  check_status(H5Dwrite(d.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value));
  // The definition's spelling: "A" is the ampere there.
  if (unit && std::strcmp(unit, "none") != 0)
    attr_text(d.get(), "units", std::strcmp(unit, "A") == 0 ? "angstrom" : unit);
}

// Single-precision values as the suite holds them, of shape dims.
H floats(hid_t parent, const char* name, const std::vector<hsize_t>& dims, const float* v,
         const char* unit) {
  // The library reads as many floats from v as the product of dims says, and nothing here can
  // check that v holds them. Both write_nxcansas functions compare the lengths first.
  H space(check(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr)),
          H5Sclose);
  H d(check(H5Dcreate2(parent, name, H5T_IEEE_F32LE, space.get(), H5P_DEFAULT,
                       H5P_DEFAULT, H5P_DEFAULT)),
      H5Dclose);
  check_status(H5Dwrite(d.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, v));
  if (unit) attr_text(d.get(), "units", unit);
  return d;
}

// Numbered member names that sort by name in their order ("term01").
std::string numbered(const char* stem, size_t k, int digits) {
  // Zero padding makes name order equal to number order while k has no more digits than asked for:
  // k = 7 gives "term07" with 2 digits and "note007" with 3. The reader lists members by name and
  // relies on this to get terms and notes back in order.
  char b[48];
  std::snprintf(b, sizeof b, "%s%0*zu", stem, digits, k);
  return b;
}

// The metadata groups of an entry: instrument with source, collimation,
// apertures and detector, sample, process (terms) and note.
template <class T>
void metadata(hid_t entry, const T& x, const FreeForm& f, const std::string& mask_name) {
  const auto& d = x.descriptors;
  std::vector<std::pair<const Place*, double>> set;
  for (const auto& p : places())
    if (auto v = to_place(p, d)) set.push_back({&p, *v});
  auto fields = [&](hid_t g, Group which) {
    for (const auto& [p, v] : set)
      if (p->group == which) {
        number(g, p->nx_field, v, p->unit);
        // SasView 5 takes the collimation length from "distance".
        if (which == Group::Collimation) number(g, "distance", v, p->unit);
      }
  };
  {
    H inst = group(entry, "sasinstrument", "NXinstrument", "SASinstrument");
    text_dataset(inst.get(), "name", x.instrument);
    {
      H src = group(inst.get(), "sassource", "NXsource", "SASsource");
      text_dataset(src.get(), "radiation", "neutron");
      fields(src.get(), Group::Source);
    }
    {
      H col = group(inst.get(), "sascollimation01", "NXcollimator", "SAScollimation");
      fields(col.get(), Group::Collimation);
    }
    // Apertures belong to the instrument in the definition.
    for (Group a : {Group::SourceAperture, Group::SampleAperture}) {
      bool any = false;
      for (const auto& [p, v] : set) any = any || p->group == a;
      if (!any) continue;
      const std::string name = std::string("sasaperture_") + aperture_name(a);
      H ap = group(inst.get(), name.c_str(), "NXaperture", "SASaperture");
      attr_text(ap.get(), "name", aperture_name(a));
      text_dataset(ap.get(), "shape", "slit");
      fields(ap.get(), a);
    }
    {
      H det = group(inst.get(), "sasdetector01", "NXdetector", "SASdetector");
      text_dataset(det.get(), "name", "detector");
      fields(det.get(), Group::Detector);
    }
  }
  {
    H sample = group(entry, "sassample", "NXsample", "SASsample");
    text_dataset(sample.get(), "name", rl::files::title_text(x.title));
    // canSAS XML's name of it, which readers of the first NXcanSAS files take.
    text_dataset(sample.get(), "ID", rl::files::title_text(x.title));
    fields(sample.get(), Group::Sample);
  }
  {
    H proc = group(entry, "sasprocess01", "NXprocess", "SASprocess");
    text_dataset(proc.get(), "name", "reducelib");
    // ISO 8601; the suite's own text travels in the notes.
    if (auto date = iso_date(x.history.date)) text_dataset(proc.get(), "date", *date);
    if (!mask_name.empty()) text_dataset(proc.get(), "mask_file", mask_name);
    for (size_t k = 0; k < f.terms.size(); ++k) {
      const auto& t = f.terms[k];
      H ds = text_dataset(proc.get(), numbered("term", k + 1, 2).c_str(), t.value);
      attr_text(ds.get(), "name", t.name);
      attr_text(ds.get(), "units", t.unit);
    }
  }
  {
    H note = group(entry, "sasnote", "NXcollection", "SASnote");
    for (size_t k = 0; k < f.notes.size(); ++k)
      text_dataset(note.get(), numbered("note", k + 1, 3).c_str(), f.notes[k]);
  }
}

// The file's own attributes (NXroot) and its one entry.
H entry_group(hid_t file, const std::string& path, const std::string& title, int32_t run) {
  attr_text(file, "NX_class", "NXroot");
  attr_text(file, "default", "sasentry01");
  const size_t slash = path.find_last_of('/');
  attr_text(file, "file_name", slash == std::string::npos ? path : path.substr(slash + 1));
  attr_text(file, "file_time", iso_now());
  attr_text(file, "creator", "reducelib");
  H e = group(file, "sasentry01", "NXentry", "SASentry");
  attr_text(e.get(), "version", "1.1");
  attr_text(e.get(), "default", "sasdata01");
  text_dataset(e.get(), "definition", "NXcanSAS");
  text_dataset(e.get(), "title", title);
  text_dataset(e.get(), "run", std::to_string(run));
  return e;
}

// The data group, with the mask the definition requires: a suite file has
// no mask of its cells, so none is excluded (all false, I's shape).
H data_group(hid_t entry, const char* axes, const std::vector<hsize_t>& dims) {
  H g = group(entry, "sasdata01", "NXdata", "SASdata");
  attr_text(g.get(), "signal", "I");
  attr_text(g.get(), "I_axes", axes);
  attr_text(g.get(), "mask", "Mask");
  size_t n = 1;
  for (hsize_t k : dims) n *= static_cast<size_t>(k);
  const std::vector<int8_t> none(n, 0);
  H space(check(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr)), H5Sclose);
  H d(check(H5Dcreate2(g.get(), "Mask", H5T_STD_I8LE, space.get(), H5P_DEFAULT, H5P_DEFAULT,
                       H5P_DEFAULT)),
      H5Dclose);
  check_status(H5Dwrite(d.get(), H5T_NATIVE_INT8, H5S_ALL, H5S_ALL, H5P_DEFAULT, none.data()));
  return g;
}

// The memory of the file images a thread builds, kept for its next file:
// fresh pages for every image (about 2 MB a map) cost the kernel more than
// libhdf5's own work on them. An image of more than kKeptImage is let go.
struct ImageMemory {
  static constexpr size_t kKeptImage = size_t{64} << 20;
  char* p = nullptr;
  size_t cap = 0;
  bool lent = false;
  ~ImageMemory() { std::free(p); }
};
thread_local ImageMemory image_memory;

// libhdf5's core driver allocates its image through these.
void* image_malloc(size_t size, H5FD_file_image_op_t, void* udata) {
  auto* m = static_cast<ImageMemory*>(udata);
  if (m->lent) return std::malloc(size);
  if (size > m->cap) {
    std::free(m->p);
    m->p = static_cast<char*>(std::malloc(size));
    m->cap = m->p ? size : 0;
    if (!m->p) return nullptr;
  }
  m->lent = true;
  return m->p;
}
void* image_realloc(void* ptr, size_t size, H5FD_file_image_op_t op, void* udata) {
  auto* m = static_cast<ImageMemory*>(udata);
  // The driver's first write of a new file reallocates nothing.
  if (!ptr && !m->lent) return image_malloc(size, op, udata);
  if (ptr != m->p || !m->lent) return std::realloc(ptr, size);
  if (size > m->cap) {
    char* q = static_cast<char*>(std::realloc(m->p, size));
    if (!q) return nullptr;
    m->p = q;
    m->cap = size;
  }
  return m->p;
}
herr_t image_free(void* ptr, H5FD_file_image_op_t, void* udata) {
  auto* m = static_cast<ImageMemory*>(udata);
  if (ptr != m->p || !m->lent) {
    std::free(ptr);
    return 0;
  }
  m->lent = false;
  if (m->cap > ImageMemory::kKeptImage) {
    std::free(m->p);
    m->p = nullptr;
    m->cap = 0;
  }
  return 0;
}
void* image_memcpy(void* dest, const void* src, size_t size, H5FD_file_image_op_t, void*) {
  return std::memcpy(dest, src, size);
}
void* udata_copy(void* udata) { return udata; }
herr_t udata_free(void*) { return 0; }

// Two files of the core driver without a backing file, open at once, are
// one file to libhdf5 1.10 ("already open", whatever their names): one
// image is built at a time in the process. libhdf5 runs one call at a time
// anyway.
std::mutex one_image;

// Writes a new file with fill(file). It is built in memory (HDF5's core
// driver, no backing file) and published whole in one write: no name of it
// exists while libhdf5 works, so a crash leaves nothing. (The 1.8 object
// formats, compact layout and untracked times all cost libhdf5 more per
// object here, not less.) size: about the bytes of the data.
template <class F>
Result<void> write_file(const std::string& path, size_t size, F fill) {
  quiet();
  std::lock_guard<std::mutex> lock(one_image);
  std::string_view image;
  try {
    H fapl(check(H5Pcreate(H5P_FILE_ACCESS)), H5Pclose);
    check_status(
        H5Pset_fapl_core(fapl.get(), std::max<size_t>(size + (size >> 3), 1 << 16), 0));
    H5FD_file_image_callbacks_t cb = {image_malloc, image_memcpy, image_realloc, image_free,
                                      udata_copy,   udata_free,   &image_memory};
    check_status(H5Pset_file_image_callbacks(fapl.get(), &cb));
    Shared sh;
    sh.vtext = H(check(H5Tcopy(H5T_C_S1)), H5Tclose);
    check_status(H5Tset_size(sh.vtext.get(), H5T_VARIABLE));
    check_status(H5Tset_cset(sh.vtext.get(), H5T_CSET_UTF8));
    sh.scalar = H(check(H5Screate(H5S_SCALAR)), H5Sclose);
    struct Scope {
      explicit Scope(const Shared* s) { shared = s; }
      ~Scope() { shared = nullptr; }
    } scope(&sh);
    H file(check(H5Fcreate("reducelib-image", H5F_ACC_TRUNC, H5P_DEFAULT, fapl.get())),
           H5Fclose);
    fill(file.get());
    check_status(H5Fflush(file.get(), H5F_SCOPE_LOCAL));
    // The image is the driver's memory itself, up to the end of the file.
    const ssize_t n = H5Fget_file_image(file.get(), nullptr, 0);
    if (n <= 0 || !image_memory.lent || static_cast<size_t>(n) > image_memory.cap)
      throw WriteFailed{};
    image = std::string_view(image_memory.p, static_cast<size_t>(n));
    auto r = publish(path, image);
    if (H5Fclose(file.release()) < 0 && r)
      return file_error(path, "cannot be written: the HDF5 library could not finish it");
    return r;
  } catch (const WriteFailed&) {
    return file_error(path, "cannot be written: the HDF5 library could not write it");
  }
}

// Q and its resolution in the definition's spelling of 1/A.
constexpr const char* kQUnit = "1/angstrom";

// |Q| of each cell from its components.
std::vector<float> q_modulus(const std::vector<float>& qx, const std::vector<float>& qy) {
  std::vector<float> q(qx.size());
  for (size_t k = 0; k < q.size(); ++k)
    q[k] = static_cast<float>(std::sqrt(double(qx[k]) * qx[k] + double(qy[k]) * qy[k]));
  return q;
}

// Q of every cell of a map, from its beam centre (cm, from the low edge of
// cell 0), pixel sizes (mm), sample-detector distance (m) and wavelength (A).
// A cell's centre is at (x + 1/2) pixel sizes.
Result<std::pair<std::vector<float>, std::vector<float>>> map_q(const Map& m,
                                                                const std::string& path) {
  std::string missing;
  // Descriptor numbers count from 1: beam centre x and y, pixel size x and y, distance,
  // wavelength. A value of 0 counts as not set, for the centre too. The loop goes through all six
  // so that one message names everything missing.
  for (int e : {2, 3, 18, 19, 5, 6}) {
    if (descriptor(m.descriptors, e) == 0.0f || !std::isfinite(descriptor(m.descriptors, e))) {
      const std::string name = static_cast<size_t>(e) <= m.descriptors.size()
                                   ? m.descriptors[e - 1].name : "";
      missing += (missing.empty() ? "" : ", ") + std::to_string(e) +
                 (name.empty() ? "" : " \"" + name + "\"");
    }
  }
  if (!missing.empty())
    return file_error(path, "the map's geometry is incomplete for Qx, Qy: descriptor" +
                                std::string(missing.find(',') != std::string::npos ? "s " : " ") +
                                missing + " not set");
  // Everything is brought to millimetres, so that the ratios below are pure numbers. For example,
  // a centre of 32 cm becomes 320 and a distance of 10 m becomes 10000.
  const double x0 = descriptor(m.descriptors, 2) * 10.0, y0 = descriptor(m.descriptors, 3) * 10.0;
  const double px = descriptor(m.descriptors, 18), py = descriptor(m.descriptors, 19);
  const double sdd = descriptor(m.descriptors, 5) * 1000.0;
  const double k4 = 4.0 * M_PI / descriptor(m.descriptors, 6);
  // With t = r / SDD = tan 2theta and s = sqrt(1 + t^2):
  // sin theta = t / sqrt(2 s (s + 1)), free of cancellation at small angles,
  // and Qx = Q dx / r = k4 (dx / SDD) / sqrt(2 s (s + 1)).
  const size_t n = static_cast<size_t>(m.nx) * static_cast<size_t>(m.ny);
  // The working is in double precision and only the results are narrowed to float, the type in
  // which the file stores them.
  std::vector<float> qx(n), qy(n);
  // 1 + tx^2 once per column; the cell loop then has no branch and runs as
  // vector instructions (this file is built without errno from sqrt).
  std::vector<double> tx(static_cast<size_t>(m.nx)), tx1(tx.size());
  for (int32_t x = 0; x < m.nx; ++x) {
    // With 5 mm pixels, a centre at 320 mm and a distance of 10000 mm, cell 63 has its centre at
    // 63.5 * 5 = 317.5 mm, so tx is -0.00025. Cells below the beam centre get negative values, and
    // Qx keeps that sign.
    tx[x] = ((x + 0.5) * px - x0) / sdd;
    tx1[x] = 1.0 + tx[x] * tx[x];
  }
  for (int32_t y = 0; y < m.ny; ++y) {
    const double ty = ((y + 0.5) * py - y0) / sdd, ty2 = ty * ty;
    // Row y starts at y * nx, the layout of the map's own cells and of the [y][x] datasets. The
    // cast comes before the multiplication so that a large map does not overflow 32 bits.
    float* const ox = qx.data() + static_cast<size_t>(y) * m.nx;
    float* const oy = qy.data() + static_cast<size_t>(y) * m.nx;
    for (int32_t x = 0; x < m.nx; ++x) {
      const double s = std::sqrt(tx1[x] + ty2);
      // Near the beam s is about 1, the root is 2 and f is about 2 pi / wavelength. At 6 A that is
      // 1.0472, so the tx of -0.00025 above gives a Qx of -0.000262 1/A. At the centre itself
      // nothing is divided by r, so the result is 0 and not NaN.
      const double f = k4 / std::sqrt(2.0 * s * (s + 1.0));
      ox[x] = static_cast<float>(f * tx[x]);
      oy[x] = static_cast<float>(f * ty);
    }
  }
  return std::make_pair(std::move(qx), std::move(qy));
}

// ---- Reading -------------------------------------------------------------

std::optional<std::string> read_attr_text(hid_t obj, const char* name) {
  if (H5Aexists(obj, name) <= 0) return std::nullopt;
  H a(H5Aopen(obj, name, H5P_DEFAULT), H5Aclose);
  if (!a.ok()) return std::nullopt;
  H type(H5Aget_type(a.get()), H5Tclose);
  H space(H5Aget_space(a.get()), H5Sclose);
  if (!type.ok() || !space.ok() || H5Tget_class(type.get()) != H5T_STRING) return std::nullopt;
  const hssize_t n = H5Sget_simple_extent_npoints(space.get());
  // Some writers store a single string as an array of one, so arrays are accepted, within a limit
  // that keeps the buffers small.
  if (n < 1 || n > 64) return std::nullopt;
  if (H5Tis_variable_str(type.get()) > 0) {
    std::vector<char*> p(static_cast<size_t>(n), nullptr);
    // The memory type takes over the character set of the stored type, because HDF5 does not
    // convert between ASCII and UTF-8 strings and the read would fail.
    H mem(H5Tcopy(H5T_C_S1), H5Tclose);
    if (!mem.ok() || H5Tset_size(mem.get(), H5T_VARIABLE) < 0 ||
        H5Tset_cset(mem.get(), H5Tget_cset(type.get())) < 0 ||
        H5Aread(a.get(), mem.get(), p.data()) < 0)
      return std::nullopt;
    std::string s = p[0] ? std::string(p[0], strnlen(p[0], 1 << 20)) : "";
    // The library allocated every string of the array, not just the one that is kept, so all are
    // given back, and only after the first has been copied.
    H5Dvlen_reclaim(mem.get(), space.get(), H5P_DEFAULT, p.data());
    return s;
  }
  const size_t size = H5Tget_size(type.get());
  if (size == 0 || size > (1u << 20)) return std::nullopt;
  // H5Aread always delivers the whole attribute, so the buffer has room for all n elements
  // although only the first is kept.
  std::string buf(size * static_cast<size_t>(n), '\0');
  if (H5Aread(a.get(), type.get(), buf.data()) < 0) return std::nullopt;
  // Stops at the first NUL within the first element. A string that fills its size has no
  // terminator, which is why the search is bounded.
  buf.resize(strnlen(buf.data(), size));
  return buf;
}

// Members of a group in name order.
std::vector<std::string> members(hid_t g) {
  std::vector<std::string> names;
  H5G_info_t info{};
  if (H5Gget_info(g, &info) < 0) return names;
  for (hsize_t k = 0; k < info.nlinks && k < 100000; ++k) {
    // The first call, without a buffer, asks for the length, which leaves out the terminator. The
    // second writes the name and a NUL, so it needs n + 1 bytes, and the extra byte is cut off
    // afterwards.
    const ssize_t n = H5Lget_name_by_idx(g, ".", H5_INDEX_NAME, H5_ITER_INC, k, nullptr, 0,
                                         H5P_DEFAULT);
    if (n <= 0 || n > 4096) continue;
    std::string s(static_cast<size_t>(n) + 1, '\0');
    if (H5Lget_name_by_idx(g, ".", H5_INDEX_NAME, H5_ITER_INC, k, s.data(), s.size(),
                           H5P_DEFAULT) < 0)
      continue;
    s.resize(static_cast<size_t>(n));
    names.push_back(std::move(s));
  }
  return names;
}

// What one read of a file has met and may still take. The reader of a
// file runs on one thread; each thread reads its own.
struct Reading {
  std::vector<std::string> links;                     // external links met, not followed
  std::set<std::pair<unsigned long, haddr_t>> seen;   // groups visited
  unsigned long long values_left = kMaxValues;        // for the whole file
};
thread_local Reading* reading = nullptr;

// The kind of object a link leads to. External links (and links of kinds
// libhdf5 does not define) are not followed: they could make the reader
// open any file of the user's, or a FIFO.
H5O_type_t kind_of(hid_t g, const std::string& name) {
  if (H5Lexists(g, name.c_str(), H5P_DEFAULT) <= 0) return H5O_TYPE_UNKNOWN;
  H5L_info_t link{};
  if (H5Lget_info(g, name.c_str(), &link, H5P_DEFAULT) < 0) return H5O_TYPE_UNKNOWN;
  if (link.type != H5L_TYPE_HARD && link.type != H5L_TYPE_SOFT) {
    std::string to;
    if (link.type == H5L_TYPE_EXTERNAL && link.u.val_size > 0 && link.u.val_size < 8192) {
      std::string val(link.u.val_size, '\0');
      const char* file = nullptr;
      const char* obj = nullptr;
      unsigned flags = 0;
      if (H5Lget_val(g, name.c_str(), val.data(), val.size(), H5P_DEFAULT) >= 0 &&
          H5Lunpack_elink_val(val.data(), val.size(), &flags, &file, &obj) >= 0 && file && obj)
        to = std::string(" (to ") + file + ":" + obj + ")";
    }
    if (reading &&
        std::find(reading->links.begin(), reading->links.end(), name + to) == reading->links.end())
      reading->links.push_back(name + to);
    return H5O_TYPE_UNKNOWN;
  }
  H5O_info_t info{};
  if (H5Oget_info_by_name(g, name.c_str(), &info, H5P_DEFAULT) < 0) return H5O_TYPE_UNKNOWN;
  return info.type;
}

// False when the group g was visited before in this read (a soft or hard
// link to a group already seen), else notes it.
bool first_visit(hid_t g) {
  H5O_info_t info{};
  if (H5Oget_info(g, &info) < 0) return false;
  return !reading || reading->seen.insert({info.fileno, info.addr}).second;
}

// The canSAS class of a group: canSAS_class, else from NX_class.
std::string class_of(hid_t g) {
  // canSAS_class wins even when it disagrees with NX_class. A group with neither, or with an
  // NX_class not in the table, has the empty class, which matches none of the classes the reader
  // compares with.
  if (auto c = read_attr_text(g, "canSAS_class")) return *c;
  static const std::pair<const char*, const char*> kNx[] = {
      {"NXentry", "SASentry"},         {"NXdata", "SASdata"},
      {"NXinstrument", "SASinstrument"}, {"NXdetector", "SASdetector"},
      {"NXsource", "SASsource"},       {"NXcollimator", "SAScollimation"},
      {"NXaperture", "SASaperture"},   {"NXsample", "SASsample"},
      {"NXprocess", "SASprocess"},     {"NXnote", "SASnote"}};
  if (auto n = read_attr_text(g, "NX_class")) {
    // Files of the first NXcanSAS drafts put the canSAS class there.
    if (n->rfind("SAS", 0) == 0) return *n;
    for (auto [nx, sas] : kNx)
      if (*n == nx) return sas;
  }
  return "";
}

// Gives an empty handle when the name is missing or belongs to a group, so a caller needs just the
// one test with ok().
H open_dataset(hid_t g, const std::string& name) {
  if (kind_of(g, name) != H5O_TYPE_DATASET) return {};
  return H(H5Dopen2(g, name.c_str(), H5P_DEFAULT), H5Dclose);
}

// Why the values of dataset d cannot be taken as the file gives them: kept
// in other files (external storage, a virtual dataset), or far more than the
// file stores (unwritten chunks and fill values: a file of kilobytes could
// claim millions of values).
std::optional<std::string> unbacked(hid_t d, unsigned long long values, size_t size) {
  H dcpl(H5Dget_create_plist(d), H5Pclose);
  if (!dcpl.ok()) return "cannot be read";
  if (H5Pget_layout(dcpl.get()) == H5D_VIRTUAL)
    return "is a virtual dataset made of other files; not read";
  if (H5Pget_external_count(dcpl.get()) > 0) {
    char file[512] = {};
    off_t offset = 0;
    hsize_t bytes = 0;
    H5Pget_external(dcpl.get(), 0, sizeof file, file, &offset, &bytes);
    return std::string("is stored in an external file (") + file + "); not read";
  }
  if (values == 0) return std::nullopt;
  const unsigned long long need = values * size, stored = H5Dget_storage_size(d);
  // Compressed chunks: no more than deflate's most (about 1032 to 1).
  const unsigned long long most = H5Pget_nfilters(dcpl.get()) > 0 ? stored * 1100 : stored;
  if (need > most)
    return "claims " + std::to_string(values) + " values but the file stores " +
           std::to_string(stored) + " bytes of them (unwritten or fill values); refused";
  return std::nullopt;
}

// Values of a numeric dataset (any rank), refused when larger than kMaxValues.
Result<std::vector<double>> read_values(hid_t d, const std::string& what,
                                        std::vector<hsize_t>* shape = nullptr) {
  auto refuse = [&](const std::string& why) { return Error{"", "", what + " " + why}; };
  H type(H5Dget_type(d), H5Tclose);
  H space(H5Dget_space(d), H5Sclose);
  if (!type.ok() || !space.ok()) return refuse("cannot be read");
  const H5T_class_t c = H5Tget_class(type.get());
  if (c != H5T_FLOAT && c != H5T_INTEGER) return refuse("is not numeric");
  const int rank = H5Sget_simple_extent_ndims(space.get());
  if (rank < 0 || rank > 8) return refuse("has a damaged shape");
  std::vector<hsize_t> dims(static_cast<size_t>(rank));
  if (rank > 0 && H5Sget_simple_extent_dims(space.get(), dims.data(), nullptr) < 0)
    return refuse("has a damaged shape");
  unsigned long long total = 1;
  for (hsize_t n : dims) {
    if (n != 0 && total > kMaxValues / n) {
      total = kMaxValues + 1;
      break;
    }
    total *= n;
  }
  if (total > kMaxValues)
    return refuse("claims more than " + std::to_string(kMaxValues) + " values; refused");
  if (auto why = unbacked(d, total, H5Tget_size(type.get()))) return refuse(*why);
  if (reading) {
    if (total > reading->values_left)
      return refuse("would bring the file's values past " + std::to_string(kMaxValues) +
                    "; refused");
    reading->values_left -= total;
  }
  std::vector<double> v(static_cast<size_t>(total));
  if (total > 0 && H5Dread(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()) < 0)
    return refuse("cannot be read (damaged file?)");
  if (shape) *shape = dims;
  return v;
}

// A text dataset (scalar or the first element), or a number as text.
std::optional<std::string> read_text(hid_t g, const std::string& name) {
  H d = open_dataset(g, name);
  if (!d.ok()) return std::nullopt;
  H type(H5Dget_type(d.get()), H5Tclose);
  H space(H5Dget_space(d.get()), H5Sclose);
  if (!type.ok() || !space.ok()) return std::nullopt;
  const H5T_class_t c = H5Tget_class(type.get());
  if (c == H5T_FLOAT || c == H5T_INTEGER) {
    auto v = read_values(d.get(), name);
    if (!v || v->empty()) return std::nullopt;
    char b[32];
    // 17 significant digits give a double back exactly, and whole numbers print without a point: a
    // run stored as 1234 becomes "1234", which read_file can parse.
    std::snprintf(b, sizeof b, "%.17g", (*v)[0]);
    return std::string(b);
  }
  if (c != H5T_STRING) return std::nullopt;
  const hssize_t n = H5Sget_simple_extent_npoints(space.get());
  if (n < 1 || n > 65536) return std::nullopt;
  // Only the first element is read.
  H mspace(H5Screate(H5S_SCALAR), H5Sclose);
  H fspace(H5Scopy(space.get()), H5Sclose);
  // The selection starts at 0 and takes 1 along every dimension, which is the first element
  // whatever the rank. A scalar space has no dimensions to select from and is already one element.
  if (H5Sget_simple_extent_ndims(space.get()) > 0) {
    std::vector<hsize_t> start(static_cast<size_t>(H5Sget_simple_extent_ndims(space.get())), 0),
        count(start.size(), 1);
    if (H5Sselect_hyperslab(fspace.get(), H5S_SELECT_SET, start.data(), nullptr, count.data(),
                            nullptr) < 0)
      return std::nullopt;
  }
  if (H5Tis_variable_str(type.get()) > 0) {
    char* p = nullptr;
    H mem(H5Tcopy(H5T_C_S1), H5Tclose);
    if (!mem.ok() || H5Tset_size(mem.get(), H5T_VARIABLE) < 0 ||
        H5Tset_cset(mem.get(), H5Tget_cset(type.get())) < 0 ||
        H5Dread(d.get(), mem.get(), mspace.get(), fspace.get(), H5P_DEFAULT, &p) < 0)
      return std::nullopt;
    std::string s = p ? std::string(p, strnlen(p, 1 << 20)) : "";
    // Reclaimed with the one-element memory space, since only one pointer was filled; the
    // dataset's own space could describe many more.
    H5Dvlen_reclaim(mem.get(), mspace.get(), H5P_DEFAULT, &p);
    return s;
  }
  const size_t size = H5Tget_size(type.get());
  if (size == 0 || size > (1u << 20)) return std::nullopt;
  std::string buf(size, '\0');
  if (H5Dread(d.get(), type.get(), mspace.get(), fspace.get(), H5P_DEFAULT, buf.data()) < 0)
    return std::nullopt;
  buf.resize(strnlen(buf.data(), size));
  // Strings padded with blanks, as Fortran programs write them, have no NUL to stop at, so the
  // padding is removed here. Blanks at the end of other strings are kept as part of the text.
  if (H5Tget_strpad(type.get()) == H5T_STR_SPACEPAD)
    while (!buf.empty() && buf.back() == ' ') buf.pop_back();
  return buf;
}

// A single number with its unit.
std::optional<std::pair<double, std::string>> read_number(hid_t g, const std::string& name) {
  H d = open_dataset(g, name);
  if (!d.ok()) return std::nullopt;
  auto v = read_values(d.get(), name);
  // Only the first value counts. NaN and infinity are treated like a missing field, so they do not
  // reach the descriptors.
  if (!v || v->empty() || !std::isfinite((*v)[0])) return std::nullopt;
  // An empty unit means that the file gives none; read_metadata then takes the value to be in the
  // place's own unit already.
  return std::make_pair((*v)[0], read_attr_text(d.get(), "units").value_or(""));
}

// Groups below g (to a few levels) whose class is in `wanted`, in name order.
void find_groups(hid_t g, int depth, std::vector<std::pair<std::string, H>>& out) {
  if (depth > 4) return;
  for (const auto& name : members(g)) {
    if (kind_of(g, name) != H5O_TYPE_GROUP) continue;
    H sub(H5Gopen2(g, name.c_str(), H5P_DEFAULT), H5Gclose);
    if (!sub.ok()) continue;
    const std::string c = class_of(sub.get());
    if (c == "SASdata" || c == "SASentry" || !first_visit(sub.get())) continue;
    find_groups(sub.get(), depth + 1, out);
    out.push_back({c + "\n" + name, std::move(sub)});
  }
}

// Whether a dataset holds a value: a text not blank, or numbers (which
// are not read: they count against the file's values).
bool holds_something(hid_t g, const std::string& name) {
  H d = open_dataset(g, name);
  if (!d.ok()) return false;
  H type(H5Dget_type(d.get()), H5Tclose);
  H space(H5Dget_space(d.get()), H5Sclose);
  if (!type.ok() || !space.ok()) return true;
  if (H5Tget_class(type.get()) == H5T_STRING) {
    const auto text = read_text(g, name);
    return !text || !rl::trimmed(*text).empty();
  }
  return H5Sget_simple_extent_npoints(space.get()) > 0;
}

// The groups of sample and instrument items.
bool item_class(const std::string& c) {
  return c == "SASsample" || c == "SASinstrument" || c == "SASsource" || c == "SAScollimation" ||
         c == "SASaperture" || c == "SASdetector" || c == "SAStransmission_spectrum";
}

// The sample and instrument items of an entry that no descriptor holds:
// "SASsample/x_position", "SASdetector[2]/SDD" (the second group of its
// class), a subgroup by its name, a transmission spectrum whole. taken:
// the (group, dataset) whose value a descriptor holds.
void unplaced_items(const std::vector<std::pair<std::string, H>>& groups,
                    const std::set<std::pair<size_t, std::string>>& taken,
                    std::vector<std::string>& out) {
  std::map<std::string, int> count, seen;
  for (const auto& [key, h] : groups) ++count[key.substr(0, key.find('\n'))];
  auto add = [&](std::string n) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
  };
  for (size_t k = 0; k < groups.size(); ++k) {
    const std::string c = groups[k].first.substr(0, groups[k].first.find('\n'));
    if (!item_class(c)) continue;
    const int nth = ++seen[c];
    const std::string label = count[c] > 1 ? c + "[" + std::to_string(nth) + "]" : c;
    if (c == "SAStransmission_spectrum") {
      add(label);
      continue;
    }
    const hid_t g = groups[k].second.get();
    for (const auto& m : members(g)) {
      const H5O_type_t t = kind_of(g, m);
      if (t == H5O_TYPE_GROUP) {
        H sub(H5Gopen2(g, m.c_str(), H5P_DEFAULT), H5Gclose);
        if (sub.ok() && !item_class(class_of(sub.get())) && !members(sub.get()).empty())
          add(label + "/" + m);
        continue;
      }
      if (t != H5O_TYPE_DATASET || taken.count({k, m})) continue;
      // The instrument's name is the curve's; an aperture's tells which it is.
      if (m == "name" && (c == "SASinstrument" || c == "SASaperture")) continue;
      if (holds_something(g, m)) add(label + "/" + m);
    }
  }
}

// The standard places found in an entry, and its free-form places; the
// names of the sample and instrument items without a place in unplaced.
void read_metadata(hid_t entry, PlaceValues& pv, FreeForm& f, std::string& instrument,
                   std::vector<std::string>& notes, const std::string& where,
                   std::vector<std::string>& unplaced) {
  std::vector<std::pair<std::string, H>> groups;
  find_groups(entry, 0, groups);
  // The group and dataset each value found came from; a later one of the
  // same descriptor replaces it (from_places).
  std::map<int, std::pair<size_t, std::string>> source;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    const std::string& key = groups[gi].first;
    const std::string c = key.substr(0, key.find('\n'));
    const std::string name = key.substr(key.find('\n') + 1);
    const hid_t g = groups[gi].second.get();
    if (c == "SASinstrument") {
      if (auto n = read_text(g, "name")) instrument = *n;
    } else if (c == "SASprocess") {
      const bool ours = read_text(g, "name").value_or("") == "reducelib";
      // term01 ... term99, term100 ...: in the order of their numbers.
      auto names = members(g);
      std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() < b.size();
      });
      for (const auto& m : names) {
        if (m.rfind("term", 0) != 0 || !ours) continue;
        H d = open_dataset(g, m);
        if (!d.ok()) continue;
        Term t;
        t.name = read_attr_text(d.get(), "name").value_or("");
        t.unit = read_attr_text(d.get(), "units").value_or("");
        t.value = read_text(g, m).value_or("");
        f.terms.push_back(std::move(t));
      }
    } else if (c == "SASnote" || c == "SASprocessnote") {
      for (const auto& m : members(g))
        if (auto s = read_text(g, m)) f.notes.push_back(*s);
    }
    Group which;
    bool placed = true;
    if (c == "SASdetector") which = Group::Detector;
    else if (c == "SASsource") which = Group::Source;
    else if (c == "SAScollimation") which = Group::Collimation;
    else if (c == "SASsample") which = Group::Sample;
    else if (c == "SASaperture") {
      std::string an = read_attr_text(g, "name").value_or(read_text(g, "name").value_or(name));
      std::transform(an.begin(), an.end(), an.begin(), ::tolower);
      if (an.find("source") != std::string::npos) which = Group::SourceAperture;
      else if (an.find("sample") != std::string::npos) which = Group::SampleAperture;
      else placed = false;
    } else placed = false;
    if (!placed) continue;
    for (const auto& p : places()) {
      if (p.group != which) continue;
      std::string field = p.nx_field;
      auto v = read_number(g, field);
      // Some writers give the collimation length as "distance" (our
      // exports give both, the same).
      if (which == Group::Collimation) {
        auto d = read_number(g, "distance");
        if (!v && d) v = d, field = "distance";
        else if (v && d && *v == *d) source[-p.entry] = {gi, "distance"};  // held too
      }
      if (!v) continue;
      double value = v->first;
      const std::string& u = v->second;
      source[p.entry] = {gi, field};
      if (p.entry == kSpreadEntry && (u == "%" || u == "percent")) {
        // A relative spread: back to the absolute FWHM of the place.
        pv.found.push_back({&p, value});  // converted below once the wavelength is known
        pv.found.back().second = -value;  // marked relative
        continue;
      }
      if (std::strcmp(p.unit, "K") == 0) {
        if (u == "C" || u == "degC" || u == "celsius") value += 273.15;
        else if (!u.empty() && u != "K") {
          notes.push_back(where + ": temperature in unknown unit \"" + u + "\" ignored");
          continue;
        }
      } else if (std::strcmp(p.unit, "none") != 0 && !u.empty()) {
        auto conv = convert_length(value, u, p.unit);
        if (!conv) {
          notes.push_back(where + ": " + p.nx_field + " in unknown unit \"" + u + "\" ignored");
          continue;
        }
        value = *conv;
      }
      pv.found.push_back({&p, value});
    }
  }
  std::set<std::pair<size_t, std::string>> taken;
  for (const auto& [entry_no, at] : source) taken.insert(at);
  unplaced_items(groups, taken, unplaced);
  // A spread given relative (%) becomes absolute with the wavelength.
  double wl = 0;
  for (const auto& [p, v] : pv.found)
    if (p->entry == kWavelengthEntry) wl = v;
  for (auto& [p, v] : pv.found)
    if (p->entry == kSpreadEntry && v < 0) v = -v * wl / 100.0;
}

// The dataset of I's uncertainties: named by I, else by the data group.
std::string uncertainty_name(hid_t data, hid_t di) {
  std::string name = read_attr_text(di, "uncertainties")
                         .value_or(read_attr_text(di, "uncertainty").value_or(""));
  if (name.empty()) name = read_attr_text(data, "I_uncertainties").value_or("");
  if (name.empty()) name = read_attr_text(data, "I_uncertainty").value_or("Idev");
  return name;
}

// Turns one SASdata group into a curve.
// unit: what I is in, as the file states it (a note for it is the
// caller's: an export of our own restates the unit its curve had).
Result<Curve> read_data(hid_t data, const std::string& where, bool foreign,
                        std::vector<std::string>& notes, IntensityUnit& unit) {
  auto fail = [&](const std::string& what) { return Error{"", "", where + ": " + what}; };
  const std::string signal = read_attr_text(data, "signal").value_or("I");
  std::string axes = read_attr_text(data, "I_axes").value_or("Q");
  const std::string qname = axes.substr(0, axes.find(','));
  H di = open_dataset(data, signal);
  if (!di.ok()) return fail("has no intensity dataset \"" + signal + "\"");
  std::vector<hsize_t> ishape, qshape;
  auto iv = read_values(di.get(), signal, &ishape);
  if (!iv) return fail(iv.error().message);
  if (ishape.size() != 1)
    return fail("holds " + std::to_string(ishape.size()) + "-D data; only 1-D data become a curve" +
                (ishape.size() == 2 ? " (a 2-D entry becomes a map with --to map)" : ""));
  H dq = open_dataset(data, qname);
  if (!dq.ok()) return fail("has no Q dataset \"" + qname + "\"");
  auto qv = read_values(dq.get(), qname, &qshape);
  if (!qv) return fail(qv.error().message);
  if (qv->size() != iv->size())
    return fail(qname + " has " + std::to_string(qv->size()) + " values and " + signal + " " +
                std::to_string(iv->size()));
  const std::string qunit = read_attr_text(dq.get(), "units").value_or("");
  double qf = 1.0;
  if (qunit.empty()) {
    notes.push_back(where + ": Q has no units; taken as 1/A");
  } else {
    auto f = q_unit_factor(qunit);
    if (!f) return fail(f.error().message);
    qf = *f;
  }
  unit = intensity_unit(read_attr_text(di.get(), "units").value_or(""));
  const double ifac = unit.factor;
  const std::string ename = uncertainty_name(data, di.get());
  std::vector<double> ev;
  H de = open_dataset(data, ename);
  if (de.ok()) {
    auto e = read_values(de.get(), ename);
    if (!e) return fail(e.error().message);
    if (e->size() != iv->size())
      return fail(ename + " has " + std::to_string(e->size()) + " values and " + signal + " " +
                  std::to_string(iv->size()));
    ev = std::move(*e);
  } else {
    notes.push_back(where + ": no uncertainties (" + ename + "); written as 0");
  }
  // What a suite curve has no place for, said (our own exports carry a
  // Q resolution that their descriptors give again).
  if (foreign) {
    std::string res = read_attr_text(dq.get(), "resolutions").value_or("");
    for (const char* n : {"Qdev", "dQw", "dQl"})
      if (res.find(n) == std::string::npos && kind_of(data, n) == H5O_TYPE_DATASET)
        res += (res.empty() ? "" : ",") + std::string(n);
    if (!res.empty()) notes.push_back(resolution_note(where, res));
  }
  // The one rule of every importer for the points (text.h).
  for (double& q : *qv) q *= qf;
  for (double& i : *iv) i *= ifac;
  for (double& e : ev) e *= ifac;
  RawPoints p;
  p.q = std::move(*qv);
  p.i = std::move(*iv);
  p.di = std::move(ev);
  if (p.di.empty()) p.di.assign(p.q.size(), 0.0);  // said above
  Curve c;
  if (auto bad = take_points(c, p, foreign, where, &notes)) return fail(*bad);
  return c;
}

// ---- Reading maps ----------------------------------------------------------

// A SASdata group of 2-D data: the map's cells and its Q grid.
struct MapData {
  Map map;
  QGrid grid;
};

// The factor that takes the values of a Q dataset to 1/A ("unit" too, as
// early NXcanSAS writers spell the attribute).
Result<double> q_factor(hid_t d, const std::string& where, const std::string& name,
                        std::vector<std::string>& notes) {
  const std::string u =
      read_attr_text(d, "units").value_or(read_attr_text(d, "unit").value_or(""));
  if (u.empty()) {
    notes.push_back(where + ": " + name + " has no units; taken as 1/A");
    return 1.0;
  }
  return q_unit_factor(u);
}

// Cells of the mask dataset that are true (excluded); -1 and *why when it
// cannot be read. Booleans are an enumeration over an integer in HDF5.
long masked_cells(hid_t d, size_t cells, std::string* why) {
  H type(H5Dget_type(d), H5Tclose);
  H space(H5Dget_space(d), H5Sclose);
  if (!type.ok() || !space.ok()) return *why = "cannot be read", -1;
  const H5T_class_t c = H5Tget_class(type.get());
  if (c != H5T_ENUM && c != H5T_INTEGER) return *why = "is not boolean or integer", -1;
  if (H5Sget_simple_extent_npoints(space.get()) != static_cast<hssize_t>(cells))
    return *why = "has not as many cells as I", -1;
  H mem(H5Tget_native_type(type.get(), H5T_DIR_ASCEND), H5Tclose);
  const size_t size = mem.ok() ? H5Tget_size(mem.get()) : 0;
  if (size == 0 || size > 8) return *why = "cannot be read", -1;
  if (auto u = unbacked(d, cells, size)) return *why = *u, -1;
  if (reading) {
    if (cells > reading->values_left)
      return *why = "would bring the file's values past " + std::to_string(kMaxValues), -1;
    reading->values_left -= cells;
  }
  std::vector<unsigned char> b(cells * size);
  if (cells && H5Dread(d, mem.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, b.data()) < 0)
    return *why = "cannot be read (damaged file?)", -1;
  long n = 0;
  for (size_t k = 0; k < cells; ++k)
    n += std::any_of(b.begin() + k * size, b.begin() + (k + 1) * size,
                     [](unsigned char x) { return x != 0; });
  return n;
}

// Turns one SASdata group of 2-D data (I of shape rows y, columns x) into a
// map: cell x + y nx is element [y][x], its Q from datasets Qx and Qy, or
// from the first two planes of a Q of shape (2 or 3, rows, columns).
// unit: what I is in, as the file states it (the note is the caller's).
Result<MapData> read_map_data(hid_t data, const std::string& where,
                              std::vector<std::string>& notes, IntensityUnit& unit) {
  auto fail = [&](const std::string& what) { return Error{"", "", where + ": " + what}; };
  const std::string signal = read_attr_text(data, "signal").value_or("I");
  H di = open_dataset(data, signal);
  if (!di.ok()) return fail("has no intensity dataset \"" + signal + "\"");
  std::vector<hsize_t> ishape, shape;
  auto iv = read_values(di.get(), signal, &ishape);
  if (!iv) return fail(iv.error().message);
  if (ishape.size() != 2)
    return fail("holds " + std::to_string(ishape.size()) + "-D data; only 2-D data become a map" +
                (ishape.size() == 1 ? " (a 1-D entry becomes a curve with --to curve)" : ""));
  if (ishape[0] == 0 || ishape[1] == 0) return fail("holds a map of no cells");
  MapData out;
  Map& m = out.map;
  m.ny = static_cast<int32_t>(ishape[0]);
  m.nx = static_cast<int32_t>(ishape[1]);
  const size_t cells = iv->size();
  QGrid& g = out.grid;
  g.nx = m.nx;
  g.ny = m.ny;
  H dx = open_dataset(data, "Qx"), dy = open_dataset(data, "Qy");
  if (dx.ok() && dy.ok()) {
    for (auto [d, name, v] :
         {std::tuple{dx.get(), "Qx", &g.qx}, std::tuple{dy.get(), "Qy", &g.qy}}) {
      auto q = read_values(d, name, &shape);
      if (!q) return fail(q.error().message);
      if (shape != ishape) return fail(std::string(name) + " is not of I's shape");
      auto f = q_factor(d, where, name, notes);
      if (!f) return fail(f.error().message);
      for (double& x : *q) x *= *f;
      *v = std::move(*q);
    }
  } else {
    std::string axes = read_attr_text(data, "I_axes").value_or("Q");
    std::string qname = axes.substr(0, axes.find(','));
    H dq = open_dataset(data, qname);
    if (!dq.ok() && qname != "Q") dq = open_dataset(data, qname = "Q");
    if (!dq.ok())
      return fail("has no Qx and Qy datasets and no Q dataset \"" + qname +
                  "\": the Q of its cells is missing");
    auto q = read_values(dq.get(), qname, &shape);
    if (!q) return fail(q.error().message);
    if (shape == ishape)
      return fail("has " + qname + " of I's shape (|Q|) but no Qx and Qy datasets: the "
                  "direction of each cell's Q is missing");
    if (shape.size() != 3 || shape[0] < 2 || shape[1] != ishape[0] || shape[2] != ishape[1])
      return fail(qname + " is neither of I's shape nor Qx, Qy planes of it: the Q of its "
                  "cells is missing");
    auto f = q_factor(dq.get(), where, qname, notes);
    if (!f) return fail(f.error().message);
    g.qx.assign(q->begin(), q->begin() + cells);
    g.qy.assign(q->begin() + cells, q->begin() + 2 * cells);
    for (auto* v : {&g.qx, &g.qy})
      for (double& x : *v) x *= *f;
  }
  unit = intensity_unit(
      read_attr_text(di.get(), "units").value_or(read_attr_text(di.get(), "unit").value_or("")));
  const double ifac = unit.factor;
  const std::string ename = uncertainty_name(data, di.get());
  H de = open_dataset(data, ename);
  std::vector<double> ev;
  if (de.ok()) {
    auto e = read_values(de.get(), ename, &shape);
    if (!e) return fail(e.error().message);
    if (shape != ishape) return fail(ename + " is not of " + signal + "'s shape");
    ev = std::move(*e);
  } else {
    notes.push_back(where + ": no uncertainties (" + ename + "); the map has no errors");
  }
  if (auto mname = read_attr_text(data, "mask")) {
    H dm = open_dataset(data, *mname);
    std::string why;
    const long n = dm.ok() ? masked_cells(dm.get(), cells, &why) : 0;
    if (!dm.ok()) notes.push_back(where + ": the mask \"" + *mname + "\" is not in the file");
    else if (n < 0) return fail("mask " + *mname + " " + why);
    else if (n > 0)
      notes.push_back(where + ": " + std::to_string(n) + " of " + std::to_string(cells) +
                      " cells masked in the file; written with their values and errors (a "
                      "suite map has no mask)");
  }
  m.data.resize(cells);
  if (!ev.empty()) m.errors.resize(cells);
  size_t bad = 0;
  for (size_t k = 0; k < cells; ++k) {
    m.data[k] = static_cast<float>((*iv)[k] * ifac);
    if (!ev.empty()) m.errors[k] = static_cast<float>(ev[k] * ifac);
    bad += !std::isfinite(m.data[k]) || (!ev.empty() && !std::isfinite(m.errors[k]));
  }
  if (bad)
    notes.push_back(where + ": " + std::to_string(bad) +
                    " cells not finite (NaN or infinite); written as they are");
  return out;
}

// ---- Reading a file ----------------------------------------------------------

// What an entry gives every data group it holds.
struct EntryRecords {
  std::string title, run, instrument;
  bool foreign = true;  // without the free-form places of our own export
  PlaceValues pv;
  FreeForm f;
};

// The title, run and instrument of an entry, as a suite file holds them.
template <class T>
void take_records(T& x, const EntryRecords& e) {
  x.title = e.title;
  x.instrument = e.instrument;
  char* end = nullptr;
  const long r = std::strtol(e.run.c_str(), &end, 10);
  x.run = (!e.run.empty() && *end == '\0' && r >= 1 && r <= 999999) ? static_cast<int32_t>(r) : 0;
}

template <class T>
void fit_records(T& x, const std::string& where, std::vector<std::string>& notes) {
  // A title is one line of a suite file.
  for (char& ch : x.title)
    if (static_cast<unsigned char>(ch) < 32) ch = ' ';
  if (x.title.size() > 50) {
    notes.push_back(where + ": title cut to 50 characters");
    x.title.resize(50);
  }
  if (x.instrument.size() > 3) x.instrument.resize(3);
}

// A foreign file's intensity unit: named when the values are kept as they
// are, and carried in an extra line so that an export states it again.
template <class T>
void foreign_unit(T& x, const IntensityUnit& unit, const std::string& where,
                  std::vector<std::string>& notes, size_t most_lines) {
  if (unit.kind != IntensityKind::Absolute)
    notes.push_back(where + ": intensity in \"" +
                    (unit.text.empty() ? std::string("no unit stated") : unit.text) +
                    "\", kept as it is");
  if (auto line = intensity_line(unit); line && x.extra_lines.size() < most_lines)
    x.extra_lines.push_back(*line);
}

// One data group as a curve.
Result<Curve> take(hid_t data, const EntryRecords& e, const std::string& where,
                   std::vector<std::string>& notes, const std::string& path, Curve*) {
  IntensityUnit unit;
  auto c = read_data(data, where, e.foreign, notes, unit);
  if (!c) return c;
  Curve& cv = *c;
  take_records(cv, e);
  std::string problem;
  if (!decode(e.f, cv, &problem)) {
    if (!problem.empty()) return file_error(path, problem);
    static const std::vector<std::string> kNames(std::begin(rl::curve::kSansNames),
                                                 std::end(rl::curve::kSansNames));
    cv.descriptors = from_places(e.pv, false, kNames);
    foreign_unit(cv, unit, where, notes, 10);
  }
  fit_records(cv, where, notes);
  return c;
}

// One data group as a map, its geometry from the standard places or the grid.
Result<Map> take(hid_t data, const EntryRecords& e, const std::string& where,
                 std::vector<std::string>& notes, const std::string& path, Map*) {
  IntensityUnit unit;
  auto d = read_map_data(data, where, notes, unit);
  if (!d) return d.error();
  Map& m = d->map;
  take_records(m, e);
  std::string problem;
  if (!decode(e.f, m, &problem)) {
    if (!problem.empty()) return file_error(path, problem);
    m.descriptors = from_places(e.pv, false, map_names());
    foreign_unit(m, unit, where, notes, 512);
  }
  fit_records(m, where, notes);
  if (auto g = place_geometry(m, d->grid, where, notes); !g) return g.error();
  return std::move(m);
}

// The curves or maps of a file, one per data group they can be made of.
template <class T>
Result<std::vector<T>> read_file(hid_t file, const std::string& path,
                                 std::vector<std::string>* notes_out) {
  std::vector<std::string> notes;
  std::vector<T> out;
  std::string skipped;
  size_t entries = 0;
  std::vector<std::string> unplaced;  // of every entry, one note for the file
  for (const auto& en : members(file)) {
    if (kind_of(file, en) != H5O_TYPE_GROUP) continue;
    H entry(H5Gopen2(file, en.c_str(), H5P_DEFAULT), H5Gclose);
    if (!entry.ok() || class_of(entry.get()) != "SASentry") continue;
    if (!first_visit(entry.get())) {
      notes.push_back(path + " " + en + ": a second name of an entry already read; read once");
      continue;
    }
    ++entries;
    const std::string where = path + " " + en;
    EntryRecords rec;
    std::vector<std::string> items;
    read_metadata(entry.get(), rec.pv, rec.f, rec.instrument, notes, where, items);
    rec.title = read_text(entry.get(), "title").value_or("");
    rec.run = read_text(entry.get(), "run").value_or("");
    Curve probe;
    rec.foreign = !decode(rec.f, probe);  // a foreign file's points at Q = 0 are dropped
    // Our own exports hold every descriptor in the free-form places.
    if (rec.foreign)
      for (auto& n : items)
        if (std::find(unplaced.begin(), unplaced.end(), n) == unplaced.end())
          unplaced.push_back(std::move(n));
    for (const auto& dn : members(entry.get())) {
      if (kind_of(entry.get(), dn) != H5O_TYPE_GROUP) continue;
      H data(H5Gopen2(entry.get(), dn.c_str(), H5P_DEFAULT), H5Gclose);
      if (!data.ok() || class_of(data.get()) != "SASdata") continue;
      if (!first_visit(data.get())) {
        notes.push_back(where + "/" + dn +
                        ": a second name of a data group already read; read once");
        continue;
      }
      auto x = take(data.get(), rec, where + "/" + dn, notes, path, static_cast<T*>(nullptr));
      if (!x) {
        if (!x.error().path.empty()) return x.error();
        skipped += (skipped.empty() ? "" : "; ") + x.error().message;
        continue;
      }
      out.push_back(std::move(*x));
    }
  }
  std::string links;
  if (reading)
    for (const auto& l : reading->links) {
      notes.push_back(path + ": external link " + l + " not followed");
      links += "; external link " + l + " not followed";
    }
  if (out.empty()) {
    if (!skipped.empty()) return Error{path, "", skipped + links};
    constexpr bool maps = std::is_same_v<T, Map>;
    return file_error(path, !entries ? "has no SASentry group (not an NXcanSAS file)"
                            : maps   ? "has no 2-D SASdata group"
                                     : "has no 1-D SASdata group");
  }
  if (!skipped.empty()) notes.push_back(skipped + " (not imported)");
  if (auto n = not_kept_note(path, "sample and instrument items", std::is_same_v<T, Map>, unplaced))
    notes.push_back(*n);
  if (notes_out) notes_out->insert(notes_out->end(), notes.begin(), notes.end());
  return out;
}

// Opens a file image and reads it within the bounds of one read.
template <class T>
Result<std::vector<T>> read_image(const void* data, size_t size, const std::string& name,
                                  std::vector<std::string>* notes) {
  quiet();
  if (!has_hdf5_signature(std::string(static_cast<const char*>(data), std::min<size_t>(size, 8))))
    return file_error(name, "is not an HDF5 file");
  // The library copies the image and releases its copy on close (with
  // H5LT_FILE_IMAGE_DONT_RELEASE libhdf5 1.10 loses its own record of it).
  H file(H5LTopen_file_image(const_cast<void*>(data), size, 0), H5Fclose);
  if (!file.ok()) return file_error(name, "cannot be opened as HDF5 (damaged or truncated)");
  Reading r;
  struct Scope {
    explicit Scope(Reading* x) { reading = x; }
    ~Scope() { reading = nullptr; }
  } scope(&r);
  auto out = read_file<T>(file.get(), name, notes);
  // A file libhdf5 cannot close cleanly is damaged, whatever it gave.
  if (H5Fclose(file.release()) < 0)
    return file_error(name, "the HDF5 library could not close it cleanly (damaged file?)");
  return out;
}

template <class T>
Result<std::vector<T>> read_here(const std::string& path, std::vector<std::string>* notes) {
  auto bytes = slurp(path, size_t{1} << 31);
  if (!bytes) return bytes.error();
  return read_image<T>(bytes->data(), bytes->size(), path, notes);
}

}  // namespace

bool nxcansas_available() { return true; }

// Counts what is open in all files at once: files, groups, datasets, types and attributes. A count
// that is higher after a call than before it shows a handle that was not closed. The library
// returns a negative number on failure.
long open_hdf5_objects() { return static_cast<long>(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL)); }

Result<std::vector<Curve>> read_nxcansas_image(const void* data, size_t size,
                                               const std::string& name,
                                               std::vector<std::string>* notes) {
  return read_image<Curve>(data, size, name, notes);
}

Result<std::vector<Map>> read_nxcansas_maps_image(const void* data, size_t size,
                                                  const std::string& name,
                                                  std::vector<std::string>* notes) {
  return read_image<Map>(data, size, name, notes);
}

Result<std::vector<Curve>> read_nxcansas_here(const std::string& path,
                                              std::vector<std::string>* notes) {
  return read_here<Curve>(path, notes);
}

Result<std::vector<Map>> read_nxcansas_maps_here(const std::string& path,
                                                 std::vector<std::string>* notes) {
  return read_here<Map>(path, notes);
}

}  // namespace reducelib::formats

namespace reducelib {

using namespace formats;

Result<void> write_nxcansas(const Curve& c, const std::string& path) {
  if (c.q.size() != c.i.size() || c.q.size() != c.di.size())
    return file_error(path, "the curve's Q, I and dI differ in length");
  const std::vector<float> qdev = c.reflectometry ? std::vector<float>{} : pinhole_qdev(c);
  // A reflectivity is a ratio, which the definition's list of I units does
  // not hold: it is stated as arbitrary (the ORSO export says what it is).
  const std::string unit =
      c.reflectometry ? "arbitrary" : stated_intensity_unit(c.extra_lines);
  return write_file(path, 4 * 4 * c.q.size() + (64 << 10), [&](hid_t file) {
    H e = entry_group(file, path, rl::files::title_text(c.title), c.run);
    {
      const std::vector<hsize_t> n = {c.q.size()};
      H d = data_group(e.get(), "Q", n);
      attr_ints(d.get(), "Q_indices", {0});
      H q = floats(d.get(), "Q", n, c.q.data(), kQUnit);
      if (!qdev.empty()) attr_text(q.get(), "resolutions", "Qdev");
      H i = floats(d.get(), "I", n, c.i.data(), unit.c_str());
      attr_text(i.get(), "uncertainties", "Idev");
      floats(d.get(), "Idev", n, c.di.data(), unit.c_str());
      if (!qdev.empty()) floats(d.get(), "Qdev", n, qdev.data(), kQUnit);
    }
    metadata(e.get(), c, encode(c, false), "");
  });
}

Result<void> write_nxcansas(const Map& m, const std::string& path) {
  const size_t n = static_cast<size_t>(std::max(m.nx, 0)) * static_cast<size_t>(std::max(m.ny, 0));
  if (m.nx <= 0 || m.ny <= 0 || m.data.size() != n || (!m.errors.empty() && m.errors.size() != n))
    return file_error(path, "the map's size and cells do not agree");
  auto q = map_q(m, path);
  if (!q) return q.error();
  std::string mask = m.history.mask;
  while (!mask.empty() && mask.back() == ' ') mask.pop_back();
  return write_file(path, 4 * 4 * n + (64 << 10), [&](hid_t file) {
    H e = entry_group(file, path, rl::files::title_text(m.title), m.run);
    {
      // Rows are y, columns x: element [y][x] is cell x + y * nx.
      const std::vector<hsize_t> dims = {static_cast<hsize_t>(m.ny), static_cast<hsize_t>(m.nx)};
      // The definition's 2-D form: both axes of I are Q, a Q of I's shape
      // (|Q| of each cell), with its components Qx and Qy beside it.
      H d = data_group(e.get(), "Q,Q", dims);
      attr_ints(d.get(), "Q_indices", {0, 1});
      const std::string unit = stated_intensity_unit(m.extra_lines);
      H i = floats(d.get(), "I", dims, m.data.data(), unit.c_str());
      if (!m.errors.empty()) {
        attr_text(i.get(), "uncertainties", "Idev");
        floats(d.get(), "Idev", dims, m.errors.data(), unit.c_str());
      }
      floats(d.get(), "Q", dims, q_modulus(q->first, q->second).data(), kQUnit);
      floats(d.get(), "Qx", dims, q->first.data(), kQUnit);
      floats(d.get(), "Qy", dims, q->second.data(), kQUnit);
    }
    metadata(e.get(), m, encode(m, false), mask);
  });
}

Result<std::vector<Curve>> read_nxcansas(const std::string& path,
                                         std::vector<std::string>* notes) {
  if (auto e = refuse_irregular(path)) return *e;
  // libhdf5 runs in a worker: a damaged file can crash it (docs/bad-inputs.md).
  if (in_worker()) return read_nxcansas_here(path, notes);
  return read_in_worker(Job::NxcansasCurves, path, notes);
}

Result<std::vector<Map>> read_nxcansas_maps(const std::string& path,
                                            std::vector<std::string>* notes) {
  if (auto e = refuse_irregular(path)) return *e;
  if (in_worker()) return read_nxcansas_maps_here(path, notes);
  return read_maps_in_worker(Job::NxcansasMaps, path, notes);
}

}  // namespace reducelib
