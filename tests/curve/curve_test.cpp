// In-process cases of the curve unit. Whatever counts a file announces, a
// read stays inside the caller's arrays and the blocks: the arrays here are
// exactly as long as the limits say, followed by guards that must survive.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reducelib/curve.h"

namespace {

// SetUp writes one good curve file in a scratch directory and keeps its lines; the refusal cases
// edit copies of them under new run numbers and read those back through call. Limits and counts
// travel in global blocks, which tests change freely because SetUp sets them again before each
// test. The remaining tests write with qcurv_ themselves and look at the blocks, the lines or the
// values read back. File names are relative, so the tests depend on the working directory SetUp
// chooses.
constexpr float kGuard = -12345.0f;
constexpr int kLimit = 5;

// Each array has four guard elements behind its usable part, 40 for the parameters and kLimit for
// the points. The copies sq and esq rely on xq being declared, and so filled, before them.
struct Arrays {
  std::vector<float> par = std::vector<float>(40 + 4, kGuard);
  std::vector<float> xq = std::vector<float>(kLimit + 4, kGuard);
  std::vector<float> sq = xq, esq = xq;
  bool guards_intact() const {
    for (int i = 0; i < 4; ++i)
      if (par[40 + i] != kGuard || xq[kLimit + i] != kGuard || sq[kLimit + i] != kGuard ||
          esq[kLimit + i] != kGuard)
        return false;
    return true;
  }
};

// The trailing 1, 80 and 4 are the lengths of op, title and the program name, passed by value
// after the other arguments as Fortran expects. Run and extension are copies, so whatever the
// routine stores in them is lost to the caller; npts is passed through.
int32_t call(char op, int32_t run, int32_t ext, Arrays& a, int32_t& npts) {
  int32_t ierr = 0;
  char title[80];
  std::memset(title, ' ', sizeof title);
  qcurv_(&ierr, &op, &run, &ext, title, a.par.data(), &npts, a.xq.data(), a.sq.data(),
         a.esq.data(), "TEST", 1, 80, 4);
  return ierr;
}

std::vector<std::string> lines_of(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Replaces the 10 columns of integer field f (from 0) of a count record.
void set_field(std::string& rec, int f, long long v) {
  char b[16];
  std::snprintf(b, sizeof b, "%10lld", v);
  // Exactly ten characters go in, so the later fields keep their columns. The eleven characters of
  // -2147483648 go in as -214748364, which is still negative.
  rec.replace(static_cast<size_t>(f) * 10, 10, b, 10);
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qcurv_bounds_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    // The curve files are opened by bare name, so the process has to stand in the scratch
    // directory; old_ keeps the way back for TearDown.
    std::filesystem::current_path(dir_);
    for (const char* v : {"SAS_MODE", "SAS_DEBUG", "SAS_EXTRA_G"}) unsetenv(v);
    // Five points, 10 text lines and 20 parameters are the limits here; the next blocks ask for 2
    // text lines and 7 parameters in the base file.
    qcurvl_ = {1, kLimit, 10, 20, 0};
    logus_.sw = 1.0f;
    qcurvx_ = {2, 7};
    Arrays a;
    for (int i = 0; i < 40; ++i) a.par[i] = 0.5f * i;
    for (int i = 0; i < kLimit; ++i) a.xq[i] = a.sq[i] = a.esq[i] = 1.0f + i;
    int32_t n = kLimit;
    ASSERT_EQ(call('W', 1000, 1, a, n), 0);
    base_ = lines_of("g001000.001");
    // 5 head records, 2 text lines, 32 descriptors, 2 lines for the 7 parameters and 3 PDF lines
    // make 44, then one line per point. The edits below index into this layout, so a change of it
    // must stop the tests here.
    ASSERT_EQ(base_.size(), 44u + kLimit);
  }
  void TearDown() override {
    // The process leaves the directory before it is removed.
    std::filesystem::current_path(old_);
    // Kept on failure, to look at the files.
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  // The base file under run `run`, changed by `edit`.
  template <class F>
  void make(int32_t run, F edit) {
    std::vector<std::string> l = base_;
    // The record has to name the run of the new file, or the read could be refused for that
    // instead of for the edited count.
    set_field(l[2], 0, run);
    edit(l);
    char name[16];
    std::snprintf(name, sizeof name, "g%06d.001", run);
    std::ofstream out(name);
    for (auto& s : l) out << s << '\n';
  }
  std::filesystem::path dir_, old_;
  std::vector<std::string> base_;
};

TEST_F(Files, AnnouncedCountsBeyondArraysOrBlocksAreRefused) {
  using Lines = std::vector<std::string>;
  // Where extra lines are inserted they match the announced count: 9 more text lines make 11, and
  // 3 more parameter lines make the 5 that 21 values need. The refusal then cannot come from a
  // file that is too short.
  struct Case {
    const char* what;
    std::function<void(Lines&)> edit;
  } cases[] = {
      {"one point above the limit, its line present",
       [](Lines& l) { set_field(l[2], 2, kLimit + 1); l.push_back(l.back()); }},
      {"largest point count", [](Lines& l) { set_field(l[2], 2, 2147483647); }},
      {"41 descriptors", [](Lines& l) { set_field(l[3], 2, 41); }},
      {"huge descriptor count", [](Lines& l) { set_field(l[3], 2, 2000000000); }},
      // The lines are there: only the size of the block can refuse them.
      {"11 text lines, limit raised",
       [](Lines& l) { set_field(l[3], 1, 11); l.insert(l.begin() + 7, 9, std::string(80, 'x')); }},
      {"21 parameters, limit raised",
       [](Lines& l) { set_field(l[3], 3, 21); l.insert(l.begin() + 41, 3, l[39]); }},
      // Negative counts come only from damaged files.
      {"negative point count", [](Lines& l) { set_field(l[2], 2, -3); }},
      {"negative text line count", [](Lines& l) { set_field(l[3], 1, -1); }},
      {"negative extra parameter count", [](Lines& l) { set_field(l[3], 3, -2147483647 - 1); }},
  };
  int32_t run = 1100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(++run, c.edit);
    // With these limits out of the way only the capacity of the blocks, 10 lines and 20 values,
    // can refuse; the point limit stays at five.
    qcurvl_.maxtxt = qcurvl_.maxpar = 1000;
    Arrays a;
    int32_t n = -7;
    EXPECT_EQ(call('R', run, 1, a, n), -1);
    EXPECT_TRUE(a.guards_intact());
    // A refused read leaves the caller's point count as it was.
    EXPECT_EQ(n, -7);
  }
}

TEST_F(Files, CountsWithinLimitsFillExactly) {
  Arrays a;
  int32_t n = 0;
  ASSERT_EQ(call('R', 1000, 1, a, n), 0);
  EXPECT_EQ(n, kLimit);
  EXPECT_EQ(a.xq[kLimit - 1], 5.0f);
  // Index 31 is the last of the 32 descriptors in the file, written as 0.5 * 31.
  EXPECT_EQ(a.par[31], 15.5f);
  EXPECT_TRUE(a.guards_intact());
}

TEST_F(Files, WriteReadsNoMoreThanTheBlocksHold) {
  qcurvl_.maxtxt = qcurvl_.maxpar = 1000;
  qcurvx_ = {1000, 1000};
  qcurvi_ = {};
  Arrays a;
  int32_t n = 2;
  int32_t ierr = 0, run = 1300, ext = 1;
  char op = 'W', title[1] = {' '};
  // The title has length 0, so its one character only supplies an address.
  qcurv_(&ierr, &op, &run, &ext, title, a.par.data(), &n, a.xq.data(), a.sq.data(),
         a.esq.data(), "TEST", 1, 0, 4);
  ASSERT_EQ(ierr, 0);
  // The writer cuts the requested 1000 down to what the blocks hold and leaves the reduced counts
  // there.
  EXPECT_EQ(qcurvx_.ntext, 10);
  EXPECT_EQ(qcurvx_.npar, 20);
  // 10 text lines, 32 descriptors, 4 lines of five parameters, 3 PDF lines and 2 points follow the
  // 5 head records: 56 in all.
  EXPECT_EQ(lines_of("g001300.001").size(), 5u + 10 + 32 + 4 + 3 + 2);
}

}  // namespace

