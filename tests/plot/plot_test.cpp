// Call-level checks of the plot unit against the recording PGPLOT layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "record_pg.h"
#include "reducelib/plot.h"

using Log = std::vector<std::string>;

namespace {

// Drives the plot routines through their Fortran-style entry points and compares the PGPLOT calls
// they make, held as text lines in pgrec::log(), with expected lists. Settings and results also
// travel through the shared blocks spltc_, cursorc_ and inwinc_, which the tests write and read
// directly. The fixture clears the recorder and the first two blocks before each test. Inside a
// test, pgrec::reset() clears only the recorder, so loops over cases must set the block fields
// they depend on themselves. Cursor input has to be queued after that reset, which empties the key
// queue.
class Plot : public ::testing::Test {
 protected:
  void SetUp() override {
    pgrec::reset();
    // All-zero settings select the defaults the tests build on: the standard viewport with the
    // emblem, labels drawn, cursor picking off, and an empty pick list.
    std::memset(&spltc_, 0, sizeof spltc_);
    std::memset(&cursorc_, 0, sizeof cursorc_);
  }
};

// Comparing bit patterns is stricter than comparing floats: it tells -0.0 from 0.0 and prints the
// exact pattern when the last bit differs.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
float from_bits(uint32_t u) { return std::bit_cast<float>(u); }

// Results of single-precision steps that are not the float nearest to the
// short decimal: -2.2f - 1.1f ties to 0xC0533334 (-3.3000002); with the step
// 10 * 10**-3 = 0x3C23D70B (0.010000001), 10 steps above 1.2f end at
// 0x3FA66667 (1.3000001).
const float kLoMinus33 = from_bits(0xC0533334u);
const float kStep001 = from_bits(0x3C23D70Bu);
const float kHi13 = from_bits(0x3FA66667u);

// Inputs of axlim_ followed by its expected outputs. The limits and the step are in units of
// 10**tpow: for 0 to 95 with dim 10, tpow is 1, so the axis runs from 0 to 9.5 in 10 steps of
// 0.95. For 0 to 1, tpow is -1 and the axis runs from 0 to 10.
struct Axis {
  float smi, sma, dim;
  int32_t iround;
  float tlo, thi, tstep, tpow;
};

// The step pass, the 36 multipliers and the extra step below a negative
// lower limit, bit for bit in single precision.
TEST(Axlim, TableBitExact) {
  const Axis cases[] = {
      {0, 95, 10, 1, 0.0f, 9.5f, 0.95f, 1},
      {0, 95, 10, 0, 0.0f, 9.5f, 0.95f, 1},
      {0, 1, 10, 1, 0.0f, 10.0f, 1.0f, -1},
      {-3, 7, 10, 1, kLoMinus33, 7.7f, 1.1f, 0},
      {12, 13, 10, 1, 1.2f, kHi13, kStep001, 1},
      {0.003f, 0.0172f, 5, 1, 0.0f, 1.75f, 0.35f, -2},
      {0, 800, 800, 0, 0.0f, 8.0f, 0.01f, 2},
      {-1, 1, 4, 1, -11.0f, 11.0f, 5.5f, -1},
      // -2 lies on the step 1.0 and still gets one below: 1.0 cannot reach 8.
      {-2, 8, 10, 1, -2.2f, 8.8f, 1.1f, 0},
      // dim 1 with the range on one side of zero rounds like any other.
      {0, 95, 1, 1, 0.0f, 9.5f, 9.5f, 1},
  };
  for (const Axis& c : cases) {
    // None of the table's outputs is -9, so an output that axlim_ fails to set shows up in the
    // comparison.
    float tlo = -9, thi = -9, tstep = -9, tpow = -9;
    axlim_(&c.smi, &c.sma, &c.dim, &tlo, &thi, &tstep, &tpow, &c.iround);
    SCOPED_TRACE(testing::Message() << c.smi << " " << c.sma << " " << c.dim << " " << c.iround);
    EXPECT_EQ(bits(tlo), bits(c.tlo)) << tlo;
    EXPECT_EQ(bits(thi), bits(c.thi)) << thi;
    EXPECT_EQ(bits(tstep), bits(c.tstep)) << tstep;
    EXPECT_EQ(bits(tpow), bits(c.tpow)) << tpow;
  }
}

// Where no multiplier fits, the data limits come back unrounded.
TEST(Axlim, NoMultiplierFitsGivesDataLimits) {
  // The expected step is the scaled range divided by dim, written with the same single-precision
  // operations so that the bits can agree. In the second row -1 to 1 becomes -10 to 10 at tpow -1,
  // and one step has to span all 20.
  const Axis cases[] = {
      {-14.93f, 130.0f, 2, 1, -14.93f / 100.0f, 1.3f, (1.3f - -14.93f / 100.0f) / 2.0f, 2},
      // dim 1 across zero: lo is a step below the minimum, hi = lo + step <= 0.
      {-1, 1, 1, 1, -10.0f, 10.0f, 20.0f, -1},
  };
  for (const Axis& c : cases) {
    float tlo, thi, tstep, tpow;
    axlim_(&c.smi, &c.sma, &c.dim, &tlo, &thi, &tstep, &tpow, &c.iround);
    SCOPED_TRACE(testing::Message() << c.smi << " " << c.sma << " " << c.dim);
    EXPECT_EQ(bits(tlo), bits(c.tlo)) << tlo;
    EXPECT_EQ(bits(thi), bits(c.thi)) << thi;
    EXPECT_EQ(bits(tstep), bits(c.tstep)) << tstep;
    EXPECT_EQ(bits(tpow), bits(c.tpow)) << tpow;
  }
}

// ---- curve plots ---------------------------------------------------------

Log emblem_calls(float size, int32_t iframe) {
  // The log is saved and put back, so a test can ask for the emblem's calls without disturbing
  // what it has recorded. Only the log is restored: the recorder's fill style and colour stay as
  // pubess_ leaves them.
  Log before = pgrec::log();
  pgrec::log().clear();
  pubess_(&size, &iframe);
  Log e = pgrec::log();
  pgrec::log() = before;
  return e;
}

// Opens a frame without drawing data, because isym is 0. The points span 0 to 10 and 1 to 5, which
// is where the window in the expected calls comes from. The labels carry trailing blanks inside
// their passed lengths to show that these are trimmed before drawing.
void frame_only(int32_t itype_in, int32_t* itype_out = nullptr) {
  float x[2] = {0, 10}, y[2] = {1, 5}, z[2] = {};
  int32_t n = 2, itype = itype_in, isym = 0, ierb = 0;
  srsplt_(x, y, z, z, z, z, &n, &itype, &isym, &ierb, "Q (1/A)  ", "I(Q)", "run 123   ", 9, 4, 10);
  if (itype_out) *itype_out = itype;
}

TEST_F(Plot, DefaultFrameStepsInOrder) {
  Log emblem = emblem_calls(0.95f, 1);
  frame_only(1);
  // The emblem comes first, in its own small viewport and 0 to 1 window; the plot's svp and swin
  // must follow it, or the data would be drawn in the emblem's corner.
  Log want = {"page", "svp 0.858 0.968 0 0.105", "swin 0 1 0 1", "wnad 0 1 0 1"};
  want.insert(want.end(), emblem.begin(), emblem.end());
  Log tail = {"svp 0.15 0.85 0.1 0.8",
              "swin 0 10 1 5",
              "box 'BCTNS   ' 0 4 'BCTNSV  ' 0 4",
              "bbuf",
              "mtxt T 1.5 0.5 0.5 'run 123'",
              "mtxt B 3.2 0.5 0.5 'Q (1/A)'",
              "mtxt L 5 0.5 0.5 'I(Q)'",
              "ebuf"};
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(pgrec::log(), want);
  EXPECT_EQ(spltc_.pxmin, 0.0f);
  EXPECT_EQ(spltc_.pxmax, 10.0f);
  EXPECT_EQ(spltc_.pymin, 1.0f);
  EXPECT_EQ(spltc_.pymax, 5.0f);
  // The inverse widths of the window: 1 / (10 - 0) = 0.1 and 1 / (5 - 1) = 0.25.
  EXPECT_EQ(spltc_.pxinv, 0.1f);
  EXPECT_EQ(spltc_.pyinv, 0.25f);
}

TEST_F(Plot, AxisOptionsPerTypeAndTypeWrittenBack) {
  struct Case { int32_t in, out; const char* box; };
  const Case cases[] = {
      {1, 1, "box 'BCTNS   ' 0 4 'BCTNSV  ' 0 4"},
      {2, 2, "box 'BCTNS   ' 0 4 'BCTNSLV ' 0 4"},
      {3, 3, "box 'BCTNSL  ' 0 4 'BCTNSV  ' 0 4"},
      {4, 4, "box 'BCTNSL  ' 0 4 'BCTNSLV ' 0 4"},
      {0, 1, "box 'BCTNS   ' 0 4 'BCTNSV  ' 0 4"},
      {7, 1, "box 'BCTNS   ' 0 4 'BCTNSV  ' 0 4"},
      {-3, 1, "box 'BCTNS   ' 0 4 'BCTNSV  ' 0 4"},
  };
  for (const Case& c : cases) {
    // Types 2, 3 and 4 add the L option to the y axis, the x axis and both. Any other value tried
    // here falls back to type 1, and the caller's variable is changed to match.
    pgrec::reset();
    int32_t out = 0;
    frame_only(c.in, &out);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(pgrec::only({"box"}), Log{c.box}) << c.in;
  }
  // Drawing into the open frame leaves the caller's type alone.
  float x[1] = {1}, y[1] = {1};
  // A negative isym draws into the frame already open, so no axes are chosen and the out-of-range
  // 7 is not replaced by 1.
  int32_t n = 1, itype = 7, isym = -3, ierb = 0;
  srsplt_(x, y, x, x, y, y, &n, &itype, &isym, &ierb, "", "", "", 0, 0, 0);
  EXPECT_EQ(itype, 7);
}

TEST_F(Plot, FrameSpansTheExtremesOfThePoints) {
  // The extremes sit in the middle of the arrays, so taking the first and last points as limits
  // would fail. The widths are 7 - -1 = 8 and 9 - -2 = 11.
  float x[5] = {3, -1, 7, 2, 5}, y[5] = {0.5f, 4, -2, 9, 1}, z[5] = {};
  int32_t n = 5, itype = 1, isym = 0, ierb = 0;
  srsplt_(x, y, z, z, z, z, &n, &itype, &isym, &ierb, "", "", "", 0, 0, 0);
  EXPECT_EQ(pgrec::only({"swin"}), (Log{"swin 0 1 0 1", "swin -1 7 -2 9"}));
  EXPECT_EQ(spltc_.pxinv, 1.0f / 8.0f);
  EXPECT_EQ(spltc_.pyinv, 1.0f / 11.0f);
  // A frame-only call ends with the labels.
  EXPECT_TRUE(pgrec::only({"pt"}).empty());
  EXPECT_EQ(pgrec::log().back(), "ebuf");
  EXPECT_EQ(pgrec::log()[pgrec::log().size() - 2], "mtxt L 5 0.5 0.5 ''");
}

// What each isym draws, in srsplt and rsplt alike.
TEST_F(Plot, SymbolChoosesFrameAndData) {
  // The sign of isym decides about the frame and its size about the data. Zero or more opens a new
  // frame, less than zero reuses the open one. A size from 1 to 99 is the marker number; from 100
  // up the points are joined by a line whose style is the hundreds: 203 and -250 both give style
  // 2.
  struct Case {
    int32_t isym;
    bool frame;
    Log data;  // the data calls after the frame
  };
  const Case cases[] = {
      {0, true, {}},
      {1, true, {"bbuf", "pt 3 [1 2 3] [4 6 5] 1", "ebuf"}},
      {99, true, {"bbuf", "pt 3 [1 2 3] [4 6 5] 99", "ebuf"}},
      {203, true, {"qls", "sls 2", "bbuf", "line 3 [1 2 3] [4 6 5]", "ebuf", "sls 3"}},
      {-17, false, {"bbuf", "pt 3 [1 2 3] [4 6 5] 17", "ebuf"}},
      {-250, false, {"qls", "sls 2", "bbuf", "line 3 [1 2 3] [4 6 5]", "ebuf", "sls 3"}},
  };
  float x[3] = {1, 2, 3}, y[3] = {4, 6, 5}, lo[3] = {0, 0, 0}, hi[3] = {9, 9, 9};
  for (int routine = 0; routine < 2; ++routine) {
    for (const Case& c : cases) {
      pgrec::reset();
      // Line style 3 is neither the default nor a style drawn here, so the closing check proves
      // that the caller's style was restored after a line.
      pgrec::state().ls = 3;
      // Marker values: a new frame must replace them with 1 and 1 / (6 - 4) = 0.5, while drawing
      // into the open frame must leave both alone.
      spltc_.pxmin = 42;
      spltc_.pyinv = 43;
      int32_t n = 3, itype = 1, isym = c.isym, ierb = 0;
      if (routine == 0)
        srsplt_(x, y, lo, hi, lo, hi, &n, &itype, &isym, &ierb, "x", "y", "t", 1, 1, 1);
      else
        rsplt_(x, y, lo, &n, &isym, &ierb, "x", "y", "t", 1, 1, 1);
      SCOPED_TRACE(testing::Message() << (routine ? "rsplt " : "srsplt ") << c.isym);
      const Log& all = pgrec::log();
      size_t start = 0;
      if (c.frame) {
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front(), "page");
        // Searches backwards for the last label of the frame. For a label at index i, rend() minus
        // the iterator is i + 1, and one more steps over the ebuf behind it, so start is the first
        // data call.
        auto ebuf = std::find(all.rbegin(), all.rend(), std::string("mtxt L 5 0.5 0.5 'y'"));
        ASSERT_NE(ebuf, all.rend());
        start = static_cast<size_t>(all.rend() - ebuf) + 1;  // after its ebuf
        EXPECT_EQ(spltc_.pxmin, 1.0f);
        EXPECT_EQ(spltc_.pyinv, 0.5f);
      } else {
        EXPECT_EQ(spltc_.pxmin, 42.0f);
        EXPECT_EQ(spltc_.pyinv, 43.0f);
      }
      EXPECT_EQ(Log(all.begin() + static_cast<long>(start), all.end()), c.data);
      EXPECT_EQ(pgrec::state().ls, 3);
    }
  }
}

