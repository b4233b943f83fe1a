// The typed raw-run API in process: every block of a patterned run, the
// same values as numrd, the limits, and every refusal with numrd's lines.
#include "reducelib/raw.h"

#include <cstring>
#include <functional>

#include "rawwrite.h"
#include "records/unit.h"
#include "reducelib/files.hpp"
#include "support.h"

namespace {

using namespace apitest;
namespace fx = rl::fixture;

// Run 3 with 90 characters of text, real blocks of 3, 2 and 1 values, 4 integers and spectra of
// 15, 5 and 23 counts. The 43 counts in total are chosen against the limit of 40 used below: two
// spectra fit, the third does not.
fx::RawRun patterned() { return fx::pattern_run(3, 90, {3, 2, 1}, 4, {15, 5, 23}); }

// numrd's arguments, as a caller declares them, and one call.
struct Numrd {
  int32_t ierr = 0, ntext = 0, nrp[3] = {}, nipar = 0, nlast = 0, ncount = 0;
  // Character fields of fixed width without a closing zero, so they must be read with an explicit
  // length.
  char inst[4], id10[10], id20[20];
  std::vector<char> text = std::vector<char>(512);
  // 512 is the most each block may hold; the damages below use 513 to go one past it.
  std::vector<float> rp[3] = {std::vector<float>(512), std::vector<float>(512),
                              std::vector<float>(512)};
  std::vector<int32_t> ipar = std::vector<int32_t>(512), counts;
  // The buffer must hold as many counts as maxtof_.lim[3] allows, because numrd_ is not told its
  // size in this call. The tests pair 262100 and 40 with the same limits.
  explicit Numrd(size_t ncounts) : counts(ncounts) {}
  int32_t read(int32_t run) {
    // The closing 4, 10, 20 and 1 are the hidden lengths of the character arguments. The text is
    // passed as an array of single characters, hence the 1.
    numrd_(&ierr, &run, inst, id10, id20, &ntext, text.data(), &nrp[0], rp[0].data(), &nrp[1],
           rp[1].data(), &nrp[2], rp[2].data(), &nipar, ipar.data(), &nlast, &ncount, counts.data(),
           4, 10, 20, 1);
    return ierr;
  }
};

class Raw : public Scratch {};

TEST_F(Raw, EveryBlockOfThePattern) {
  ASSERT_TRUE(fx::write_raw(path("000003"), patterned()));
  auto r = reducelib::read_raw(path("000003"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  const reducelib::RawRun& run = *r;
  EXPECT_EQ(run.run, 3);
  EXPECT_EQ(run.instrument, "QX1");
  EXPECT_EQ(run.id10, "sample");
  EXPECT_EQ(run.id20, "fixture run");
  ASSERT_EQ(run.medpar.size(), 156u);
  // The pattern functions count from 1 as Fortran does, the vectors from 0.
  for (int i = 1; i <= 156; ++i) EXPECT_EQ(run.medpar[i - 1], fx::pattern_medpar(3, i)) << i;
  ASSERT_EQ(run.text.size(), 90u);
  for (int i = 1; i <= 90; ++i) EXPECT_EQ(run.text[i - 1], fx::pattern_text(3, i)) << i;
  const size_t nrp[3] = {3, 2, 1};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(run.rpar[k].size(), nrp[k]);
    for (size_t i = 1; i <= nrp[k]; ++i)
      EXPECT_EQ(run.rpar[k][i - 1], fx::pattern_rpar(3, k + 1, static_cast<int32_t>(i)));
  }
  ASSERT_EQ(run.ipar.size(), 4u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(run.ipar[i - 1], fx::pattern_ipar(3, i));
  EXPECT_EQ(run.spectrum_sizes, (std::vector<int32_t>{15, 5, 23}));
  ASSERT_EQ(run.counts.size(), 43u);
  // The counts of the three spectra lie one after another in a single vector, and the pattern
  // index runs on across them from 1 to 43.
  for (int i = 1; i <= 43; ++i) EXPECT_EQ(run.counts[i - 1], fx::pattern_count(3, i)) << i;

  // Any instrument: a typed read has none configured.
  fx::RawRun other = patterned();
  other.instrument = "ZZ9";
  ASSERT_TRUE(fx::write_raw(path("other"), other));
  r = reducelib::read_raw(path("other"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->instrument, "ZZ9");
}

// Reads one file through both interfaces and compares the results block by block, so the typed
// read is held to numrd and not only to the fixture's pattern.
TEST_F(Raw, SameValuesAsNumrd) {
  ASSERT_TRUE(fx::write_raw(path("000003"), patterned()));
  setenv("QEV_DATA_PATH", (dir() + "/").c_str(), 1);
  setenv("QEV_INSTRUMENT", "QX1", 1);
  unsetenv("QEV_DEBUG");
  Numrd n(262100);
  ASSERT_EQ(n.read(3), 0);
  auto r = reducelib::read_raw(path("000003"));
  ASSERT_TRUE(r.ok());
  // The field is four characters wide and the name has three, so only the first three are
  // compared.
  EXPECT_EQ(r->instrument, std::string(n.inst, 3));
  EXPECT_EQ(r->text, std::string(n.text.data(), static_cast<size_t>(n.ntext)));
  // numrd has no argument for these integers; it leaves them in the common block sasmed_, which
  // the test reads directly.
  EXPECT_EQ(0, std::memcmp(r->medpar.data(), sasmed_.medpar, sizeof sasmed_.medpar));
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(r->rpar[k].size(), static_cast<size_t>(n.nrp[k]));
    // Compares the bits of the floats, not just their values.
    EXPECT_EQ(0, std::memcmp(r->rpar[k].data(), n.rp[k].data(), r->rpar[k].size() * sizeof(float)));
  }
  // The buffers are longer than what was read, so only the first nipar and ncount elements count.
  EXPECT_EQ(r->ipar, std::vector<int32_t>(n.ipar.begin(), n.ipar.begin() + n.nipar));
  EXPECT_EQ(r->counts, std::vector<int32_t>(n.counts.begin(), n.counts.begin() + n.ncount));
  EXPECT_EQ(r->spectrum_sizes.back(), n.nlast);
  unsetenv("QEV_DATA_PATH");
  unsetenv("QEV_INSTRUMENT");
}

// Damaged copies of the patterned run and the label each read stops at.
struct Damage {
  const char* what;
  std::function<void(std::vector<fx::Line>&)> edit;
  // Both the step of the error and, padded to 16 characters, the label in its lines.
  const char* label;
};

void put(std::vector<fx::Line>& l, const char* tag, const std::string& text) {
  // Lines are found by tag and not by number, so the damages do not depend on how many lines the
  // blocks before them take. An index outside the file makes at() throw.
  l.at(static_cast<size_t>(fx::find(l, tag))).text = text;
}
void cut_before(std::vector<fx::Line>& l, const char* tag) {
  // Drops the tagged line and all that follow, as in a file that ends too early.
  l.resize(static_cast<size_t>(fx::find(l, tag)));
}

const std::vector<Damage>& damages() {
  using L = std::vector<fx::Line>;
  // The entry for the limit of 40 edits nothing: 15 + 5 + 23 = 43 counts are too many by
  // themselves. It therefore fails only when the reader is limited to 40. With the third spectrum
  // cut away, 20 counts remain below the limit, and the read stops at the missing data instead.
  static const std::vector<Damage> d = {
      {"empty file", [](L& l) { l.clear(); }, "record 1"},
      {"run marker", [](L& l) { put(l, "H1", "RRRRRRRX"); }, "record 1"},
      {"letter in the run line", [](L& l) { put(l, "H2", "   k"); }, "numor"},
      {"format version 2", [](L& l) { put(l, "H2", "       3       1       2"); }, "version"},
      {"cut before the identification", [](L& l) { cut_before(l, "H7"); }, "header text"},
      {"medpar marker", [](L& l) { put(l, "B1", "IIIIIII "); }, "medpar array"},
      {"155 instrument integers", [](L& l) { put(l, "B2", "     155"); }, "medpar array"},
      {"text marker", [](L& l) { put(l, "B5", "AAAAAAAB"); }, "text array"},
      {"513 text characters", [](L& l) { put(l, "B6", "     513"); }, "too much text"},
      {"-3 text characters", [](L& l) { put(l, "B6", "      -3"); }, "too much text"},
      {"513 reals in block 2", [](L& l) { put(l, "B14", "     513"); }, "real parameters2"},
      {"-1 integer parameters", [](L& l) { put(l, "B22", "      -1"); }, "intg parameters1"},
      {"no spectrum marker", [](L& l) { cut_before(l, "S1/1"); }, "intg parameters1"},
      {"spectrum header cut", [](L& l) { cut_before(l, "S2/1"); }, "spectrum header"},
      {"spectrum data marker", [](L& l) { put(l, "S4/2", "IIIIIIIJ"); }, "spectrum data"},
      {"negative spectrum count", [](L& l) { put(l, "S5/1", "     -15"); }, "spectrum data"},
      {"counts past the limit of 40", [](L& l) {}, "too many data"},
      {"counts cut short", [](L& l) { cut_before(l, "S7/1"); }, "counts data"},
      {"third spectrum missing", [](L& l) { cut_before(l, "S1/3"); }, "counts data"},
  };
  return d;
}

std::string numrd_lines(const char* label, const std::string& name) {
  // The label is padded or cut to 16 characters. The blank after the name belongs to numrd's line
  // and must stay for the comparison to hold.
  return " NUMRD: Error - invalid - " + (std::string(label) + std::string(16, ' ')).substr(0, 16) +
         "\n Currently reading : " + name + " ";
}

TEST_F(Raw, RefusalsSayWhatNumrdSays) {
  const auto good = fx::raw_lines(patterned());
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    // A fresh copy for each damage, written over the same file, so that no damage carries into the
    // next round.
    auto l = good;
    d.edit(l);
    ASSERT_TRUE(fx::write_lines(path("000003"), l));
    auto r = reducelib::read_raw(path("000003"), {.counts = 40});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().step, d.label);
    EXPECT_EQ(r.error().lines, numrd_lines(d.label, path("000003")));
  }
  // Run 4 is never written, so this read fails at the opening, before any record.
  auto r = reducelib::read_raw(path("000004"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().lines, numrd_lines("opening file", path("000004")));
}

TEST_F(Raw, MessagesEqualTheTerminalLinesOfNumrd) {
  auto old = fs::current_path();
  // With the data path unset and the directory changed, both readers name the file as plain
  // 000003, and their messages can be compared whole.
  fs::current_path(dir_);
  unsetenv("QEV_DATA_PATH");
  unsetenv("QEV_DEBUG");
  setenv("QEV_INSTRUMENT", "QX1", 1);
  // Gives numrd the same limit of 40 counts as the typed read below, and matches the buffer of 40
  // in Numrd.
  maxtof_.lim[3] = 40;
  const auto good = fx::raw_lines(patterned());
  Numrd n(40);
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    auto l = good;
    d.edit(l);
    ASSERT_TRUE(fx::write_lines("000003", l));
    unlink("unit6.txt");
    ASSERT_EQ(rl::unit::open(6, "unit6.txt", rl::unit::Open::New), 0);
    const int32_t ierr = n.read(3);
    // Closed before the file is read, so that numrd's lines are all in it.
    rl::unit::close(6);
    EXPECT_EQ(ierr, -1);
    auto r = reducelib::read_raw("000003", {.counts = 40});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().lines + "\n", slurp("unit6.txt"));
  }
  // The limit is global and would otherwise stay at 40 for later tests in the same process, where
  // the full 262100 is expected.
  maxtof_.lim[3] = 262100;
  unsetenv("QEV_INSTRUMENT");
  fs::current_path(old);
}

}  // namespace
