// The descriptor table and the free-form encoding, format-neutral.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "curve/typed.h"
#include "compare.h"
#include "curve/names.h"
#include "formats/metadata.h"

using namespace reducelib;
using namespace reducelib::formats;

namespace {

// Checks the conversions between a curve's records and the forms that the file formats share. A
// curve is encoded to notes and terms and must be rebuilt from them; descriptors are moved to the
// standard places and back; unit names must give the right factors, and floats must survive as
// text. The names returned here serve both the sample curve and the test of the places, and index
// k in them is entry k + 1. Everything happens in memory, without a file.
std::vector<std::string> suite_names() {
  return {std::begin(rl::curve::kSansNames), std::end(rl::curve::kSansNames)};
}

// Filled with what a text form easily loses: leading blanks, colons inside a line, an empty line,
// a negative zero, and floats near the largest, the smallest normal and the smallest of all. In
// the first entries the added power of two sets low bits: entry 1 is 0.1 + 2^-20, about
// 0.10000095, which six digits would not keep.
Curve sample_curve() {
  Curve c;
  c.title = "  lysozyme 5 mg/ml: buffer subtracted";
  c.run = 1234;
  c.instrument = "D1";
  c.history = {"RED ", " 5-Mar-2009 14:03:22", " mask01.msk"};
  c.extra_lines = {"first: a line with: colons", "", "   leading blanks kept"};
  c.extra_params = {1.0f, -0.0f, 3.4e38f, 1.17549435e-38f, 1.0e-45f};
  const auto names = suite_names();
  for (int k = 0; k < 32; ++k)
    c.descriptors.push_back({names[k], (k + 1) * 0.1f + std::ldexp(1.0f, -20 - k)});
  return c;
}

}  // namespace

TEST(Metadata, EncodingRebuildsTheCurveExactly) {
  for (bool refl : {false, true})
    for (bool title_run : {false, true}) {
      Curve c = sample_curve();
      c.reflectometry = refl;
      const FreeForm f = encode(c, title_run);
      // One term for each descriptor; the five extra parameters add none.
      ASSERT_EQ(f.terms.size(), 32u);
      // The terms count from 0, so terms[4] is entry 5, the distance in metres.
      EXPECT_EQ(f.terms[4].unit, "m");
      EXPECT_EQ(f.terms[1].unit, "cms");
      EXPECT_EQ(f.terms[0].unit, "none");
      EXPECT_EQ(f.terms[23].unit, "secs");
      Curve back;
      // Title and run start with values of their own, to show that decode sets them only when
      // encode was asked to include them.
      back.title = "other";
      back.run = 7;
      std::string problem;
      ASSERT_TRUE(decode(f, back, &problem)) << problem;
      EXPECT_EQ(back.reflectometry, refl);
      EXPECT_EQ(back.instrument, c.instrument);
      EXPECT_EQ(back.title, title_run ? rl::files::title_text(c.title) : "other");
      EXPECT_EQ(back.run, title_run ? c.run : 7);
      // The encoding carries no points: the curve's own are compared too.
      back.q = c.q;
      back.i = c.i;
      back.di = c.di;
      rltest::expect_same_records(c, back);
    }
}

TEST(Metadata, FilesWithoutTheEncodingAreLeftAlone) {
  FreeForm f;
  // Without a mode note the terms are not taken as an encoding, even where a line begins much like
  // one.
  f.notes = {"some facility note", "reducelib-ish: no"};
  f.terms = {{"X0 cms Beam centre", "cms", "1"}};
  // The curve is full beforehand, so a decode that cleared it before refusing would show in the
  // two counts.
  Curve c = sample_curve();
  EXPECT_FALSE(decode(f, c));
  EXPECT_EQ(c.descriptors.size(), 32u);
  EXPECT_EQ(c.extra_lines.size(), 3u);

  f.notes = {"reducelib mode: SANS"};
  f.terms = {{"X0 cms Beam centre", "cms", "1.5x"}};
  std::string problem;
  EXPECT_FALSE(decode(f, c, &problem));
  EXPECT_NE(problem.find("1.5x"), std::string::npos) << problem;
  f.notes = {"reducelib mode: SANS", "reducelib run: 1000000"};
  // With the terms gone, the run of seven digits is the only thing left to refuse.
  f.terms.clear();
  EXPECT_FALSE(decode(f, c, &problem));
  EXPECT_NE(problem.find("1000000"), std::string::npos) << problem;
}