TEST_F(Plot, ErrorBarsOfSrspltInOrder) {
  struct Case { int32_t ierb; Log bars; };
  const std::string ey = "erry 2 [1 2] [3 4] [5 6] 0", ex = "errx 2 [0.5 1.5] [1.5 2.5] [4 5] 0";
  const Case cases[] = {{0, {}}, {1, {ey}}, {2, {ex}}, {3, {ey, ex}}, {4, {}}, {-1, {}}};
  float x[2] = {1, 2}, y[2] = {4, 5}, xlo[2] = {0.5f, 1.5f}, xhi[2] = {1.5f, 2.5f},
        ylo[2] = {3, 4}, yhi[2] = {5, 6};
  for (const Case& c : cases) {
    pgrec::reset();
    // With isym -4 no frame is opened, so the log holds just the markers and the bars. An ierb of
    // 1 gives vertical bars, 2 horizontal ones and 3 both, vertical first; other values give none.
    int32_t n = 2, itype = 1, isym = -4, ierb = c.ierb;
    srsplt_(x, y, xlo, xhi, ylo, yhi, &n, &itype, &isym, &ierb, "", "", "", 0, 0, 0);
    Log want = {"bbuf", "pt 2 [1 2] [4 5] 4", "ebuf"};
    want.insert(want.end(), c.bars.begin(), c.bars.end());
    EXPECT_EQ(pgrec::log(), want) << c.ierb;
  }
  // A line has no error bars.
  pgrec::reset();
  int32_t n = 2, itype = 1, isym = -100, ierb = 3;
  srsplt_(x, y, xlo, xhi, ylo, yhi, &n, &itype, &isym, &ierb, "", "", "", 0, 0, 0);
  EXPECT_TRUE(pgrec::only({"erry", "errx"}).empty());
}

