// Test driver of the text formats, for the scripts that check the files
// with SasView, lxml, PyYAML and a gfortran caller of qcurv:
//   tf_tool sample FORMAT OUT sans|refl [POINTS]   the sample curve, exported
//   tf_tool expect sans|refl [POINTS]             its values, one per line
//   tf_tool import FILE DIR                        a foreign file into curve files
//   tf_tool export FORMAT CURVEFILE OUT            a curve file, exported
//   tf_tool curve FORMAT FILE DIR                  an export read back, as curve files
//   tf_tool points FILE                            a foreign file's curves, as read
// FORMAT: cansas, orso, columns. Notes and errors go to standard error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/text.h"
#include "reducelib/formats.hpp"
#include "sample.h"

using namespace reducelib;

namespace {

Result<void> write_as(const std::string& f, const Curve& c, const std::string& out) {
  if (f == "cansas") return write_cansas(c, out);
  if (f == "orso") return write_orso(c, out);
  if (f == "columns") return write_columns(c, out);
  return Error{out, "", "unknown format " + f};
}

Result<std::vector<Curve>> read_as(const std::string& f, const std::string& in,
                                   std::vector<std::string>* notes) {
  if (f == "cansas") return read_cansas(in, notes);
  if (f == "orso") return read_orso(in, notes);
  if (f == "columns") return read_columns(in, notes);
  return Error{in, "", "unknown format " + f};
}

// The kind of a file from its first bytes, as the converter finds it.
std::string kind_of(const std::string& path) {
  std::string head;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    head.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  if (formats::is_cansas(head)) return "cansas";
  if (formats::is_orso(head)) return "orso";
  if (formats::is_columns(head)) return "columns";
  return "unknown";
}

int fail(const Error& e) {
  std::fprintf(stderr, "%s\n", e.message.c_str());
  return 1;
}

// Writes the curves as suite curve files in dir, printing each path.
int write_curves(std::vector<Curve>& curves, const std::string& dir) {
  for (auto& c : curves) {
    if (c.run < 1) c.run = 1;  // a foreign file without a run number
    WriteOptions o;
    o.directory = dir;
    auto w = write_curve(c, o);
    if (!w) return fail(w.error());
    std::printf("%s\n", w->c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  std::vector<std::string> notes;
  int rc = 2;
  if (cmd == "sample" && argc >= 5) {
    const Curve c = tftest::sample_curve(std::string(argv[4]) == "refl",
                                         argc > 5 ? std::strtoul(argv[5], nullptr, 10) : 40);
    auto w = write_as(argv[2], c, argv[3]);
    rc = w ? 0 : fail(w.error());
  } else if (cmd == "expect" && argc >= 3) {
    const Curve c = tftest::sample_curve(std::string(argv[2]) == "refl",
                                         argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 40);
    std::printf("title %s\nrun %d\n", c.title.c_str(), c.run);
    for (size_t k = 0; k < c.descriptors.size(); ++k)
      std::printf("d %zu %.9g\n", k + 1, static_cast<double>(c.descriptors[k].value));
    for (size_t k = 0; k < c.q.size(); ++k)
      std::printf("p %.9g %.9g %.9g\n", static_cast<double>(c.q[k]), static_cast<double>(c.i[k]),
                  static_cast<double>(c.di[k]));
    rc = 0;
  } else if (cmd == "import" && argc >= 4) {
    const std::string kind = kind_of(argv[2]);
    auto r = read_as(kind, argv[2], &notes);
    if (kind == "unknown") r = Error{argv[2], "", std::string(argv[2]) + ": not a canSAS XML, ORSO or column file"};
    rc = r ? write_curves(*r, argv[3]) : fail(r.error());
  } else if (cmd == "export" && argc >= 5) {
    auto c = read_curve(argv[3]);
    if (!c) return fail(c.error());
    auto w = write_as(argv[2], *c, argv[4]);
    rc = w ? 0 : fail(w.error());
  } else if (cmd == "curve" && argc >= 5) {
    auto r = read_as(argv[2], argv[3], &notes);
    rc = r ? write_curves(*r, argv[4]) : fail(r.error());
  } else if (cmd == "points" && argc >= 3) {
    auto r = read_as(kind_of(argv[2]), argv[2], &notes);
    if (!r) return fail(r.error());
    for (const auto& c : *r) {
      std::printf("curve %zu %s\n", c.q.size(), c.title.c_str());
      for (size_t k = 0; k < c.q.size(); ++k)
        std::printf("%.9g %.9g %.9g\n", static_cast<double>(c.q[k]), static_cast<double>(c.i[k]),
                    static_cast<double>(c.di[k]));
    }
    rc = 0;
  } else {
    std::fprintf(stderr, "usage: see the head of tf_tool.cpp\n");
  }
  for (const auto& n : notes) std::fprintf(stderr, "note: %s\n", n.c_str());
  return rc;
}
