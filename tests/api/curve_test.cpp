// The typed curve API in process: round trips, the free extension, every
// refusal with its message, and the same terminal lines as qcurv.
#include "reducelib/curve.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "records/unit.h"
#include "reducelib/files.hpp"
#include "support.h"

namespace {

using namespace apitest;
using reducelib::Curve;

// The lengths here fix the record positions that later tests index: two extra lines, 32
// descriptors, seven extra parameters and nine points. A change to one of these counts moves the
// expected lines and the edits in damages().
Curve sample(bool refl = false) {
  Curve c;
  c.title = "sample curve";
  c.run = 1234;
  c.ext = 5;
  c.reflectometry = refl;
  c.instrument = "QX1";
  // The values run from 0.25 to 8.0 in steps of 0.25, which are exact both in a float and in four
  // decimals, so the round trip can compare them with plain equality.
  for (int k = 0; k < 32; ++k)
    c.descriptors.push_back(
        {refl ? reducelib::reflectometry_names()[k] : reducelib::sans_names()[k],
         0.25f * static_cast<float>(k + 1)});
  // Counts, written F10.0: whole numbers come back exactly.
  c.descriptors[8].value = 123456.0f;
  c.descriptors[9].value = 4000.0f;
  c.history.mask = "MASK: quarter.msk";
  c.extra_lines = {"first extra line", "  second, indented"};
  // Seven values at five to a line take two parameter lines, so a part-filled last line is covered
  // as well.
  c.extra_params = {1.5f, -2.25f, 0.375f, 4.0e6f, 5.0f, 6.0f, 7.0f};
  for (int i = 1; i <= 9; ++i) {
    c.q.push_back(0.01f * static_cast<float>(i));
    c.i.push_back(100.0f / static_cast<float>(i));
    c.di.push_back(0.5f + 0.125f * static_cast<float>(i));
  }
  return c;
}

// Expected names such as g001234.005 hold only while that extension is free, so these tests count
// on starting in a directory without earlier curves.
class Curves : public Scratch {};

TEST_F(Curves, RoundTripKeepsEveryValue) {
  // Both passes write into the same directory and start from extension 5; the leading letter, g or
  // r, keeps their files apart.
  for (bool refl : {false, true}) {
    SCOPED_TRACE(refl ? "reflectometry" : "SANS");
    const Curve c = sample(refl);
    auto p = reducelib::write_curve(c, {.directory = dir(), .program = "TEST"});
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_EQ(*p, path(refl ? "r001234.005" : "g001234.005"));
    auto back = reducelib::read_curve(*p);
    ASSERT_TRUE(back.ok()) << back.error().message;
    const Curve& b = *back;
    EXPECT_EQ(b.title, c.title);
    EXPECT_EQ(b.run, 1234);
    EXPECT_EQ(b.ext, 5);
    EXPECT_EQ(b.reflectometry, refl);
    EXPECT_EQ(b.instrument, "QX1");
    ASSERT_EQ(b.descriptors.size(), 32u);
    for (int k = 0; k < 32; ++k) {
      EXPECT_EQ(b.descriptors[k].name, c.descriptors[k].name) << k;
      EXPECT_EQ(b.descriptors[k].value, c.descriptors[k].value) << k;
    }
    EXPECT_EQ(b.history.program, "TEST");
    EXPECT_EQ(b.history.date.size(), 20u);
    EXPECT_EQ(b.history.mask, c.history.mask);
    EXPECT_EQ(b.extra_lines, c.extra_lines);
    EXPECT_EQ(b.extra_params, c.extra_params);
    ASSERT_EQ(b.q.size(), c.q.size());
    for (size_t i = 0; i < c.q.size(); ++i) {
      // Values such as 100/3 are rounded to seven digits in the file, so the points are compared
      // within float tolerance, unlike the descriptors and extra parameters above.
      EXPECT_FLOAT_EQ(b.q[i], c.q[i]);
      EXPECT_FLOAT_EQ(b.i[i], c.i[i]);
      EXPECT_FLOAT_EQ(b.di[i], c.di[i]);
    }
    // A curve read and written again gives the same records (the history
    // date aside).
    auto again = reducelib::write_curve(b, {.directory = dir(), .program = "TEST"});
    ASSERT_TRUE(again.ok());
    // Extension 5 is still held by the first file, so the second write moves on to 6.
    EXPECT_EQ(*again, path(refl ? "r001234.006" : "g001234.006"));
    auto l1 = lines_of(*p), l2 = lines_of(*again);
    ASSERT_EQ(l1.size(), l2.size());
    l2[2] = l1[2];  // record 3 names the other extension
    // The history date fills the 20 columns from offset 6. It is blanked in both copies because
    // the two writes may fall in different seconds.
    l1[4].replace(6, 20, 20, ' ');
    l2[4].replace(6, 20, 20, ' ');
    EXPECT_EQ(l1, l2);
  }
}

TEST_F(Curves, RecordsOfTheFileWritten) {
  Curve c = sample();
  // This also drops the large values set at indices 8 and 9, so the descriptors from index 3 on
  // are expected as zero.
  c.descriptors.resize(3);  // the rest: zeros under the SANS names
  auto p = reducelib::write_curve(c, {.directory = dir(), .program = "T{\x01"});
  ASSERT_TRUE(p.ok()) << p.error().message;
  auto l = lines_of(*p);
  // 5 + 2 extra lines + 32 descriptors + 2 parameter lines + 3 PDF lines.
  ASSERT_EQ(l.size(), 44u + 9u);
  // The title is padded to 50 characters, here 12 and 38 blanks, and is followed by the number of
  // lines that stand before the data.
  EXPECT_EQ(l[0], "sample curve" + std::string(38, ' ') + "   44 lines+(Q, I(Q), errI(Q))");
  EXPECT_EQ(l[1], "OKR  SANS QX1  ");
  // Fields are ten columns wide: run 1234, extension 5 and nine points come first. damages()
  // changes these same fields by their position, counted from 1.
  EXPECT_EQ(l[2], "      1234         5         9         1        42        38");
  // Format version 1, two extra lines, 32 descriptors, seven extra parameters and three PDF lines.
  // The reader depends on these counts to find where each section ends.
  EXPECT_EQ(l[3], "         1         2        32         7         3         1");
  // The tag: printable characters over "NOOP".
  EXPECT_EQ(l[4].substr(0, 6), "TOO   ");
  EXPECT_EQ(l[4].substr(26), "    MASK: quarter.msk" + std::string(13, ' '));
  // Extra lines are padded to the full 80 columns, here 16 characters and 64 blanks.
  EXPECT_EQ(l[5], "first extra line" + std::string(64, ' '));
  auto pad30 = [](std::string s) {
    s.resize(30, ' ');
    return s;
  };
  // Descriptor k stands at l[7 + k], after five records and two extra lines. So this is index 2,
  // with 0.25 * 3 = 0.75, and the next line is index 3, the first one filled in by the writer.
  EXPECT_EQ(l[9], "    0.7500 ! " + pad30("Y0 cms Beam centre"));
  EXPECT_EQ(l[10], "    0.0000 ! " + pad30("Delta-R cms regrouping step"));
  // Index 8 is a count and has no decimals, so its zero is printed as "0." and not as "0.0000".
  EXPECT_EQ(l[15], "        0. ! " + pad30("ISUM central window sum"));
  // 7 + 32 = 39 is the first parameter line. The other two values are on l[40], and the PDF
  // section follows from l[41] to l[43].
  EXPECT_EQ(l[39],
            "  0.15000000E+01 -0.22500000E+01  0.37500000E+00  0.40000000E+07  0.50000000E+01");
  // PDF: the points, then 6 in I8; R4 is 1 (the other reals come from
  // descriptors that are 0 here).
  std::string pdf_i = "        9 ";
  for (int k = 0; k < 6; ++k) pdf_i += "        0 ";
  // (The blank of a last 1X is not written: a record ends at its last field.)
  EXPECT_EQ(l[41], pdf_i + "        6");
  EXPECT_EQ(l[42], "  0.000000E+00   0.000000E+00   0.000000E+00   0.100000E+01   0.000000E+00");
  // The first data line comes right after the 44 header lines: q = 0.01, i = 100 / 1 and di = 0.5
  // + 0.125.
  EXPECT_EQ(l[44], "  1.000000E-02   1.000000E+02   6.250000E-01");

  Curve r = sample(true);
  r.descriptors.resize(1);
  auto pr = reducelib::write_curve(r, {.directory = dir()});
  ASSERT_TRUE(pr.ok());
  auto lr = lines_of(*pr);
  EXPECT_EQ(lr[1], "OKR  REFX QX1  ");
  EXPECT_EQ(lr[2].substr(50), "         0");  // no PDF section
  EXPECT_EQ(lr[3].substr(40, 10), "         0");
  // No program tag was given in the options, so the default one is written.
  EXPECT_EQ(lr[4].substr(0, 4), "CPP ");
  EXPECT_EQ(lr[10], "    0.0000 ! S2_S m Slit2-sample distance  ");
  // Without the three PDF lines the header is 44 - 3 = 41 lines long, followed by the same nine
  // points.
  EXPECT_EQ(lr.size(), 41u + 9u);
}

TEST_F(Curves, FirstFreeExtensionNeverOverwrites) {
  Curve c = sample();
  // The search goes 998, 999, then round to 1 and not to 0. With the first three names taken, 2 is
  // the first free one.
  c.ext = 998;
  std::fclose(std::fopen(path("g001234.998").c_str(), "w"));
  std::fclose(std::fopen(path("g001234.999").c_str(), "w"));
  symlink("nowhere", path("g001234.001").c_str());  // a link to nothing takes its name
  auto p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_TRUE(p.ok()) << p.error().message;
  EXPECT_EQ(*p, path("g001234.002"));
  EXPECT_EQ(slurp(path("g001234.998")), "");
  // Had the link been followed when the file was opened, the curve would have been created under
  // the name it points to.
  EXPECT_FALSE(fs::exists(path("nowhere")));
  // Extension 0 is written when asked for.
  c.ext = 0;
  p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, path("g001234.000"));
  // The bare name in the current directory.
  auto old = fs::current_path();
  fs::current_path(dir_);
  c.ext = 7;
  p = reducelib::write_curve(c);
  // The working directory belongs to the whole process, so it is put back before an assertion can
  // leave the test.
  fs::current_path(old);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, "g001234.007");
}