TEST_F(Plot, RspltBarsPerPointAndAxesThroughZero) {
  float x[3] = {1, 2, 3}, y[3] = {2, -1, 4}, dy[3] = {0.5f, 0.25f, 0};
  int32_t n = 3, isym = 9, ierb = 1;
  // Here the bars are computed from dy, one call per point, as y + dy and y - dy: the first point
  // gives 2.5 and 1.5. A zero error still makes a call, with both ends at y. The A in the box
  // options asks PGPLOT for the axis lines through zero.
  rsplt_(x, y, dy, &n, &isym, &ierb, "", "", "", 0, 0, 0);
  EXPECT_EQ(pgrec::only({"box"}), Log{"box 'ABCTNS' 0 4 'ABCTNSV' 0 4"});
  EXPECT_EQ(pgrec::only({"erry"}), (Log{"erry 1 [1] [2.5] [1.5] 0", "erry 1 [2] [-0.75] [-1.25] 0",
                                        "erry 1 [3] [4] [4] 0"}));
  pgrec::reset();
  ierb = 0;
  rsplt_(x, y, dy, &n, &isym, &ierb, "", "", "", 0, 0, 0);
  EXPECT_TRUE(pgrec::only({"erry"}).empty());
}

TEST_F(Plot, LabelSwitch) {
  const float values[] = {2.0f, 0.0f, 1.0f, 1.9999999f, -2.0f};
  for (float v : values) {
    pgrec::reset();
    // Labels disappear only when the flag equals 2 exactly. The nearest float to 1.9999999 is just
    // below 2, so it still gets all three; the box is drawn in every case.
    spltc_.lblflg = v;
    frame_only(1);
    EXPECT_EQ(pgrec::only({"mtxt"}).size(), v == 2.0f ? 0u : 3u) << v;
    EXPECT_EQ(pgrec::only({"box"}).size(), 1u);
  }
}

