// The values of api_peer written through the typed API into api/: the
// files must be the Fortran routines' bytes, the history date aside; and
// the API must read the Fortran routines' files as those routines read
// them.
//   api_same curve | map        (curve in reflectometry mode: SAS_MODE set)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/files.hpp"

namespace {

// Counts failed checks through the whole run; main turns it into the exit status.
int failures = 0;

// Reports and carries on, so one run shows all differences. Callers test for themselves and return
// where going on would make no sense.
void check(bool good, const std::string& what) {
  std::printf("%s %s\n", good ? "ok  " : "FAIL", what.c_str());
  if (!good) ++failures;
}

std::vector<std::string> lines_of(const std::string& path) {
  // Binary mode keeps a carriage return in the line, so different line ends count as a difference.
  // A file that cannot be opened gives no lines.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Equal files, columns 7-26 of record 5 (the date of writing) aside.
void same_bytes(const std::string& fortran, const std::string& api) {
  auto a = lines_of(fortran), b = lines_of(api);
  // An empty first list means the Fortran file is missing or empty; without that test two missing
  // files would pass as equal.
  check(!a.empty() && a.size() == b.size(), api + ": as many records as " + fortran);
  // Record 5 is changed below and the records are compared in pairs, so both need at least five
  // and the same number.
  if (a.size() < 5 || a.size() != b.size()) return;
  check(a[4].substr(6, 20) != std::string(20, ' ') && b[4].substr(6, 20).size() == 20,
        api + ": both dated");
  // Both dates become 20 dashes. The width is kept, so a date field of the wrong length would
  // still shift the rest and be found.
  a[4].replace(6, 20, 20, '-');
  b[4].replace(6, 20, 20, '-');
  // Stays at a.size() while no pair differs. The loop stops at the first difference, and the
  // message shows that record from both files.
  size_t first = a.size();
  for (size_t k = 0; k < a.size() && first == a.size(); ++k)
    if (a[k] != b[k]) first = k;
  check(first == a.size(), api + ": the bytes of " + fortran +
                               (first < a.size() ? " (record " + std::to_string(first + 1) +
                                                       ":\n  " + a[first] + "\n  " + b[first] + ")"
                                                 : ""));
}

bool same_floats(const float* a, const float* b, size_t n) {
  // Compares bits, so 0 and -0 differ. n counts floats, not bytes.
  return std::memcmp(a, b, n * sizeof(float)) == 0;
}

std::string field(const char* p, size_t n) {
  // Fortran text has a fixed length and no terminator, so the length must be given. For all blanks
  // find_last_not_of returns npos, npos + 1 is 0, and the result is empty.
  std::string s(p, n);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Goes both ways: the typed API writes the values and the file is compared with the Fortran one of
// the same name. Then read_curve and qcurv read the Fortran file and must agree.
void curve() {
  // That the variable is set decides the mode; its value is not looked at. It changes both the
  // parameter names and the file name.
  const bool refl = std::getenv("SAS_MODE") != nullptr;
  reducelib::Curve c;
  c.title = "peer curve";
  c.run = 4321;
  c.ext = 2;
  c.reflectometry = refl;
  c.instrument = "QX9";
  const auto& names = refl ? reducelib::reflectometry_names() : reducelib::sans_names();
  for (int k = 0; k < 32; ++k)
    c.descriptors.push_back({names[k], 0.5f * static_cast<float>(k + 1)});
  c.descriptors[8].value = 2000.0f;
  c.descriptors[9].value = -3.0f;
  c.history.mask = "MASK: peer.msk";
  // The second line starts with two blanks, which must be kept: only blanks at the end are
  // padding.
  c.extra_lines = {"peer line one", "  peer line two"};
  for (int i = 1; i <= 6; ++i) {
    c.extra_params.push_back(0.5f * static_cast<float>(i));
    c.q.push_back(0.01f * static_cast<float>(i));
    c.i.push_back(50.0f / static_cast<float>(i));
    c.di.push_back(0.1f * static_cast<float>(i));
  }
  // Same name, different directory: the Fortran file is in the current one, so the API's copy goes
  // to api/ and does not meet it.
  auto p = reducelib::write_curve(c, {.directory = "api", .program = "PEER"});
  check(p.ok(), "write_curve " + (p.ok() ? *p : p.error().message));
  if (!p.ok()) return;
  const std::string name = reducelib::curve_name(4321, 2, refl);
  check(*p == "api/" + name, "written as " + *p);
  same_bytes(name, *p);

  // The Fortran routine's file, read by qcurv and by read_curve.
  auto r = reducelib::read_curve(name);
  check(r.ok(), "read_curve " + name);
  if (!r.ok()) return;
  std::vector<float> par(40), q(180), s(180), e(180);
  // Filled by qcurv with 50 characters and no terminator, hence field(title, 50).
  char title[50];
  int32_t ierr = 0, run = 4321, ext = 2, n = 0;
  logus_.sw = 1.0f;
  // The closing 1, 50 and 4 are the Fortran lengths of "R", title and "SAME".
  qcurv_(&ierr, "R", &run, &ext, title, par.data(), &n, q.data(), s.data(), e.data(), "SAME", 1, 50,
         4);
  check(ierr == 0 && n == 6, "qcurv reads " + name);
  const reducelib::Curve& a = *r;
  // Checked against both qcurv and the value given at the start, so an error common to the two
  // readers is found too.
  check(a.title == field(title, 50) && a.title == c.title, "title");
  check(a.run == 4321 && a.ext == 2 && a.reflectometry == refl, "run, extension, mode");
  check(a.instrument == field(rginst_.name, 3), "instrument");
  // The size comes first, and desc is part of the loop condition, so nothing is indexed when the
  // size is wrong and the loop ends at the first mismatch.
  bool desc = a.descriptors.size() == 32;
  for (size_t k = 0; desc && k < 32; ++k)
    desc = a.descriptors[k].value == par[k] &&
           a.descriptors[k].name == field(qcurvd_.name[k], 30) &&
           a.descriptors[k].name == c.descriptors[k].name;
  check(desc, "descriptors: values and names as qcurv reads them");
  // The program tag takes the first four characters of the common block's text, and the 20 of the
  // date follow.
  check(a.history.program == "PEER" && a.history.date == field(qcurvi_.text + 4, 20) &&
            a.history.mask == field(mrname_.text, 30),
        "history");
  check(a.extra_lines.size() == 2 && a.extra_lines[0] == field(qcurvc_.line[0], 80) &&
            a.extra_lines[1] == field(qcurvc_.line[1], 80) && a.extra_lines == c.extra_lines,
        "extra lines");
  check(a.extra_params.size() == 6 && same_floats(a.extra_params.data(), qcurvp_.value, 6),
        "extra parameters");
  // Compared with qcurv but not with c: a value such as 50 / 3 is rounded when written in decimal,
  // so the number read need not be the one given.
  check(a.q.size() == 6 && same_floats(a.q.data(), q.data(), 6) &&
            same_floats(a.i.data(), s.data(), 6) && same_floats(a.di.data(), e.data(), 6),
        "points as qcurv reads them");
}

// The same course as curve(), with detmap as the Fortran reader.
void map() {
  reducelib::Map m;
  m.title = "peer map";
  m.run = 4321;
  m.ext = 3;
  m.instrument = "QX9";
  m.nx = 4;
  m.ny = 3;
  // One loop serves cells and parameters because there are 4 * 3 = 12 of each. A change of the
  // map's size needs a loop of its own for the parameters.
  for (int i = 1; i <= 12; ++i) {
    m.data.push_back(10.0f * static_cast<float>(i) - 3.0f);
    m.errors.push_back(0.25f * static_cast<float>(i));
    m.descriptors.push_back({reducelib::map_names()[i - 1], 1.5f * static_cast<float>(i)});
  }
  m.descriptors[8].value = 777.0f;
  m.descriptors[9].value = 12345.0f;
  m.history.mask = "MASK: peer.msk";
  m.extra_lines = {"peer line one", "  peer line two"};
  for (int i = 1; i <= 6; ++i) m.extra_params.push_back(0.5f * static_cast<float>(i));
  auto p = reducelib::write_map(m, {.directory = "api", .program = "PEER"});
  check(p.ok(), "write_map " + (p.ok() ? *p : p.error().message));
  if (!p.ok()) return;
  const std::string name = reducelib::map_name(4321, 3);
  check(*p == "api/" + name, "written as " + *p);
  same_bytes(name, *p);

  // Reads the Fortran file in the current directory, not the copy just written to api/.
  auto r = reducelib::read_map(name);
  check(r.ok(), "read_map " + name);
  if (!r.ok()) return;
  // Sets the sizes detmap may fill: 128 parameters and 100 cells agree with the vectors declared
  // next, which have to follow any change here.
  maxarr_ = {512, 128, 20, 100};
  std::vector<float> par(128), data(100), derr(100);
  int32_t ierr = 0, run = 4321, ext = 3, isize[6] = {};
  char title[50];
  detmap_(&ierr, "R", &run, &ext, isize, title, par.data(), data.data(), derr.data(), "SAME", 1, 50,
          4);
  check(ierr == 0, "detmap reads " + name);
  const reducelib::Map& a = *r;
  check(a.title == field(title, 50) && a.title == m.title, "title");
  check(a.run == 4321 && a.ext == 3 && a.instrument == field(rginst_.name, 3),
        "run, extension, instrument");
  // detmap returns its sizes in isize: extra lines, parameters, extra parameters, nx, ny and the
  // error flag.
  check(a.nx == isize[3] && a.ny == isize[4] && isize[5] == 1, "size and error flag");
  bool desc = a.descriptors.size() == static_cast<size_t>(isize[1]);
  for (size_t k = 0; desc && k < a.descriptors.size(); ++k)
    desc = a.descriptors[k].value == par[k] && a.descriptors[k].name == field(detmapd_.name[k], 30);
  check(desc, "parameters: values and names as detmap reads them");
  check(a.history.program == "PEER" && a.history.mask == field(maname_.text, 30), "history");
  check(a.extra_lines.size() == static_cast<size_t>(isize[0]) &&
            a.extra_lines[1] == field(qcurvc_.line[1], 80) && a.extra_lines == m.extra_lines,
        "extra lines");
  check(a.extra_params.size() == static_cast<size_t>(isize[2]) &&
            same_floats(a.extra_params.data(), qcurvp_.value, a.extra_params.size()),
        "extra parameters");
  // Here the cells can also be compared with the values given, since 7 to 117 and 0.25 to 3 need
  // no more than four digits.
  check(a.data.size() == 12 && same_floats(a.data.data(), data.data(), 12) &&
            same_floats(a.errors.data(), derr.data(), 12) && a.data == m.data &&
            a.errors == m.errors,
        "cells and errors as detmap reads them");
}

}  // namespace

int main(int argc, char** argv) {
  // The result is ignored, as the directory may be there from an earlier run. The Fortran files
  // must already be in the current directory.
  mkdir("api", 0777);
  // Without an argument this is empty and matches neither name, so the run fails with the usage
  // line.
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "curve")
    curve();
  else if (what == "map")
    map();
  else
    check(false, "usage: api_same curve | map");
  // The count is reduced to 0 or 1, because an exit status keeps just eight bits and 256 failures
  // would read as success.
  return failures ? 1 : 0;
}
