// A file whose lines end in CR LF (and lose their trailing blanks, as an
// editor may leave them) reads as the same file with LF ends does: the
// runtime's own records end before the CR.
//   faults_line_ends curve|map|raw     exit 0 when both read the same
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rawwrite.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/raw.h"

namespace {

// The file rewritten with its trailing blanks dropped and the given ends.
void rewrite(const char* name, const char* end) {
  // Holds the whole file in memory, because input and output have the same name and opening for
  // output empties it. An old CR is dropped with the blanks, so a second rewrite starts from the
  // same text as the first.
  std::ifstream in(name);
  std::vector<std::string> ls;
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    ls.push_back(l);
  }
  in.close();
  // Binary mode keeps the given ends as they are on platforms that translate line ends.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (const auto& l : ls) out << l << end;
}

// Shared by the comparisons of a run; the test functions turn it into their result.
int differ = 0;
// Compares bytes, so for floats 0 and -0 differ. It prints and counts a difference instead of
// stopping, so that one run names each field that is off.
void same(const char* what, const void* a, const void* b, size_t n) {
  if (std::memcmp(a, b, n) == 0) return;
  std::printf("differs: %s\n", what);
  ++differ;
}

// A snapshot of one read, both arguments and global blocks. The arrays have room for 8 points,
// enough for the 3 that curve() writes.
struct Curve {
  int32_t ierr = 0, npts = 0;
  char title[100];
  float par[40], q[8], s[8], e[8];
  char names[40][30];
  char hist[24], mask[30], text[10][80];
};

Curve read_curve() {
  // The braces zero the arrays as well, so a part the reader leaves untouched is equal in both
  // snapshots.
  Curve c{};
  int32_t run = 4, ext = 1;
  qcurv_(&c.ierr, "R", &run, &ext, c.title, c.par, &c.npts, c.q, c.s, c.e, "LEND", 1, 100, 4);
  // These fields come back through global storage that the next read may overwrite, so they are
  // copied out at once.
  std::memcpy(c.names, qcurvd_.name, sizeof c.names);
  std::memcpy(c.hist, qcurvi_.text, sizeof c.hist);
  std::memcpy(c.mask, mrname_.text, sizeof c.mask);
  std::memcpy(c.text, qcurvc_.line, sizeof c.text);
  return c;
}

int curve() {
  std::vector<float> par(40, 2.5f), q{1, 2, 3}, s{4, 5, 6}, e{7, 8, 9};
  char title[100];
  std::memset(title, ' ', 100);
  std::memcpy(title, "line ends", 9);
  // The extra line goes in through global storage too, with its count set before the write. It is
  // shorter than its 80 columns, which gives the rewrite trailing blanks to drop.
  qcurvx_.ntext = 1;
  std::memset(qcurvc_.line[0], ' ', 80);
  std::memcpy(qcurvc_.line[0], "a short extra line", 18);
  int32_t ierr = 0, run = 4, ext = 1, n = 3;
  qcurv_(&ierr, "W", &run, &ext, title, par.data(), &n, q.data(), s.data(), e.data(), "LEND", 1,
         100, 4);
  // The LF copy is trimmed as well, so the two reads differ in line ends alone.
  rewrite("g000004.001", "\n");
  Curve lf = read_curve();
  rewrite("g000004.001", "\r\n");
  Curve crlf = read_curve();
  if (lf.ierr != 0 || crlf.ierr != 0) std::printf("ierr %d and %d\n", lf.ierr, crlf.ierr);
  same("title", lf.title, crlf.title, sizeof lf.title);
  same("descriptor values", lf.par, crlf.par, sizeof lf.par);
  same("descriptor names", lf.names, crlf.names, sizeof lf.names);
  same("history", lf.hist, crlf.hist, sizeof lf.hist);
  same("mask field", lf.mask, crlf.mask, sizeof lf.mask);
  same("extra text", lf.text, crlf.text, sizeof lf.text);
  same("data", lf.s, crlf.s, sizeof lf.s);
  return lf.ierr == 0 && crlf.ierr == 0 && differ == 0 ? 0 : 1;
}

// The 16 values hold the whole 4 by 4 map that map() writes.
struct Map {
  int32_t ierr = 0, isize[6] = {};
  char title[50], names[40][30], mask[30];
  float par[128], data[16], err[16];
};

Map read_map(bool header_only) {
  Map m{};
  // The switch is global: it is put back to 0 after the call so that a later read gets the data
  // again.
  liminp_.header_only = header_only ? 1 : 0;
  int32_t run = 4, ext = 1;
  // Sized for the reader's default limit, not for the small map; the first 16 values are kept.
  std::vector<float> d(102400), e(102400);
  detmap_(&m.ierr, "R", &run, &ext, m.isize, m.title, m.par, d.data(), e.data(), "LEND", 1, 50, 4);
  liminp_.header_only = 0;
  if (header_only) rl::unit::close(rsunit_.unit);  // the program closes the unit left to it
  std::memcpy(m.data, d.data(), sizeof m.data);
  std::memcpy(m.err, e.data(), sizeof m.err);
  std::memcpy(m.names, detmapd_.name, sizeof m.names);
  std::memcpy(m.mask, maname_.text, sizeof m.mask);
  return m;
}