TEST_F(Plot, CustomViewportWithoutEmblem) {
  struct Case { float x1, x2; const char* svp; };
  const Case cases[] = {{0.2f, 0.9f, "svp 0.2 0.9 0.2 0.9"}, {0.0f, 0.9f, "svp 0 0.9 0.2 0.9"},
                        {0.2f, 0.0f, "svp 0.2 0 0.2 0.9"}};
  for (const Case& c : cases) {
    pgrec::reset();
    // A zero in one of the x limits must not bring back the default viewport: the four values are
    // then passed on as they are, and the emblem's calls are left out altogether.
    spltc_.vpx1 = c.x1;
    spltc_.vpx2 = c.x2;
    spltc_.vpy1 = 0.2f;
    spltc_.vpy2 = 0.9f;
    frame_only(1);
    EXPECT_EQ(pgrec::log()[0], "page");
    EXPECT_EQ(pgrec::log()[1], c.svp);
    EXPECT_EQ(pgrec::log()[2], "swin 0 10 1 5");
    EXPECT_TRUE(pgrec::only({"svp"}).size() == 1 && pgrec::only({"circ", "rect", "wnad"}).empty());
  }
}

TEST_F(Plot, CursorSwitchRunsPicking) {
  struct Case { float curflg; int32_t isym; bool picks; };
  const Case cases[] = {{0.0f, 3, false}, {1.0f, 3, true},   {1.0f, -3, true},
                        {-0.5f, 300, true}, {1.0f, 0, false}, {0.0f, -3, false}};
  float x[2] = {1, 2}, y[2] = {1, 2}, z[2] = {};
  for (int routine = 0; routine < 2; ++routine) {
    for (const Case& c : cases) {
      pgrec::reset();
      // Any nonzero flag, even -0.5, turns picking on, but a frame-only call with isym 0 never
      // picks. The key queue is empty after the reset, so picking ends at its first cursor read,
      // which is why a curs line closes the log.
      spltc_.curflg = c.curflg;
      int32_t n = 2, itype = 1, isym = c.isym, ierb = 0;
      if (routine == 0)
        srsplt_(x, y, z, z, z, z, &n, &itype, &isym, &ierb, "", "", "", 0, 0, 0);
      else
        rsplt_(x, y, z, &n, &isym, &ierb, "", "", "", 0, 0, 0);
      const Log& l = pgrec::log();
      bool picked = std::find(l.begin(), l.end(), "qwin") != l.end();
      EXPECT_EQ(picked, c.picks) << routine << " " << c.curflg << " " << c.isym;
      // Picking comes after the data.
      if (picked) EXPECT_TRUE(l.back().rfind("curs ", 0) == 0);
    }
  }
}