// The history tag: the caller's printable characters (blank to "z") over
// "NOOP", position by position; the same four in record 5.
TEST_F(Files, HistoryTagTakesPrintableCharactersOverNoop) {
  struct Case {
    // A std::string keeps the real length, which is passed on: two characters leave the OP of NOOP
    // standing, and six are cut to four.
    std::string prog;
    const char* tag;
  } cases[] = {
      {"PRG1", "PRG1"}, {"AB{D", "ABOD"}, {std::string("\x01\x02\x7f\xff", 4), "NOOP"},
      {"a ~z", "a Oz"}, {"XY", "XYOP"}, {"LONGER", "LONG"},
  };
  int32_t ext = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Arrays a;
    // Each case writes its own extension, 11 to 16, so the line read back below belongs to this
    // case.
    int32_t n = 1, ierr = 0, run = 1400, e = ++ext;
    char op = 'W', title[1] = {' '};
    qcurv_(&ierr, &op, &run, &e, title, a.par.data(), &n, a.xq.data(), a.sq.data(),
           a.esq.data(), c.prog.data(), 1, 0, static_cast<int>(c.prog.size()));
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(std::string(qcurvi_.text, 4), c.tag);
    char name[16];
    std::snprintf(name, sizeof name, "g001400.%03d", e);
    EXPECT_EQ(lines_of(name)[4].substr(0, 4), c.tag);
  }
}

// Every file the writer writes reads back: values that do not fit their
// columns, and values that are not numbers.
TEST_F(Files, UnfitValuesReadBack) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Case {
    int k;  // descriptor, from 1
    float in, back;
  } cases[] = {
      {1, 123456.0f, 99999.99f}, {2, -123456.0f, -9999.99f}, {3, -50000.5f, -50000.5f},
      {4, -10000.0f, -10000.0f}, {5, -99999.0f, -99999.0f},  {6, inf, 99999.99f},
      {7, -inf, -9999.99f},      {8, -9999.9990f, -9999.9990f},
      {9, 2.0e9f, 1.0e9f},       {10, -1.0e8f, -1.0e8f},   {11, nan, nan},
  };
  Arrays a;
  // Descriptors without a case keep the guard value -12345, which is written like any other
  // number.
  for (const Case& c : cases) a.par[c.k - 1] = c.in;
  a.xq[0] = nan;
  a.sq[0] = inf;
  a.esq[0] = -inf;
  int32_t n = 1;
  ASSERT_EQ(call('W', 1500, 1, a, n), 0);
  Arrays b;
  // Reading into fresh arrays makes sure the compared values come from the file.
  ASSERT_EQ(call('R', 1500, 1, b, n), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    // NaN is unequal to itself, so it needs its own test.
    if (std::isnan(c.back)) EXPECT_TRUE(std::isnan(b.par[c.k - 1]));
    else EXPECT_EQ(b.par[c.k - 1], c.back);
  }
  EXPECT_TRUE(std::isnan(b.xq[0]));
  // Infinities in the point columns come back as infinities, whereas in descriptors 6 and 7 they
  // return as the largest and smallest values of the column.
  EXPECT_EQ(b.sq[0], inf);
  EXPECT_EQ(b.esq[0], -inf);
}