int map() {
  int32_t isize[6] = {0, 10, 0, 4, 4, 1};
  std::vector<float> par(128, 3.0f), d(16), e(16, 1.0f);
  for (int i = 0; i < 16; ++i) d[i] = static_cast<float>(i);
  char title[50];
  std::memset(title, ' ', 50);
  std::memcpy(title, "line ends", 9);
  int32_t ierr = 0, run = 4, ext = 1;
  detmap_(&ierr, "W", &run, &ext, isize, title, par.data(), d.data(), e.data(), "LEND", 1, 50, 4);
  // The header-only pass checks that path too; there data and errors stay zero unless the reader
  // fills them, and must still agree.
  for (bool head : {false, true}) {
    rewrite("t000004.001", "\n");
    Map lf = read_map(head);
    rewrite("t000004.001", "\r\n");
    Map crlf = read_map(head);
    if (lf.ierr != 0 || crlf.ierr != 0) std::printf("ierr %d and %d\n", lf.ierr, crlf.ierr), ++differ;
    same("title", lf.title, crlf.title, sizeof lf.title);
    same("parameters", lf.par, crlf.par, sizeof lf.par);
    same("names", lf.names, crlf.names, sizeof lf.names);
    same("mask text", lf.mask, crlf.mask, sizeof lf.mask);
    same("counts", lf.isize, crlf.isize, sizeof lf.isize);
    same("data", lf.data, crlf.data, sizeof lf.data);
    same("errors", lf.err, crlf.err, sizeof lf.err);
  }
  return differ == 0 ? 0 : 1;
}

// One vector holds the three groups of reals, 512 places each, starting at 0, 512 and 1024. The
// call in read_raw relies on these offsets.
struct Raw {
  int32_t ierr = 0, ntext = 0, nrp[3] = {}, nipar = 0, nlast = 0, ncount = 0;
  char inst[4], id10[10], id20[20];
  std::vector<char> text = std::vector<char>(512);
  std::vector<float> rp = std::vector<float>(3 * 512);
  std::vector<int32_t> ipar = std::vector<int32_t>(512), counts = std::vector<int32_t>(262100);
};

Raw read_raw() {
  Raw r;
  int32_t run = 4;
  numrd_(&r.ierr, &run, r.inst, r.id10, r.id20, &r.ntext, r.text.data(), &r.nrp[0], &r.rp[0],
         &r.nrp[1], &r.rp[512], &r.nrp[2], &r.rp[1024], &r.nipar, r.ipar.data(), &r.nlast,
         &r.ncount, r.counts.data(), 4, 10, 20, 1);
  return r;
}

int raw() {
  setenv("QEV_INSTRUMENT", "QX1", 1);
  unsetenv("QEV_DATA_PATH");
  const int32_t nrp[3] = {3, 2, 1};
  rl::fixture::RawRun run = rl::fixture::pattern_run(4, 90, nrp, 4, {15, 5});
  // Shorter than its 20 columns, so that the field depends on how the reader pads a trimmed
  // record.
  run.idnt20 = "short";
  rl::fixture::write_raw("000004", run);
  rewrite("000004", "\n");
  Raw lf = read_raw();
  rewrite("000004", "\r\n");
  Raw crlf = read_raw();
  // A failed read counts as a difference, since two reads failing alike could otherwise compare
  // equal.
  if (lf.ierr != 0 || crlf.ierr != 0) std::printf("ierr %d and %d\n", lf.ierr, crlf.ierr), ++differ;
  same("identification", lf.id20, crlf.id20, 20);
  same("text", lf.text.data(), crlf.text.data(), 512);
  same("reals", lf.rp.data(), crlf.rp.data(), lf.rp.size() * 4);
  same("integers", lf.ipar.data(), crlf.ipar.data(), 512 * 4);
  same("counts", lf.counts.data(), crlf.counts.data(), 20 * 4);
  return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  unsetenv("SAS_MODE");
  unsetenv("SAS_DEBUG");
  std::string k = argc > 1 ? argv[1] : "";
  // Leftovers of an earlier run would stand in the way of the fixed names that the tests write and
  // rewrite.
  for (const char* f : {"g000004.001", "t000004.001", "000004"}) std::remove(f);
  // An unknown or absent kind gives 2, apart from the 1 of a failed comparison.
  int rc = k == "curve" ? curve() : k == "map" ? map() : k == "raw" ? raw() : 2;
  std::printf("%s: %s\n", k.c_str(), rc == 0 ? "CR LF reads as LF" : "CR LF reads differently");
  return rc;
}