// ---- cursor picking ------------------------------------------------------

TEST_F(Plot, ThreePicksThenReturn) {
  pgrec::state().win[0] = 2;  // window 2..6 x 10..30
  pgrec::state().win[1] = 6;
  pgrec::state().win[2] = 10;
  pgrec::state().win[3] = 30;
  pgrec::state().ci = 3;
  // Two picks are already stored, so the new ones must go to indices 2 to 4 and raise the count to
  // 5, leaving the first entry at 7. The first cursor position is the centre of the window: (2 +
  // 6) / 2 = 4 and (10 + 30) / 2 = 20.
  cursorc_.npick = 2;
  cursorc_.xpick[0] = 7;
  pgrec::script({{2.5f, 11, 'A'}, {3, 12, ' '}, {4, 13, 'a'}, {5, 14, '\r'}});
  ptpick_();
  Log want = {"qwin", "curs 4 20"};
  const float px[3] = {2.5f, 3, 4}, py[3] = {11, 12, 13};
  const char* labels[3] = {" X,Y   2.500       11.00    ", " X,Y   3.000       12.00    ",
                           " X,Y   4.000       13.00    "};
  char buf[200];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(buf, sizeof buf, "pt 1 [%g] [%g] 8", px[i], py[i]);
    Log one = {"qci", "sci 1", buf};
    std::snprintf(buf, sizeof buf, "text %g %g '%s'", px[i], py[i], labels[i]);
    one.push_back(buf);
    one.push_back("sci 3");
    // The cursor starts where the last pick was.
    std::snprintf(buf, sizeof buf, "curs %g %g", px[i], py[i]);
    one.push_back(buf);
    want.insert(want.end(), one.begin(), one.end());
  }
  EXPECT_EQ(pgrec::log(), want);
  EXPECT_EQ(cursorc_.npick, 5);
  EXPECT_EQ(cursorc_.xpick[0], 7.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cursorc_.xpick[2 + i], px[i]);
    EXPECT_EQ(cursorc_.ypick[2 + i], py[i]);
  }
  EXPECT_EQ(pgrec::state().ci, 3);
}