TEST_F(Curves, WriteRefusals) {
  Curve c = sample();
  c.run = 0;
  auto p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().step, "run or extension");
  // No file name is formed for a run or extension out of range. The message shows 11 blanks
  // instead, the length of a name such as g001234.005.
  EXPECT_EQ(p.error().lines, curve_refusal("run or extension", std::string(11, ' '), 0, 5));

  c = sample();
  c.ext = 1000;
  p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().lines, curve_refusal("run or extension", std::string(11, ' '), 1234, 1000));

  // Every extension taken: 1000 names tried, from 5 round to 5 again.
  c = sample();
  for (int e = 0; e <= 999; ++e) {
    char n[16];
    std::snprintf(n, sizeof n, "g001234.%03d", e);
    std::fclose(std::fopen(path(n).c_str(), "w"));
  }
  p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().step, "EXTENSIONS 1-999 USE");
  // Extensions 5 to 999 are 995 names and 1 to 5 are five more, which makes 1000. The last name
  // tried is that of 5 again, while the number reported has already moved on to 6.
  EXPECT_EQ(p.error().lines, curve_refusal("EXTENSIONS 1-999 USE", path("g001234.005"), 1234, 6));
  EXPECT_EQ(p.error().path, path("g001234.005"));

  c = sample();
  p = reducelib::write_curve(c, {.directory = path("missing")});
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().step, "OPENING OUTPUT");
  // A missing directory is not created, and the write gives up at the first name instead of trying
  // further extensions.
  EXPECT_EQ(p.error().lines,
            curve_refusal("OPENING OUTPUT", path("missing") + "/g001234.005", 1234, 5));

  // Values no curve file can hold: refused before anything is made.
  struct Case {
    const char* what;
    // The options are passed along with the curve because the program tag is held there and not in
    // the curve.
    std::function<void(Curve&, reducelib::WriteOptions&)> spoil;
    std::string message;
  } cases[] = {
      {"title", [](Curve& c, auto&) { c.title.assign(51, 'x'); },
       "curve: title longer than 50 characters or holding a line end"},
      {"line end in the title", [](Curve& c, auto&) { c.title = "two\nlines"; },
       "curve: title longer than 50 characters or holding a line end"},
      {"instrument", [](Curve& c, auto&) { c.instrument = "QX12"; },
       "curve: instrument longer than 3 characters"},
      {"mask", [](Curve& c, auto&) { c.history.mask.assign(31, 'm'); },
       "curve: mask text longer than 30 characters"},
      {"program", [](Curve&, auto& o) { o.program = "LONGER"; },
       "curve: program tag longer than 4 characters"},
      {"41 descriptors", [](Curve& c, auto&) { c.descriptors.resize(41); },
       "curve: more than 40 descriptors"},
      {"name", [](Curve& c, auto&) { c.descriptors[3].name.assign(31, 'n'); },
       "curve: descriptor name longer than 30 characters: " + std::string(31, 'n')},
      {"11 lines", [](Curve& c, auto&) { c.extra_lines.resize(11); },
       "curve: more than 10 extra lines"},
      {"long line", [](Curve& c, auto&) { c.extra_lines[1].assign(81, 'l'); },
       "curve: extra line longer than 80 characters"},
      {"21 parameters", [](Curve& c, auto&) { c.extra_params.resize(21); },
       "curve: more than 20 extra parameters"},
      {"lengths", [](Curve& c, auto&) { c.di.pop_back(); },
       "curve: q, i and di of different lengths"},
  };
  // The test directory is full of curve files by now, so these cases get an empty one in which a
  // single stray file would show.
  fs::create_directories(path("values"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Curve v = sample();
    reducelib::WriteOptions o{.directory = path("values")};
    k.spoil(v, o);
    auto w = reducelib::write_curve(v, o);
    ASSERT_FALSE(w.ok());
    // The first seven characters, "curve: ", are cut off, since the typed call puts the run and
    // the directory in front of the reason instead.
    EXPECT_EQ(w.error().message, "curve of run 1234 not written into " + o.directory + ": " +
                                     k.message.substr(7));
    // These refusals have no counterpart among the terminal lines, so step and lines stay empty
    // and only message tells the reason.
    EXPECT_EQ(w.error().lines, "");
    EXPECT_EQ(w.error().step, "");
  }
  EXPECT_TRUE(fs::is_empty(path("values")));
}

