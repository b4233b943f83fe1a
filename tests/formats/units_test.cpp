// Unit spellings of files from the field: every form a reader meets, its
// factor, and what is refused or kept as it is.
#include "formats/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rf = reducelib::formats;

namespace {

// One row of the Q and length tables. Zero can mark a refusal because no real unit scales by it,
// so accepted and refused spellings share one table and one check.
struct Factor {
  const char* unit;
  double factor;  // 0: refused
};

// An ASSERT leaves only the function it stands in, so a bad row ends this call and the caller's
// loop goes on to the next row. ASSERT also requires the function to return void. The value *r in
// the first message is read only when the assertion fails, which is when r holds one.
void expect_factor(const Factor& c, const reducelib::Result<double>& r, const char* what) {
  if (c.factor == 0.0) {
    ASSERT_FALSE(r.ok()) << what << " \"" << c.unit << "\" taken as " << *r;
    EXPECT_EQ(r.error().message, std::string("unknown ") + what + " unit \"" + c.unit + "\"");
  } else {
    ASSERT_TRUE(r.ok()) << what << " \"" << c.unit << "\": " << r.error().message;
    // The ratio makes the tolerance relative. With factors down to 1e-10, an absolute 1e-15 would
    // let 1.00001e-10 pass for 1e-10.
    EXPECT_NEAR(*r / c.factor, 1.0, 1e-15) << what << " \"" << c.unit << "\"";
  }
}

}  // namespace

// Factors lead to 1/A: 1 nm is 10 A, so 1/nm gives 0.1. The net power must be -1, so 1/A^1 passes
// while A, 1/A^2 and 1/A/sr are refused. Case is free for NM and ANGSTROM but not for the single
// letters a and M.
TEST(Units, QSpellings) {
  const Factor cases[] = {
      {"1/A", 1.0}, {"A^-1", 1.0}, {"A^{-1}", 1.0}, {"A-1", 1.0}, {"A**-1", 1.0},
      {"1/angstrom", 1.0}, {"1/Angstrom", 1.0}, {"1/ANGSTROM", 1.0}, {"1/Angstroms", 1.0},
      {"1/ang", 1.0}, {"1/Ang", 1.0}, {"angstrom^-1", 1.0}, {"Angstrom^-1", 1.0},
      {"\xC3\x85^-1", 1.0},                      // Å^-1 (UTF-8)
      {"1/\xE2\x84\xAB", 1.0},                   // 1/Å with the ANGSTROM SIGN
      {"\xC3\x85\xE2\x81\xBB\xC2\xB9", 1.0},     // Å⁻¹
      {"1/\xC5", 1.0},                           // 1/Å in Latin-1
      {" 1 / A ", 1.0}, {"(1/A)", 1.0}, {"[A^-1]", 1.0}, {"1/A^1", 1.0},
      {"1/nm", 0.1}, {"nm^-1", 0.1}, {"nm-1", 0.1}, {"1/NM", 0.1}, {"NM^-1", 0.1},
      {"1/nanometer", 0.1}, {"1/nanometres", 0.1}, {"n_m^-1", 0.1},
      {"1/m", 1e-10}, {"m^-1", 1e-10}, {"m-1", 1e-10}, {"1/meter", 1e-10},
      {"1/um", 1e-4}, {"1/\xC2\xB5m", 1e-4},      // 1/µm
      {"1/cm", 1e-8},
      // Not Q units: refused, named.
      {"1/furlong", 0}, {"A", 0}, {"nm", 0}, {"1/a", 0}, {"1/M", 0}, {"1/s", 0}, {"", 0},
      {"q", 0}, {"1/", 0}, {"^-1", 0}, {"1/A^2", 0}, {"A^-2", 0}, {"1/A/sr", 0},
  };
  for (const auto& c : cases) expect_factor(c, rf::q_unit_factor(c.unit), "Q");
}

TEST(Units, IntensitySpellings) {
  using K = rf::IntensityKind;
  struct Case {
    const char* unit;
    K kind;
    double factor;
    const char* standard;
  } cases[] = {
      {"1/cm", K::Absolute, 1.0, "1/cm"},       {"cm^-1", K::Absolute, 1.0, "1/cm"},
      {"cm-1", K::Absolute, 1.0, "1/cm"},       {"1/cm^1", K::Absolute, 1.0, "1/cm"},
      {"cm^{-1}", K::Absolute, 1.0, "1/cm"},    {"1/CM", K::Absolute, 1.0, "1/cm"},
      {"1/cm/sr", K::Absolute, 1.0, "1/cm"},    {"cm^-1 sr^-1", K::Absolute, 1.0, "1/cm"},
      {"cm-1 sr-1", K::Absolute, 1.0, "1/cm"},  {"1/(cm sr)", K::Absolute, 1.0, "1/cm"},
      {"cm2/cm3", K::Absolute, 1.0, "1/cm"},    {"cm^2/cm^3", K::Absolute, 1.0, "1/cm"},
      {"1/m", K::Absolute, 0.01, "1/cm"},       {"m^-1", K::Absolute, 0.01, "1/cm"},
      {"1/m/sr", K::Absolute, 0.01, "1/cm"},    {"m2/m3", K::Absolute, 0.01, "1/cm"},
      {"1/mm", K::Absolute, 10.0, "1/cm"},
      {"m2/g", K::PerMass, 1.0, "m2/g"},        {"m^2/g", K::PerMass, 1.0, "m2/g"},
      {"cm2/g", K::PerMass, 1.0, "cm2/g"},      {"cm\xC2\xB2/g", K::PerMass, 1.0, "cm2/g"},
      {"arbitrary", K::Arbitrary, 1.0, "arbitrary"}, {"a.u.", K::Arbitrary, 1.0, "arbitrary"},
      {"A.U.", K::Arbitrary, 1.0, "arbitrary"},  {"arb. units", K::Arbitrary, 1.0, "arbitrary"},
      {"Counts", K::Arbitrary, 1.0, "arbitrary"}, {"counts", K::Arbitrary, 1.0, "arbitrary"},
      {"none", K::Arbitrary, 1.0, "arbitrary"},   {"", K::Arbitrary, 1.0, "arbitrary"},
      // Known to be no cross-section per volume, or not known at all: kept, named.
      {"u_m^-2", K::Other, 1.0, "arbitrary"},     {"e.u.", K::Other, 1.0, "arbitrary"},
      {"electrons/nm^3", K::Other, 1.0, "arbitrary"}, {"1/cn", K::Other, 1.0, "arbitrary"},
      {"barn", K::Other, 1.0, "arbitrary"},       {"1/A", K::Other, 1.0, "arbitrary"},
  };
  for (const auto& c : cases) {
    const auto u = rf::intensity_unit(c.unit);
    EXPECT_EQ(u.kind, c.kind) << "\"" << c.unit << "\"";
    // Scaled by the expected factor, so 0.01 and 10 are held to the same relative precision.
    EXPECT_NEAR(u.factor, c.factor, 1e-15 * c.factor) << "\"" << c.unit << "\"";
    EXPECT_EQ(u.standard, c.standard) << "\"" << c.unit << "\"";
    EXPECT_EQ(u.text, c.unit) << "the unit as the file spells it";
  }
  EXPECT_EQ(rf::intensity_unit("  a.u. ").text, "a.u.") << "blanks trimmed";
}