TEST_F(Plot, KeysThatEndPicking) {
  struct Case { pgrec::Key key; };
  const Case cases[] = {{{1, 1, '\r'}}, {{1, 1, 'D'}}, {{1, 1, 'X'}}, {{1, 1, 'q'}},
                        {{1, 1, '\0'}}, {{1, 1, '\n'}}};
  for (const Case& c : cases) {
    pgrec::reset();
    // The blank queued behind the ending key would count as a pick if the loop went on, so a
    // single curs line and a count of 0 show that it stopped.
    pgrec::script({c.key, {2, 2, ' '}});
    ptpick_();
    EXPECT_EQ(pgrec::log(), (Log{"qwin", "curs 0.5 0.5"})) << int(c.key.key);
    EXPECT_EQ(cursorc_.npick, 0);
  }
  // A device without a cursor returns 1 and leaves the key as it was.
  pgrec::reset();
  ptpick_();
  EXPECT_EQ(pgrec::log(), (Log{"qwin", "curs 0.5 0.5"}));
  // giza's X11 device returns 0 for a good read: the key decides.
  pgrec::reset();
  // The fourth member is the value cpgcurs returns. With 0 for both reads, A must still store a
  // pick and the carriage return must still end the loop.
  pgrec::script({{1, 2, 'A', 0}, {0, 0, '\r', 0}});
  ptpick_();
  EXPECT_EQ(cursorc_.npick, 1);
}

TEST_F(Plot, HundredPicksAreStoredTheRestShown) {
  std::vector<pgrec::Key> keys;
  // Five picks more than the list holds: each one is marked and labelled, but the count stays at
  // 100 and the first 100 entries are kept.
  for (int i = 0; i < 105; ++i) keys.push_back({float(i), float(-i), ' '});
  keys.push_back({0, 0, 'x'});
  pgrec::script(keys);
  ptpick_();
  EXPECT_EQ(pgrec::only({"pt"}).size(), 105u);
  EXPECT_EQ(pgrec::only({"text"}).size(), 105u);
  EXPECT_EQ(cursorc_.npick, 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(cursorc_.xpick[i], float(i));
    EXPECT_EQ(cursorc_.ypick[i], float(-i));
  }
  // A count set out of range by the caller: shown, nothing stored.
  for (int32_t bad : {-1, 100, 1000}) {
    pgrec::reset();
    std::memset(&cursorc_, 0, sizeof cursorc_);
    // With -1 a store would land before the arrays, with 100 or 1000 behind them. The bad count is
    // also left as it is, neither clamped nor raised.
    cursorc_.npick = bad;
    pgrec::script({{5, 6, ' '}, {0, 0, '\r'}});
    ptpick_();
    EXPECT_EQ(pgrec::only({"pt"}).size(), 1u);
    EXPECT_EQ(cursorc_.npick, bad);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(cursorc_.xpick[i] == 0 && cursorc_.ypick[i] == 0);
  }
}

