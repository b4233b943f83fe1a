// NXcanSAS in process: the way back gives the same curve, nothing is ever
// overwritten or left half-written, and damaged or foreign input is refused
// with a message that names the file and the fault.
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "compare.h"
#include "curve/names.h"
#include "formats/isolate.h"
#include "formats/nxcansas.h"
#include "reducelib/formats.hpp"

using namespace reducelib;
namespace fs = std::filesystem;

namespace {

// A fresh directory, removed with everything in it at the end of the test.
struct Scratch {
  fs::path dir;
  // The process id keeps test programs running side by side apart, and the counter keeps
  // directories within one program apart. Clearing comes first because an earlier process with the
  // same id may have left a directory behind.
  Scratch() {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("rl-nxcansas-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // A copy of this object would remove the directory too, so it is used in place and not passed by
  // value.
  ~Scratch() { fs::remove_all(dir); }
  fs::path operator/(const std::string& name) const { return dir / name; }
};

// Gives the same curve at each call, so a test can call it again for the expected value instead of
// keeping the first one. The low bits added to the descriptors and to Q show any loss of precision
// on the way through the file.
Curve full_curve(bool refl) {
  Curve c;
  c.title = "silica 2% in D2O, 4 m";
  c.run = 4711;
  c.reflectometry = refl;
  c.instrument = "D9";
  c.history = {"RED ", "21-Dec-2026 10:11:12", "MASK: bs40.msk"};
  c.extra_lines = {"transmission from run 4710", "", "  indented: text"};
  c.extra_params = {0.25f, -1.5e-7f, 42.0f};
  for (int k = 0; k < 32; ++k)
    c.descriptors.push_back({refl ? "reserved" : rl::curve::kSansNames[k],
                             1.0f + k * 0.37f + std::ldexp(1.0f, -22)});
  for (int n = 0; n < 200; ++n) {
    c.q.push_back(0.003f * (n + 1) + std::ldexp(1.0f, -30));
    c.i.push_back(1000.0f / (1.0f + n * n * 0.1f));
    c.di.push_back(std::sqrt(c.i.back()) * 0.1f);
  }
  return c;
}

// Title and run are compared here because expect_same_records does not look at them.
void expect_same(const Curve& a, const Curve& b) {
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.run, b.run);
  rltest::expect_same_records(a, b);
}

// A small HDF5 file written with the C library, for the foreign and
// damaged cases.
struct Builder {
  hid_t file, entry, data;
  explicit Builder(const fs::path& p) {
    file = H5Fcreate(p.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT);
    entry = H5Gcreate2(file, "entry1", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    attr(entry, "canSAS_class", "SASentry");
    data = H5Gcreate2(entry, "data1", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    attr(data, "canSAS_class", "SASdata");
    attr(data, "signal", "I");
    attr(data, "I_axes", "Q");
  }
  // Closes from the inside out. The file is ready for a reader only once this has run, so the
  // cases below keep their Builder inside the function that makes the file.
  ~Builder() {
    H5Gclose(data);
    H5Gclose(entry);
    H5Fclose(file);
  }
  static void attr(hid_t o, const char* name, const std::string& v) {
    hid_t t = H5Tcopy(H5T_C_S1);
    // One byte more than the text, for the null that ends it.
    H5Tset_size(t, v.size() + 1);
    hid_t s = H5Screate(H5S_SCALAR);
    hid_t a = H5Acreate2(o, name, t, s, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, t, v.c_str());
    H5Aclose(a);
    H5Sclose(s);
    H5Tclose(t);
  }
  // A null unit leaves the units attribute out. The values are stored as little-endian doubles
  // whatever the machine's own order.
  void values(const char* name, const std::vector<double>& v, const char* unit) {
    const hsize_t n = v.size();
    hid_t s = H5Screate_simple(1, &n, nullptr);
    hid_t d = H5Dcreate2(data, name, H5T_IEEE_F64LE, s, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
    if (unit) attr(d, "units", unit);
    H5Dclose(d);
    H5Sclose(s);
  }
  // A dataset whose extent is huge and whose chunks were never written.
  void huge(const char* name, hsize_t n) {
    hid_t s = H5Screate_simple(1, &n, nullptr);
    // An extent this large needs chunked storage: chunks get their space when they are written, so
    // the file stays small while it announces n values.
    hid_t p = H5Pcreate(H5P_DATASET_CREATE);
    const hsize_t chunk = 1024;
    H5Pset_chunk(p, 1, &chunk);
    hid_t d = H5Dcreate2(data, name, H5T_IEEE_F64LE, s, H5P_DEFAULT, p, H5P_DEFAULT);
    attr(d, "units", "1/A");
    H5Dclose(d);
    H5Pclose(p);
    H5Sclose(s);
  }
};

}  // namespace

TEST(Nxcansas, CurveComesBackExactly) {
  const Scratch dir;
  for (bool refl : {false, true}) {
    const Curve c = full_curve(refl);
    const std::string path = (dir / (refl ? "r.h5" : "g.h5")).string();
    ASSERT_TRUE(write_nxcansas(c, path)) << path;
    // The reader reports in the notes what it had to leave out or assume, so they must be empty
    // for a file of our own.
    std::vector<std::string> notes;
    auto back = read_nxcansas(path, &notes);
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_EQ(back->size(), 1u);
    expect_same(c, back->front());
    EXPECT_TRUE(notes.empty()) << notes.front();
  }
}

TEST(Nxcansas, NeverOverwritesAndLeavesNothingOnFailure) {
  const Scratch dir;
  const std::string path = (dir / "g.h5").string();
  {
    std::ofstream(path) << "precious";
  }
  auto r = write_nxcansas(full_curve(false), path);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find(path), std::string::npos) << r.error().message;
  EXPECT_NE(r.error().message.find("exists"), std::string::npos) << r.error().message;
  // Reads the file again, as a refusal in words alone would not show that the old contents
  // survived.
  std::ifstream in(path);
  std::string s;
  in >> s;
  EXPECT_EQ(s, "precious");

  // A map without its geometry: refused before anything is written, every
  // missing descriptor named.
  Map m;
  m.nx = 2;
  m.ny = 3;
  m.data.assign(6, 1.0f);
  // Starts with every descriptor at zero, which counts as missing. Two are then set, so the
  // message must list the other four and leave X0 out.
  for (int k = 0; k < 32; ++k) m.descriptors.push_back({rl::curve::kSansNames[k], 0.0f});
  m.descriptors[1].value = 6.4f;  // X0 only
  m.descriptors[4].value = 5.0f;  // SDD
  const std::string mp = (dir / "t.h5").string();
  auto mr = write_nxcansas(m, mp);
  ASSERT_FALSE(mr);
  for (const char* want : {"3 \"Y0 cms Beam centre\"", "18 \"mm detector x pixel size\"",
                           "19 \"mm detector y pixel size\"",
                           "6 \"Angstroms incident wavelength\""})
    EXPECT_NE(mr.error().message.find(want), std::string::npos) << mr.error().message;
  EXPECT_EQ(mr.error().message.find("\"X0"), std::string::npos) << mr.error().message;
  EXPECT_FALSE(fs::exists(mp));
  // Goes through the whole directory rather than asking for one name, so a temporary file left
  // under any name is found too.
  for (const auto& e : fs::directory_iterator(dir.dir))
    EXPECT_TRUE(e.path().filename() == "g.h5") << e.path();
}

TEST(Nxcansas, ForeignAndDamagedFiles) {
  const Scratch dir;
  const std::string good = (dir / "good.h5").string();
  ASSERT_TRUE(write_nxcansas(full_curve(false), good));
  // The bytes of a good file, from which the cut and the damaged ones are made.
  std::string image;
  {
    std::ifstream in(good, std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* error;  // part of the message, or nullptr: read with notes
    std::vector<const char*> notes;
    size_t points;
  };
  const std::vector<Case> cases = {
      {"text.h5", [](const fs::path& p) { std::ofstream(p) << "Q I dI\n0.1 2 3\n"; },
       "not an HDF5 file", {}, 0},
      {"truncated.h5",
       [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << image.substr(0, image.size() / 2); },
       "cannot be opened as HDF5", {}, 0},
      {"damaged.h5",
       [&](const fs::path& p) {
         std::string d = image;
         // Changes bytes 64, 161, 258 and so on to the end. The HDF5 signature in the first eight
         // bytes stays whole, so the file still looks like HDF5 and the damage is met further in.
         for (size_t k = 64; k < d.size(); k += 97) d[k] = static_cast<char>(d[k] ^ 0x5a);
         std::ofstream(p, std::ios::binary) << d;
       },
       "", {}, 0},
      {"huge.h5",
       [](const fs::path& p) {
         Builder b(p);
         // 2^31 doubles are 16 GiB for each dataset, and none of them is in the file. The reader
         // has to refuse the announced size.
         b.huge("Q", hsize_t{1} << 31);
         b.huge("I", hsize_t{1} << 31);
       },
       "claims more than", {}, 0},
      {"furlong.h5",
       [](const fs::path& p) {
         Builder b(p);
         b.values("Q", {0.1, 0.2}, "1/furlong");
         b.values("I", {1, 2}, "1/cm");
       },
       "unknown Q unit \"1/furlong\"", {}, 0},
      {"nm.h5",
       [&](const fs::path& p) {
         Builder b(p);
         // Point 3 falls out through its Q and point 4 through its I, so 2 of 4 remain. Their Q of
         // 1 and 2 per nm become 0.1 and 0.2 per angstrom.
         b.values("Q", {1.0, 2.0, nan, 3.0}, "1/nm");
         b.values("I", {1, 2, 3, INFINITY}, "1/cm");
         // A title of two lines.
         hid_t t = H5Tcopy(H5T_C_S1);
         // The text has exactly nine characters, line break included, so no ending null is stored
         // with it. The reader must take the length from the type.
         H5Tset_size(t, 9);
         hid_t sp = H5Screate(H5S_SCALAR);
         hid_t d = H5Dcreate2(b.entry, "title", t, sp, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
         H5Dwrite(d, t, H5S_ALL, H5S_ALL, H5P_DEFAULT, "two\nlines");
         H5Dclose(d);
         H5Sclose(sp);
         H5Tclose(t);
       },
       nullptr, {"no uncertainties", "2 point(s) with a value that is not a finite number dropped"}, 2},
      {"twod.h5",
       [](const fs::path& p) {
         Builder b(p);
         const hsize_t dims[2] = {2, 2};
         hid_t s = H5Screate_simple(2, dims, nullptr);
         hid_t d = H5Dcreate2(b.data, "I", H5T_IEEE_F64LE, s, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
         const double v[4] = {1, 2, 3, 4};
         H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v);
         H5Dclose(d);
         H5Sclose(s);
       },
       "2-D data", {}, 0},
  };
  for (const auto& k : cases) {
    const fs::path p = dir / k.name;
    k.make(p);
    std::vector<std::string> notes, here_notes;
    // Each file is read twice, through the public call and by the reader in this process. Both
    // must agree on success and on the notes.
    auto r = read_nxcansas(p.string(), &notes);
    // The worker's reader, in this process: it leaves nothing of libhdf5 open.
    auto here = formats::read_nxcansas_here(p.string(), &here_notes);
    // The count covers the whole process, so the Builder that made the file must have closed its
    // own handles before this point.
    EXPECT_EQ(formats::open_hdf5_objects(), 0) << k.name << ": an HDF5 handle left open";
    EXPECT_EQ(bool(here), bool(r)) << k.name;
    EXPECT_EQ(here_notes, notes) << k.name;
    if (k.error) {
      ASSERT_FALSE(r) << k.name;
      EXPECT_NE(r.error().message.find(p.string()), std::string::npos) << r.error().message;
      EXPECT_NE(r.error().message.find(k.error), std::string::npos) << r.error().message;
      continue;
    }
    ASSERT_TRUE(r) << k.name << ": " << r.error().message;
    ASSERT_EQ(r->size(), 1u);
    const Curve& c = r->front();
    // Only nm.h5 gets this far, since every other case expects an error; the values checked from
    // here on are those of that file.
    ASSERT_EQ(c.q.size(), k.points) << k.name;
    EXPECT_EQ(c.run, 0) << "no run of its own";
    EXPECT_EQ(c.title, "two lines") << "one line of a suite file";
    EXPECT_FLOAT_EQ(c.q[0], 0.1f);  // 1/nm to 1/A
    EXPECT_FLOAT_EQ(c.q[1], 0.2f);
    // The file has no uncertainties, so they are filled with 0 and a note says so.
    EXPECT_EQ(c.di[0], 0.0f);
    // A suite curve has 32 descriptors even when the file gives none of them.
    ASSERT_EQ(c.descriptors.size(), 32u);
    for (const char* want : k.notes) {
      bool found = false;
      for (const auto& n : notes) found = found || n.find(want) != std::string::npos;
      EXPECT_TRUE(found) << k.name << ": no note with " << want;
    }
  }
}

TEST(Nxcansas, ResolutionNeedsTheWholeGeometry) {
  Curve c = full_curve(false);
  // Starts without any geometry, so each value that the resolution needs has to be set by hand
  // below.
  for (auto& d : c.descriptors) d.value = 0.0f;
  EXPECT_TRUE(pinhole_qdev(c).empty());
  // Takes the entry number, which counts from 1, as the descriptor table does.
  auto set = [&](int e, float v) { c.descriptors[e - 1].value = v; };
  set(5, 4.0f); set(6, 6.0f); set(7, 4.0f); set(13, 10.0f);
  set(14, 20.0f); set(15, 20.0f); set(16, 8.0f); set(17, 8.0f);
  set(18, 5.0f);
  EXPECT_TRUE(pinhole_qdev(c).empty()) << "no y pixel size";
  set(19, 5.0f);
  auto s = pinhole_qdev(c);
  ASSERT_EQ(s.size(), c.q.size());
  // Q = 0: the geometric part alone; by hand for this geometry (mm).
  const double L1 = 4000, L2 = 4000, k = 2 * M_PI / 6.0;
  // An opening of width w has the variance w * w / 12. The three terms are the 20 mm and 8 mm
  // openings and the 5 mm pixel, as angles: 2.5e-5, 1.6e-5 and 1.56e-6. Their sum divided by 12 is
  // about 3.55e-6, which gives 0.00197 per angstrom at Q = 0.
  const double t2 = (20.0 * 20 / (L1 * L1) + 64.0 * std::pow(1 / L1 + 1 / L2, 2) + 25.0 / (L2 * L2)) / 12;
  c.q = {0.0f, 0.1f};
  s = pinhole_qdev(c);
  EXPECT_NEAR(s[0], k * std::sqrt(t2), 1e-9);
  // Turns the 10 % full width at half maximum into a standard deviation: 0.1 / 2.355 is about
  // 0.0425.
  const double rel = 0.1 / (2 * std::sqrt(2 * std::log(2.0)));
  // The 0.01 is Q squared for Q = 0.1. The wavelength part grows with Q and is added in squares to
  // the geometric part, which gives about 0.00468.
  EXPECT_NEAR(s[1], std::sqrt(k * k * t2 + 0.01 * rel * rel), 1e-8);
}

// What a worker sends back is what the reader gave: curves or maps, notes,
// errors; a cut answer is no answer.
template <class T, class Same>
void expect_cross_whole(const T& first, const T& second, Same same) {
  const std::vector<Result<std::vector<T>>> cases = {std::vector<T>{first, second},
                                                      Error{"x.h5", "", "x.h5: refused"}};
  for (const auto& want : cases) {
    const std::vector<std::string> notes = {"a note", ""};
    const std::string bytes = formats::encode(want, notes);
    // Starts as an error, so a decode that returned true without filling the result would fail the
    // comparison below.
    Result<std::vector<T>> got = Error{};
    std::vector<std::string> got_notes;
    ASSERT_TRUE(formats::decode(bytes, got, got_notes));
    EXPECT_EQ(got_notes, notes);
    ASSERT_EQ(bool(got), bool(want));
    if (!want) {
      EXPECT_EQ(got.error().message, want.error().message);
      continue;
    }
    ASSERT_EQ(got->size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      same((*want)[k], (*got)[k]);
      // The extension is compared here because the functions passed as same leave it out.
      EXPECT_EQ((*want)[k].ext, (*got)[k].ext);
    }
    // One missing byte at the end must be enough to refuse, as a worker may die while it is
    // sending. This comes last because got is handed over again and may be changed.
    EXPECT_FALSE(formats::decode(bytes.substr(0, bytes.size() - 1), got, got_notes));
  }
}

// A map with every field set: 128 parameters (term100 on sorts after
// term99 only by its number), the geometry among them, errors or none.
Map full_map(bool errors) {
  Map m;
  m.title = "a map of 7 x 5 cells";
  m.run = 815;
  m.ext = 3;
  m.instrument = "D22";
  m.nx = 7;
  m.ny = 5;
  for (int c = 0; c < 35; ++c) {
    // Column plus 100 times row, so cell 8 of the row-by-row list holds about 101. With 7 columns
    // and 5 rows, an exchange of x and y changes both the sizes and the values.
    m.data.push_back(c % 7 + 100.0f * (c / 7) + std::ldexp(1.0f, -20));
    if (errors) m.errors.push_back(0.5f + c);
  }
  for (int k = 0; k < 128; ++k)
    m.descriptors.push_back({"parameter " + std::to_string(k + 1), 0.5f * k});
  // Replaces the running values by a geometry whose X0 and Y0 differ, and whose pixel sizes
  // differ, so that a swap of x and y shows here too.
  for (auto [e, v] : {std::pair{2, 1.7f}, {3, 1.1f}, {5, 3.0f}, {6, 8.0f}, {18, 5.0f}, {19, 7.0f}})
    m.descriptors[e - 1].value = v;
  m.history = {"MAPS", " 1-Jan-2027 00:00:00", "MASK: bs.msk"};
  m.extra_lines = {"first", "", "third line"};
  m.extra_params = {1.5f, -2.0f};
  return m;
}

// The extension is not compared, since the way through a file does not keep it.
void expect_same_map(const Map& a, const Map& b) {
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.run, b.run);
  EXPECT_EQ(a.instrument, b.instrument);
  EXPECT_EQ(a.nx, b.nx);
  EXPECT_EQ(a.ny, b.ny);
  rltest::expect_same_floats(a.data, b.data, "cell");
  rltest::expect_same_floats(a.errors, b.errors, "error");
  rltest::expect_same_descriptors(a.descriptors, b.descriptors);
  EXPECT_EQ(a.history.program, b.history.program);
  EXPECT_EQ(a.history.date, b.history.date);
  EXPECT_EQ(a.history.mask, b.history.mask);
  EXPECT_EQ(a.extra_lines, b.extra_lines);
  rltest::expect_same_floats(a.extra_params, b.extra_params, "extra parameter");
}

TEST(Nxcansas, WorkerResultsCrossWhole) {
  expect_cross_whole(full_curve(false), full_curve(true),
                     [](const Curve& a, const Curve& b) { expect_same(a, b); });
  // The second map has no errors, which must arrive as an empty list and not as zeros.
  expect_cross_whole(full_map(true), full_map(false), expect_same_map);
}

// Map -> NXcanSAS -> map in the typed API, read by the worker: every field
// but the extension, all 128 parameters in their order.
TEST(Nxcansas, MapComesBackWhole) {
  Scratch dir;
  for (bool errors : {true, false}) {
    const Map m = full_map(errors);
    const std::string path = (dir / (errors ? "e.h5" : "n.h5")).string();
    ASSERT_TRUE(write_nxcansas(m, path));
    std::vector<std::string> notes;
    auto back = read_nxcansas_maps(path, &notes);
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_EQ(back->size(), 1u);
    expect_same_map(m, back->front());
    // Only a map without errors has something to say.
    EXPECT_EQ(notes.size(), errors ? 0u : 1u);
  }
}

// Damaged files on which libhdf5 1.10 itself faults (found by the fuzz
// target; docs/bad-inputs.md): each is refused naming the file, the calling
// process lives on, and the good files of the same batch still read.
TEST(Nxcansas, LibraryFaultsCostOnlyTheirFile) {
  Scratch dir;
  const std::string good = (dir / "good.h5").string();
  ASSERT_TRUE(write_nxcansas(full_curve(false), good));
  const std::string faults = std::string(RL_FORMATS_SOURCE) + "/hdf5-faults/";
  // A good file stands before and after each bad one, so every fault is followed at once by a read
  // that must still succeed.
  std::vector<std::string> batch = {good};
  for (const char* name : {"segv.h5", "hang.h5", "overread.h5", "hugemalloc.h5", "16tb.h5"}) {
    batch.push_back(faults + name);
    batch.push_back(good);
  }
  for (const auto& path : batch) {
    std::vector<std::string> notes;
    // Goes to the worker directly. The fault ends that process and reaches this one only as an
    // error naming the file.
    auto r = formats::read_in_worker(formats::Job::NxcansasCurves, path, &notes, 3);
    if (path == good) {
      ASSERT_TRUE(r) << r.error().message;
      ASSERT_EQ(r->size(), 1u);
      expect_same(full_curve(false), r->front());
      continue;
    }
    ASSERT_FALSE(r) << path << " read as " << r->size() << " curves";
    EXPECT_NE(r.error().message.find(path), std::string::npos) << r.error().message;
    // Shown in the test's output for a reader; only the path in the message is checked.
    std::printf("%s\n", r.error().message.c_str());
  }
}

// Processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid) {
  // Looks through /proc, so it works on Linux only. Ended processes that wait to be collected are
  // left out.
  std::vector<pid_t> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string n = e.path().filename();
    // Only the directories named by a number are processes.
    if (n.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream st(e.path() / "stat");
    std::string line;
    std::getline(st, line);
    // The program's name stands in brackets and may itself hold blanks or brackets, so the fields
    // are counted from the last closing one. A process that ended meanwhile gives an empty line
    // and is passed over.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == pid &&
        state != 'Z')
      out.push_back(static_cast<pid_t>(std::stol(n)));
  }
  return out;
}

TEST(Nxcansas, WorkerEndsWithItsCaller) {
  // A caller killed while its workers hang in libhdf5: they do not stay
  // behind under PID 1, the worker of one read or those of a batch.
  const std::string hang = std::string(RL_FORMATS_SOURCE) + "/hdf5-faults/hang.h5";
  for (size_t many : {1u, 2u}) {
    // The child plays the caller, and the workers are its children in turn. The test process
    // itself stays out of reach of the kill.
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
      std::vector<std::string> notes;
      if (many == 1) {
        formats::read_in_worker(formats::Job::NxcansasCurves, hang, &notes, 600);
      } else {
        // Two jobs on two files that hang give two workers at once. The output folder does not
        // exist, so nothing could be written even if a read came to an end.
        ConvertOptions o;
        o.to = Format::Curve;
        o.output = "/nonexistent";
        o.jobs = 2;
        convert_all({hang, hang}, o, [](size_t, const Converted&) {});
      }
      ::_exit(0);
    }
    std::vector<pid_t> workers;
    // Waits up to 500 times 10 ms, 5 seconds, and stops as soon as enough workers are seen. Their
    // ids must be noted while the caller lives, because its death gives them another parent.
    for (int k = 0; k < 500 && workers.size() < many; ++k) {
      ::usleep(10000);
      workers = children_of(caller);
    }
    if (workers.size() == many) ::usleep(100000);  // each at work on its file
    ::kill(caller, SIGKILL);
    // SIGKILL cannot be caught, so the caller has no chance to stop its workers; they must notice
    // its end themselves.
    int status = 0;
    ::waitpid(caller, &status, 0);
    EXPECT_EQ(workers.size(), many) << "workers started: a batch of 2 files at 2 jobs uses both";
    for (pid_t w : workers) {
      bool gone = false;
      for (int k = 0; k < 500 && !gone; ++k) {
        ::usleep(10000);
        // Signal 0 only asks whether the process exists. A worker in state Z has ended and merely
        // waits for its new parent to collect it, which may take a while, so it counts as gone.
        gone = ::kill(w, 0) != 0 ||
               [&] {
                 std::ifstream st("/proc/" + std::to_string(w) + "/stat");
                 std::string line;
                 std::getline(st, line);
                 const size_t close = line.rfind(')');
                 // The state letter comes one blank after the closing bracket, hence close + 2.
                 return close != std::string::npos && line[close + 2] == 'Z';
               }();
      }
      EXPECT_TRUE(gone) << "worker " << w << " outlived its caller";
    }
  }
}