// An absolute unit travels under its standard name, so 1/m goes out as 1/cm, while an arbitrary or
// unknown one keeps its own spelling. An empty unit gives no line at all.
TEST(Units, IntensityUnitTravelsInAnExtraLine) {
  struct Case {
    const char* unit;
    const char* line;  // "": none
    const char* standard;
  } cases[] = {
      {"u_m^-2", "I unit: u_m^-2", "arbitrary"}, {"1/m", "I unit: 1/cm", "1/cm"},
      {"cm^-1 sr^-1", "I unit: 1/cm", "1/cm"},   {"cm2/g", "I unit: cm2/g", "cm2/g"},
      {"a.u.", "I unit: a.u.", "arbitrary"},      {"", "", ""},
  };
  for (const auto& c : cases) {
    const auto line = rf::intensity_line(rf::intensity_unit(c.unit));
    EXPECT_EQ(line.value_or(""), c.line) << "\"" << c.unit << "\"";
    // The line is looked for among others, here after an unrelated one. Where no line was made, a
    // second unrelated line takes its place, and nothing may be found.
    const auto back = rf::intensity_of({"keywords", line.value_or("another line")});
    // The first character of c.line is zero only for the empty string, the row that expects no
    // line.
    ASSERT_EQ(back.has_value(), *c.line != 0) << "\"" << c.unit << "\"";
    if (back) EXPECT_EQ(back->standard, c.standard) << "\"" << c.unit << "\"";
  }
  const std::string long_unit(100, 'x');
  EXPECT_EQ(rf::intensity_line(rf::intensity_unit(long_unit))->size(), 80u) << "an extra line holds 80";
}

// Lengths lead to metres, not to the angstroms of the Q table. An empty unit is refused here,
// though as an intensity it counts as arbitrary.
TEST(Units, LengthsAndTemperatures) {
  const Factor lengths[] = {
      {"m", 1.0},      {"mm", 1e-3},    {"m_m", 1e-3},  {"cm", 1e-2},   {"c_m", 1e-2},
      {"nm", 1e-9},    {"n_m", 1e-9},   {"A", 1e-10},   {"\xC3\x85", 1e-10}, {"angstrom", 1e-10},
      {"Angstroms", 1e-10}, {"um", 1e-6}, {"\xC2\xB5m", 1e-6}, {"micron", 1e-6}, {"microns", 1e-6},
      {"metres", 1.0}, {"cms", 1e-2},
      {"furlong", 0},  {"1/m", 0},      {"M", 0},       {"a", 0},       {"", 0},  {"s", 0},
  };
  for (const auto& c : lengths) expect_factor(c, rf::length_unit_factor(c.unit), "length");

  // Temperatures need an offset as well as a scale, so the value itself is converted: 212 degF is
  // (212 - 32) * 5 / 9 + 273.15 = 373.15 K. The degree sign's literal is split before the C, which
  // would otherwise be read as another hex digit of the escape.
  struct T {
    double value;
    const char* unit;
    double kelvin;  // NAN: refused
  } temps[] = {
      {300.0, "K", 300.0},        {300.0, "kelvin", 300.0},   {25.0, "degC", 298.15},
      {25.0, "\xC2\xB0" "C", 298.15}, {25.0, "C", 298.15},   {25.0, "celsius", 298.15},
      {25.0, "degree_Celsius", 298.15}, {212.0, "degF", 373.15},
      {25.0, "deg", NAN},         {25.0, "kelvins?", NAN},    {25.0, "", NAN},
  };
  for (const auto& t : temps) {
    auto r = rf::to_kelvin(t.value, t.unit);
    // NAN compares unequal even to itself, so only isnan can pick out the refused rows.
    if (std::isnan(t.kelvin)) {
      ASSERT_FALSE(r.ok()) << "\"" << t.unit << "\"";
      EXPECT_EQ(r.error().message, std::string("unknown temperature unit \"") + t.unit + "\"");
    } else {
      ASSERT_TRUE(r.ok()) << "\"" << t.unit << "\"";
      EXPECT_NEAR(*r, t.kelvin, 1e-9) << "\"" << t.unit << "\"";
    }
  }
}