TEST_F(Plot, PickLabelForms) {
  struct Case { float x, y; const char* label; };
  // Each number fills 12 columns, as Fortran's G12.4 does: four significant digits, with four
  // blanks where an exponent would stand. Below 0.1 or from 10000 up the exponent form appears, so
  // 0.03 reads 0.3000E-01. With the 4 characters in front, a label is 28 long.
  const Case cases[] = {
      {12.5f, 0.03f, " X,Y   12.50      0.3000E-01"},
      {0.1f, 9999.0f, " X,Y  0.1000       9999.    "},
      {-123456.0f, 0.0f, " X,Y -0.1235E+06   0.000    "},
  };
  for (const Case& c : cases) {
    pgrec::reset();
    pgrec::script({{c.x, c.y, ' '}, {0, 0, '\r'}});
    ptpick_();
    Log t = pgrec::only({"text"});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].substr(t[0].find('\'')), "'" + std::string(c.label) + "'");
    EXPECT_EQ(std::strlen(c.label), 28u);
  }
}

TEST_F(Plot, MarcurRedrawsStoredPicks) {
  struct Case { int32_t itype; Log drawn; };
  const Case cases[] = {
      {1,
       {"pt 1 [100] [0.01] 8", "text 100 0.01 ' X,Y   100.0      0.1000E-01'",
        "pt 1 [10] [1000] 8", "text 10 1000 ' X,Y   10.00       1000.    '"}},
      {4,
       {"pt 1 [2] [-2] 8", "text 2 -2 ' X,Y   2.000      -2.000    '", "pt 1 [1] [3] 8",
        "text 1 3 ' X,Y   1.000       3.000    '"}},
      {2,
       {"pt 1 [100] [-2] 8", "text 100 -2 ' X,Y   100.0      -2.000    '", "pt 1 [10] [3] 8",
        "text 10 3 ' X,Y   10.00       3.000    '"}},
      {3,
       {"pt 1 [2] [0.01] 8", "text 2 0.01 ' X,Y   2.000      0.1000E-01'", "pt 1 [1] [1000] 8",
        "text 1 1000 ' X,Y   1.000       1000.    '"}},
  };
  for (const Case& c : cases) {
    pgrec::reset();
    pgrec::state().ci = 6;
    // The stored picks are plain data values, and marcur_ takes log10 of the coordinates whose
    // axis is logarithmic: x for type 3, y for type 2, both for type 4. So (100, 0.01) is drawn
    // and labelled at (2, -2) for type 4. The stored list itself must not change.
    cursorc_.npick = 2;
    cursorc_.xpick[0] = 100;
    cursorc_.ypick[0] = 0.01f;
    cursorc_.xpick[1] = 10;
    cursorc_.ypick[1] = 1000;
    int32_t itype = c.itype;
    marcur_(&itype);
    Log want = {"qci", "sci 1"};
    want.insert(want.end(), c.drawn.begin(), c.drawn.end());
    want.push_back("sci 6");
    EXPECT_EQ(pgrec::log(), want) << c.itype;
    EXPECT_EQ(cursorc_.npick, 2);
    EXPECT_EQ(cursorc_.xpick[0], 100.0f);
  }
}

TEST_F(Plot, MarcurEmptyAndOverfullLists) {
  pgrec::state().ci = 4;
  int32_t itype = 1;
  marcur_(&itype);
  EXPECT_EQ(pgrec::log(), (Log{"qci", "sci 1", "sci 4"}));
  EXPECT_EQ(pgrec::state().ci, 4);
  pgrec::reset();
  // A count past the end of the list must be cut to its 100 entries, or marcur_ would read beyond
  // the arrays.
  cursorc_.npick = 250;
  marcur_(&itype);
  EXPECT_EQ(pgrec::only({"pt"}).size(), 100u);
}

// ---- emblem and window mark ----------------------------------------------

float arg(const std::string& line, int k) {
  // Gives word k of a log line as a number, counting the call's name as word 0: for circ 15 15 15,
  // k = 3 is the radius. std::stof throws on a word that starts with a bracket, so lines holding
  // arrays need their brackets blanked first.
  std::istringstream s(line);
  std::string w;
  for (int i = 0; i <= k; ++i) s >> w;
  return std::stof(w);
}