// The damaged copies of a good file, and the step each read stops at.
struct Damage {
  const char* what;
  std::function<void(std::vector<std::string>&)> edit;
  // Written as in the terminal line, including a leading blank where there is one, as in " KEY
  // RECORD".
  const char* step;
};

const std::vector<Damage>& damages() {
  using L = std::vector<std::string>;
  // The indices fit the file written from sample(): l[9] is the third descriptor, l[41] the first
  // PDF line and l[46] the third data line. Cutting to 6 lines leaves one of two extra lines, and
  // cutting to 47 leaves three of nine points. The table is built once and shared by the typed
  // test and the qcurv test.
  static const std::vector<Damage> d = {
      {"empty file", [](L& l) { l.clear(); }, "TITLE RECORD"},
      {"key OKX", [](L& l) { l[1].replace(0, 4, "OKX "); }, " KEY RECORD"},
      {"letter in record 3", [](L& l) { l[2][4] = 'x'; }, "RUN/EXT RECORD"},
      {"cut after record 3", [](L& l) { l.resize(3); }, " DESCRIPTORS"},
      {"format version 2", [](L& l) { set_i10(l[3], 1, 2); }, " VERSION"},
      {"cut after record 4", [](L& l) { l.resize(4); }, "HISTORY RECORD"},
      {"11 extra lines", [](L& l) { set_i10(l[3], 2, 11); }, "TOO MUCH EXTRA TEXT"},
      {"-1 extra lines", [](L& l) { set_i10(l[3], 2, -1); }, "TOO MUCH EXTRA TEXT"},
      {"cut in the extra lines", [](L& l) { l.resize(6); }, "EXTRA TEXT"},
      {"no descriptors", [](L& l) { set_i10(l[3], 3, 0); }, "PARAMETERS"},
      {"41 descriptors", [](L& l) { set_i10(l[3], 3, 41); }, "PARAMETERS"},
      {"descriptor of asterisks", [](L& l) { l[9].replace(0, 10, 10, '*'); }, "PARAMETERS"},
      {"21 extra parameters", [](L& l) { set_i10(l[3], 4, 21); }, "TOO MANY EXTRA PARAM"},
      {"-3 extra parameters", [](L& l) { set_i10(l[3], 4, -3); }, "TOO MANY EXTRA PARAM"},
      {"letter in the PDF section", [](L& l) { l[41][3] = 'q'; }, "PDF SECTION"},
      {"10 points for a limit of 9", [](L& l) { set_i10(l[2], 3, 10); }, "TOO MANY S(Q) DATA"},
      {"-5 points", [](L& l) { set_i10(l[2], 3, -5); }, "TOO MANY S(Q) DATA"},
      {"letter in a data line", [](L& l) { l[46][3] = 'z'; }, "READING S(Q) DATA"},
      {"cut in the data", [](L& l) { l.resize(47); }, "READING S(Q) DATA"},
  };
  return d;
}