TEST(Metadata, StandardPlacesConvertBothWays) {
  const auto names = suite_names();
  std::vector<Descriptor> d(32);
  for (int k = 0; k < 32; ++k) d[k] = {names[k], 0.0f};
  d[1].value = 6.4f;    // X0 cm
  d[4].value = 4.0f;    // SDD m
  d[5].value = 6.0f;    // wavelength A
  d[12].value = 10.0f;  // spread % FWHM
  d[22].value = 1.0f;   // thickness mm
  struct Case { int entry; std::optional<double> place; };
  // Place values are in the place's own unit: 6.4 cm becomes 64 mm, and a spread of 10 % at 6 A
  // becomes 0.6 A. Entries 3, 7 and 21 are zero in the descriptors, and a zero counts as not
  // given.
  const Case cases[] = {{2, 64.0}, {3, std::nullopt}, {5, 4.0}, {6, 6.0},
                        {13, 0.6}, {23, 1.0}, {7, std::nullopt}, {21, std::nullopt}};
  PlaceValues found;
  for (const auto& k : cases) {
    const Place* p = nullptr;
    // The pointer is kept in found and used after the loop, so it must point into the table itself
    // and not at a copy of an entry.
    for (const auto& q : places())
      if (q.entry == k.entry) p = &q;
    ASSERT_NE(p, nullptr) << k.entry;
    auto v = to_place(*p, d);
    ASSERT_EQ(v.has_value(), k.place.has_value()) << k.entry;
    if (!v) continue;
    EXPECT_NEAR(*v, *k.place, 1e-6) << k.entry;
    found.found.push_back({p, *v});
  }
  // All 32 entries come back, those without a place as 0. The spread needs the wavelength again:
  // 0.6 A of 6 A is 10 %.
  auto back = from_places(found, false, names);
  ASSERT_EQ(back.size(), 32u);
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(back[k].name, names[k]);
    EXPECT_FLOAT_EQ(back[k].value, d[k].value) << k + 1;
  }
  // No wavelength: the spread has no standard place.
  d[5].value = 0.0f;
  for (const auto& q : places())
    if (q.entry == kSpreadEntry) EXPECT_FALSE(to_place(q, d).has_value());
}

TEST(Metadata, Units) {
  struct Case { const char* unit; double factor; };
  for (auto k : {Case{"1/A", 1}, Case{"1/angstrom", 1}, Case{" A^-1 ", 1}, Case{"1/nm", 0.1},
                 Case{"1/m", 1e-10}}) {
    auto f = q_to_inverse_angstrom(k.unit);
    ASSERT_TRUE(f) << k.unit;
    EXPECT_DOUBLE_EQ(*f, k.factor);
  }
  for (auto k : {Case{"m", 1}, Case{"mm", 1e-3}, Case{"cm", 1e-2}, Case{"A", 1e-10},
                 Case{"nm", 1e-9}}) {
    auto f = length_to_metre(k.unit);
    ASSERT_TRUE(f) << k.unit;
    EXPECT_DOUBLE_EQ(*f, k.factor);
  }
  EXPECT_DOUBLE_EQ(*convert_length(4000, "mm", "m"), 4.0);
  EXPECT_DOUBLE_EQ(*convert_length(0.6, "nm", "A"), 6.0);
  // 1/cm is a good unit of intensity but is refused for Q.
  for (const char* bad : {"1/furlong", "1/cm", ""}) {
    auto f = q_to_inverse_angstrom(bad);
    ASSERT_FALSE(f) << bad;
    EXPECT_NE(f.error().message.find(std::string("\"") + bad + "\""), std::string::npos)
        << f.error().message;
  }
  EXPECT_FALSE(length_to_metre("parsec"));
  std::string kept;
  EXPECT_DOUBLE_EQ(*intensity_factor("1/cm", &kept), 1.0);
  EXPECT_EQ(kept, "");
  EXPECT_DOUBLE_EQ(*intensity_factor("1/m", &kept), 0.01);
  // A unit with no conversion keeps the numbers as they are, factor 1, and its name is handed back
  // in kept.
  EXPECT_DOUBLE_EQ(*intensity_factor("counts", &kept), 1.0);
  EXPECT_EQ(kept, "counts");
  EXPECT_FALSE(intensity_factor("barn/sr/fortnight"));
}

TEST(Metadata, FloatTextReadsBack) {
  // Nine significant digits tell any two floats apart; the largest and the smallest values try the
  // exponent's range as well.
  for (float v : {0.1f, -123456.789f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(), 1.0f / 3.0f}) {
    auto back = parse_float(float_text(v));
    ASSERT_TRUE(back);
    EXPECT_TRUE(rltest::same_bits(*back, v)) << float_text(v);
  }
  // A second number after the first makes the text invalid; the first is not taken alone.
  EXPECT_FALSE(parse_float("1.0 2.0"));
  EXPECT_FALSE(parse_float(""));
}