TEST_F(Plot, EmblemComposition) {
  for (float size : {30.0f, 0.95f}) {
    // The emblem is laid out on a 30 by 30 square, so u is the size of one unit: 1 for size 30,
    // about 0.0317 for 0.95. The tolerances allow for the six digits kept in the log.
    const float u = size / 30.0f;
    pgrec::reset();
    pgrec::state().fs = 3;
    pgrec::state().ci = 5;
    float sz = size;
    int32_t iframe = 1;
    pubess_(&sz, &iframe);
    const Log& l = pgrec::log();
    // Three hooks: outline circle, then two background rectangles each.
    ASSERT_GE(l.size(), 3u * 7u);
    // Each hook takes seven calls: an outline circle in colour 1, then two solid rectangles in
    // colour 0, the background, which cover parts of it. This order matters, since rectangles
    // drawn first would hide nothing. Three hooks make the 21 calls skipped below.
    for (int h = 0; h < 3; ++h) {
      EXPECT_EQ(l[7 * h + 0], "sfs 2");
      EXPECT_EQ(l[7 * h + 1], "sci 1");
      ASSERT_EQ(l[7 * h + 2].rfind("circ ", 0), 0u);
      EXPECT_NEAR(arg(l[7 * h + 2], 2), 10 * u, 1e-5 * size);
      EXPECT_NEAR(arg(l[7 * h + 2], 3), 3.75 * u, 1e-5 * size);
      if (h > 0) EXPECT_NEAR(arg(l[7 * h + 2], 1) - arg(l[7 * (h - 1) + 2], 1), 6 * u, 1e-5 * size);
      EXPECT_EQ(l[7 * h + 3], "sfs 1");
      EXPECT_EQ(l[7 * h + 4], "sci 0");
      for (int r = 5; r <= 6; ++r) {
        ASSERT_EQ(l[7 * h + r].rfind("rect ", 0), 0u);
        for (int k = 1; k <= 4; ++k) {
          EXPECT_GE(arg(l[7 * h + r], k), -1e-6);
          EXPECT_LE(arg(l[7 * h + r], k), 31 * u + 1e-6);
        }
      }
    }
    Log rest(l.begin() + 21, l.end());
    ASSERT_EQ(rest.size(), 5u);
    EXPECT_EQ(rest[0], "sfs 2");
    EXPECT_EQ(rest[1], "sci 1");
    EXPECT_EQ(rest[2], size == 30 ? "circ 15 15 15" : "circ 0.475 0.475 0.475");
    ASSERT_EQ(rest[3].rfind("line 13 ", 0), 0u);
    ASSERT_EQ(rest[4].rfind("line 2 ", 0), 0u);
    // Every stroke point inside the 30 x 30 square.
    for (const std::string& ln : {rest[3], rest[4]}) {
      // A line call logs n x values and then n y values, so with the brackets blanked the 2 * n
      // coordinates start at word 2.
      int n = static_cast<int>(arg(ln, 1));
      for (int k = 0; k < 2 * n; ++k) {
        std::string s = ln;
        for (char& ch : s)
          if (ch == '[' || ch == ']') ch = ' ';
        float v = arg(s, 2 + k);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 30 * u);
      }
    }
    // Unlike the line style in srsplt_ or the colour in ptpick_, the caller's fill style 3 and
    // colour 5 are not restored.
    EXPECT_EQ(pgrec::state().fs, 2);
    EXPECT_EQ(pgrec::state().ci, 1);
  }
  // No enclosing circle unless iframe is 1.
  for (int32_t iframe : {0, 2, -1}) {
    pgrec::reset();
    float sz = 30;
    pubess_(&sz, &iframe);
    EXPECT_EQ(pgrec::only({"circ"}).size(), 3u) << iframe;
    EXPECT_EQ(pgrec::state().fs, 2);
    EXPECT_EQ(pgrec::state().ci, 1);
  }
}

TEST(Iniwin, SetsTheMarkUnlessPositive) {
  struct Case { int32_t before, after; };
  const Case cases[] = {{0, 1}, {1, 1}, {5, 5}, {-3, 1}};
  for (const Case& c : cases) {
    // The block is not cleared by a fixture, so each case sets the mark itself. Values of 0 or
    // below become 1 and positive ones stay; the second call shows that repeating it changes
    // nothing.
    inwinc_.winit = c.before;
    iniwin_();
    EXPECT_EQ(inwinc_.winit, c.after) << c.before;
    iniwin_();
    EXPECT_EQ(inwinc_.winit, c.after) << c.before;
    EXPECT_EQ(inwinc_.word2, 1);
  }
}

}  // namespace