TEST_F(Curves, ReadRefusalsSayWhatQcurvSays) {
  auto p = reducelib::write_curve(sample(), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  const auto good = lines_of(*p);
  // Guards the fixed indices in damages(): 44 header lines and nine points.
  ASSERT_EQ(good.size(), 53u);
  const std::string bad = path("g001234.005");
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    auto l = good;
    d.edit(l);
    store(bad, l);
    // The limit equals the true length, so an undamaged count passes and a claim of 10 is refused
    // as too many before the data are read.
    auto r = reducelib::read_curve(bad, {.points = 9});
    ASSERT_FALSE(r.ok());
    std::string step = d.step;
    // Error::step keeps the leading blanks of the terminal text but not trailing ones.
    EXPECT_EQ(r.error().step, step.substr(0, step.find_last_not_of(' ') + 1));
    EXPECT_EQ(r.error().path, bad);
    // Run and extension are expected even for the empty file, which has no record 3, so here they
    // must come from the file name.
    EXPECT_EQ(r.error().lines, curve_refusal(d.step, bad, 1234, 5));
  }
  // Not there, or a directory: the not-found line alone.
  auto r = reducelib::read_curve(path("g000042.017"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().lines, " No data found for run    42  ext.  17");
  EXPECT_EQ(r.error().step, " opening file");
  fs::create_directories(path("g000043.001"));
  r = reducelib::read_curve(path("g000043.001"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().lines, " No data found for run    43  ext.   1");
  // A name not of the suite's form: the run and extension of record 3.
  store(path("mine.txt"), [&] {
    auto l = good;
    // This damage lies in the data, after record 3, so run and extension are already known when
    // the read stops.
    l[46][3] = 'z';
    return l;
  }());
  r = reducelib::read_curve(path("mine.txt"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().lines, curve_refusal("READING S(Q) DATA", path("mine.txt"), 1234, 5));
  r = reducelib::read_curve(path("absent.txt"));
  // Neither the name nor a record supplies the numbers here, so both are reported as zero.
  EXPECT_EQ(r.error().lines, " No data found for run     0  ext.   0");
}

// By default a curve of any length the file holds is read, and room is
// made only for what the rest of the file can hold; an explicit limit
// still refuses a longer curve as qcurv refuses it.
TEST_F(Curves, AnyLengthTheFileHoldsByDefault) {
  Curve c = sample();
  const size_t n = 1000001;  // past the limit the typed reader once had
  c.q.resize(n);
  c.i.resize(n);
  c.di.resize(n);
  for (size_t k = 0; k < n; ++k) {  // values that seven digits hold exactly
    // The largest value, 1000001, has seven digits and is below 2^24, so neither the float nor the
    // written form rounds it. That is why whole vectors can be compared for equality below.
    c.q[k] = static_cast<float>(k + 1);
    c.i[k] = static_cast<float>(k % 1000);
    c.di[k] = 0.5f;
  }
  auto p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_TRUE(p.ok());
  auto r = reducelib::read_curve(*p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->q, c.q);
  EXPECT_EQ(r->i, c.i);
  EXPECT_EQ(r->di, c.di);
  // One point less than the file holds, the smallest shortfall that must be refused.
  r = reducelib::read_curve(*p, {.points = static_cast<int32_t>(n - 1)});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().lines, curve_refusal("TOO MANY S(Q) DATA", *p, 1234, 5));

  // Counts that no file of this size can hold: refused where the points
  // run out, with no room made for them first (which would fail as "out
  // of memory", or end the program).
  auto small = reducelib::write_curve(sample(), {.directory = dir()});
  ASSERT_TRUE(small.ok());
  auto l = lines_of(*small);
  // The file holds nine points, so 10 is the smallest false claim. INT32_MAX, 2147483647, has ten
  // digits and just fills its field.
  for (int32_t claim : {10, 1 << 24, INT32_MAX}) {
    SCOPED_TRACE(claim);
    set_i10(l[2], 3, claim);
    store(*small, l);
    r = reducelib::read_curve(*small);
    ASSERT_FALSE(r.ok());
    // The long curve above took extension 5, so the small one was written with 6.
    EXPECT_EQ(r.error().lines, curve_refusal("READING S(Q) DATA", *small, 1234, 6));
  }
}

TEST_F(Curves, RunAndExtensionComeFromTheFile) {
  auto p = reducelib::write_curve(sample(), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  // The new name carries no run or extension, which leaves record 3 as their source.
  fs::copy_file(*p, path("copy.dat"));
  auto r = reducelib::read_curve(path("copy.dat"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->run, 1234);
  EXPECT_EQ(r->ext, 5);
  // A run no name can carry is a damaged record 3.
  auto l = lines_of(*p);
  set_i10(l[2], 1, 0);
  store(path("copy.dat"), l);
  r = reducelib::read_curve(path("copy.dat"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().step, "RUN/EXT RECORD");
}

// The same damaged file through qcurv (its terminal lines captured from
// unit 6) and through read_curve: the same lines.
TEST_F(Curves, MessagesEqualTheTerminalLinesOfQcurv) {
  auto old = fs::current_path();
  // qcurv is given a run and an extension but no directory, so both readers work on the bare name
  // in the current directory.
  fs::current_path(dir_);
  auto p = reducelib::write_curve(sample());
  ASSERT_TRUE(p.ok());
  const auto good = lines_of(*p);
  // The same limit that read_curve gets below. It must also not exceed the nine places of q, s and
  // e, which qcurv fills.
  qcurvl_.maxpts = 9;
  logus_.sw = 1.0f;
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    auto l = good;
    d.edit(l);
    store("g001234.005", l);
    // The capture of the previous round is removed first, so the text compared belongs to this
    // damage alone.
    unlink("unit6.txt");
    ASSERT_EQ(rl::unit::open(6, "unit6.txt", rl::unit::Open::New), 0);
    int32_t ierr = 0, run = 1234, ext = 5, n = 0;
    std::vector<float> par(40), q(9), s(9), e(9);
    char title[80];
    // The last three numbers are the lengths of the character arguments, in order: "R", title and
    // "TEST", following the Fortran calling convention.
    qcurv_(&ierr, "R", &run, &ext, title, par.data(), &n, q.data(), s.data(), e.data(), "TEST", 1,
           80, 4);
    // The unit is closed before its file is read back, so that the captured lines are complete.
    rl::unit::close(6);
    EXPECT_EQ(ierr, -1);
    auto r = reducelib::read_curve("g001234.005", {.points = 9});
    ASSERT_FALSE(r.ok());
    // Error::lines has no line end after its last line, while the terminal output does.
    EXPECT_EQ(r.error().lines + "\n", slurp("unit6.txt"));
  }
  fs::current_path(old);
}

TEST_F(Curves, ExtraCommandOnlyWhenAsked) {
  // The curve's path is appended to this command. The shell accepts a redirection before the
  // arguments, so each run adds one line with the path to ran.txt.
  setenv("SAS_EXTRA_G", ("echo >> " + path("ran.txt")).c_str(), 1);
  fs::create_directories(path("with space"));
  auto p = reducelib::write_curve(sample(), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  // Setting the variable is not enough; the option must be given too.
  EXPECT_FALSE(fs::exists(path("ran.txt")));
  p = reducelib::write_curve(sample(), {.directory = dir(), .run_extra_command = true});
  ASSERT_TRUE(p.ok());
  // A directory of the caller's goes to the shell as one quoted word.
  auto q = reducelib::write_curve(
      sample(), {.directory = path("with space") + "/$(touch gotcha)", .run_extra_command = true});
  // The directory does not exist yet. The write fails, and the contents of ran.txt checked below
  // show that the command is not run for it.
  EXPECT_FALSE(q.ok());
  fs::create_directories(path("with space") + "/$(touch gotcha)");
  q = reducelib::write_curve(
      sample(), {.directory = path("with space") + "/$(touch gotcha)", .run_extra_command = true});
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(slurp(path("ran.txt")), *p + "\n" + *q + "\n");
  // Had the shell expanded the directory name, touch would have made this file in the working
  // directory; the test directory is checked as well.
  EXPECT_FALSE(fs::exists("gotcha"));
  EXPECT_FALSE(fs::exists(path("gotcha")));
  unsetenv("SAS_EXTRA_G");
}

TEST_F(Curves, FailedWriteLeavesNoFile) {
  Curve c = sample();
  for (int k = 0; k < 200; ++k) {
    c.q.push_back(1.0f);
    c.i.push_back(2.0f);
    c.di.push_back(3.0f);
  }
  // Declared outside the block so that the result outlives the SizeLimit. The assertions and the
  // second write then run without the limit.
  reducelib::Result<std::string> p = reducelib::Error{};
  {
    SizeLimit full(1024);
    p = reducelib::write_curve(c, {.directory = dir()});
  }
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().step, "WRITING FILE");
  EXPECT_EQ(p.error().lines, curve_refusal("WRITING FILE", path("g001234.005"), 1234, 5));
  // The partly written file is removed; otherwise it would hold extension 5 and push the next
  // write to 6.
  EXPECT_FALSE(fs::exists(path("g001234.005")));
  // The next write takes the extension again.
  p = reducelib::write_curve(c, {.directory = dir()});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, path("g001234.005"));
}

TEST_F(Curves, ModeComesFromTheCurveNotFromSasMode) {
  // The variable contradicts the curve on purpose: the letter in the name and the key record must
  // both follow the curve's own flag.
  setenv("SAS_MODE", "REFX", 1);
  auto p = reducelib::write_curve(sample(false), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, path("g001234.005"));
  EXPECT_EQ(lines_of(*p)[1], "OKR  SANS QX1  ");
  unsetenv("SAS_MODE");
  p = reducelib::write_curve(sample(true), {.directory = dir()});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(*p, path("r001234.005"));
  EXPECT_EQ(lines_of(*p)[1], "OKR  REFX QX1  ");
  auto r = reducelib::read_curve(*p);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->reflectometry);
}

TEST_F(Curves, NamesAndTables) {
  EXPECT_EQ(reducelib::curve_name(1234, 5, false), "g001234.005");
  EXPECT_EQ(reducelib::curve_name(7, 0, true), "r000007.000");
  ASSERT_EQ(reducelib::sans_names().size(), 40u);
  ASSERT_EQ(reducelib::reflectometry_names().size(), 40u);
  EXPECT_EQ(reducelib::sans_names()[3], "Delta-R cms regrouping step");
  EXPECT_EQ(reducelib::reflectometry_names()[10], "mm S1_width x  (if fixed)");
  // An empty name within the first 32, so the reflectometry round trip above also covers a
  // descriptor without a name.
  EXPECT_EQ(reducelib::reflectometry_names()[19], "");
  EXPECT_EQ(reducelib::sans_names()[32], "");
}

}  // namespace
