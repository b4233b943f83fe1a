// Unit spellings of files from the field, and their factors.
#include "formats/units.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace reducelib::formats {

namespace {

Error unknown(std::string_view what, std::string_view unit) {
  return Error{"", "", "unknown " + std::string(what) + " unit \"" + std::string(unit) + "\""};
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (size_t k = s.find(from); k != std::string::npos; k = s.find(from, k + to.size()))
    s.replace(k, from.size(), to);
}

// One spelling for the forms of the same text: enclosing brackets taken
// off, the Unicode and Latin-1 forms of Å, µ and ⁻¹ made ASCII, and no
// blanks around '/', '^' and '*'.
std::string normal(std::string_view unit) {
  std::string_view t = trim(unit);
  if (t.size() >= 2 && ((t.front() == '(' && t.back() == ')') || (t.front() == '[' && t.back() == ']')))
    t = trim(t.substr(1, t.size() - 2));
  std::string s(t);
  for (auto [from, to] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"\xE2\x81\xBB\xC2\xB9", "^-1"},  // superscript minus one
           {"\xE2\x81\xBB\xC2\xB2", "^-2"},
           {"\xE2\x81\xBB\xC2\xB3", "^-3"},
           {"\xC2\xB2", "^2"},
           {"\xC2\xB3", "^3"},
           {"\xE2\x84\xAB", "A"},  // ANGSTROM SIGN
           {"\xC3\x85", "A"},      // A with ring above
           {"\xC3\xA5", "a"},
           {"\xC2\xB5", "u"},      // MICRO SIGN
           {"\xCE\xBC", "u"},      // Greek small mu
           {"\xC2\xB0", "deg"},    // degree sign
       })
    replace_all(s, from, to);
  // Latin-1 bytes left over (files of older software).
  for (auto& c : s) {
    if (static_cast<unsigned char>(c) == 0xC5) c = 'A';
    if (static_cast<unsigned char>(c) == 0xB5) c = 'u';
  }
  std::string out;
  for (size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    if (c == ' ' || c == '\t') {
      const char prev = out.empty() ? 0 : out.back();
      const size_t n = s.find_first_not_of(" \t", k);
      const char next = n == std::string::npos ? 0 : s[n];
      if (prev == '/' || prev == '^' || prev == '*' || next == '/' || next == '^' || next == '*' ||
          next == 0)
        continue;
    }
    out += c;
  }
  return out;
}

// Metres of a length symbol or name. "A" (angstrom) and "m" only in that
// case; the other names in any case.
std::optional<double> metres(std::string_view u) {
  if (u == "A") return 1e-10;
  if (u == "m") return 1.0;
  static const std::array<std::pair<std::string_view, double>, 22> kAnyCase = {{
      {"angstrom", 1e-10}, {"ang", 1e-10},
      {"nm", 1e-9}, {"n_m", 1e-9}, {"nanometer", 1e-9}, {"nanometre", 1e-9},
      {"um", 1e-6}, {"u_m", 1e-6}, {"micron", 1e-6}, {"micrometer", 1e-6}, {"micrometre", 1e-6},
      {"mm", 1e-3}, {"m_m", 1e-3}, {"millimeter", 1e-3}, {"millimetre", 1e-3},
      {"cm", 1e-2}, {"c_m", 1e-2}, {"centimeter", 1e-2}, {"centimetre", 1e-2},
      {"meter", 1.0}, {"metre", 1.0}, {"cms", 1e-2},
  }};
  const std::string l = lower(u);
  for (auto [name, v] : kAnyCase)
    if (l == name) return v;
  // Plural names ("nanometers", "Angstroms").
  if (l.size() > 3 && l.back() == 's')
    for (auto [name, v] : kAnyCase)
      if (name.size() > 3 && l.substr(0, l.size() - 1) == name) return v;
  return std::nullopt;
}

// The length L of an inverse length written "1/L", "L^-1", "L^{-1}",
// "L**-1" or "L-1" (also "1/L^1"); nothing for any other form.
std::optional<std::string_view> inverse_of(std::string_view s) {
  if (s.substr(0, 2) == "1/") {
    s.remove_prefix(2);
    for (std::string_view one : {"^1", "^{1}", "**1"})
      if (s.size() > one.size() && s.substr(s.size() - one.size()) == one) s.remove_suffix(one.size());
    return s;
  }
  for (std::string_view minus : {"^-1", "^{-1}", "**-1", "-1"})
    if (s.size() > minus.size() && s.substr(s.size() - minus.size()) == minus)
      return s.substr(0, s.size() - minus.size());
  return std::nullopt;
}

// 1/m per unit of an inverse length, nothing when the text is none.
std::optional<double> per_metre(const std::string& s) {
  auto l = inverse_of(s);
  if (!l || l->empty()) return std::nullopt;
  auto m = metres(*l);
  if (!m) return std::nullopt;
  return 1.0 / *m;
}

// An inverse length per steradian ("1/cm/sr", "cm^-1 sr^-1", "1/(cm sr)")
// or a volume form ("cm2/cm3", "cm^2/cm^3"): the inverse length; else s.
std::string without_solid_angle(std::string s) {
  for (std::string_view tail : {"/sr", " sr^-1", " sr-1", "*sr^-1", ".sr^-1", " sr**-1"})
    if (s.size() > tail.size() && s.substr(s.size() - tail.size()) == tail) {
      s.resize(s.size() - tail.size());
      return s;
    }
  if (s.size() > 7 && s.substr(0, 3) == "1/(" && s.back() == ')' &&
      s.substr(s.size() - 4) == " sr)")
    return "1/" + s.substr(3, s.size() - 7);
  for (std::string_view l : {"cm", "m", "mm"}) {
    for (auto [sq, cube] : {std::pair{"2/", "3"}, std::pair{"^2/", "^3"}})
      if (s == std::string(l) + sq + std::string(l) + cube) return "1/" + std::string(l);
  }
  return s;
}

bool one_of_any_case(std::string_view s, std::initializer_list<std::string_view> list) {
  const std::string l = lower(s);
  return std::any_of(list.begin(), list.end(), [&](std::string_view x) { return l == x; });
}

}  // namespace

Result<double> q_unit_factor(std::string_view unit) {
  if (auto f = per_metre(normal(unit))) return *f * 1e-10;
  return unknown("Q", trim(unit));
}

IntensityUnit intensity_unit(std::string_view unit) {
  IntensityUnit u;
  u.text = std::string(trim(unit));
  u.standard = "arbitrary";
  const std::string s = normal(unit);
  // Cross-sections per volume come in 1/cm, 1/m or 1/mm; an intensity in
  // 1/A or 1/nm is far more often a Q unit written in the wrong place than
  // a cross-section, and is kept as it is.
  const auto f = per_metre(without_solid_angle(s));
  if (f && (*f == 1.0 || *f == 100.0 || *f == 1000.0)) {
    u.kind = IntensityKind::Absolute;
    u.factor = *f * 0.01;
    u.standard = "1/cm";
    return u;
  }
  static constexpr std::pair<std::string_view, const char*> kPerMass[] = {
      {"m2/g", "m2/g"},   {"m^2/g", "m2/g"},   {"m2 g-1", "m2/g"},   {"m^2 g^-1", "m2/g"},
      {"cm2/g", "cm2/g"}, {"cm^2/g", "cm2/g"}, {"cm2 g-1", "cm2/g"}, {"cm^2 g^-1", "cm2/g"},
  };
  for (auto [form, standard] : kPerMass)
    if (s == form) {
      u.kind = IntensityKind::PerMass;
      u.standard = standard;
      return u;
    }
  if (s.empty() || one_of_any_case(s, {"arbitrary", "arbitrary units", "arbitrary unit", "arb", "arb.",
                                       "arb. units", "arb.units", "arb units", "a.u.", "a.u", "au",
                                       "a. u.", "counts", "count", "cts", "none", "1", "-",
                                       "unitless", "dimensionless", "unknown", "relative"}))
    u.kind = IntensityKind::Arbitrary;
  return u;
}

std::optional<std::string> intensity_line(const IntensityUnit& u) {
  if (u.text.empty()) return std::nullopt;
  std::string line(kIntensityLinePrefix);
  line += u.kind == IntensityKind::Absolute ? u.standard : u.text;
  if (line.size() > 80) line.resize(80);
  return line;
}

std::optional<IntensityUnit> intensity_of(const std::vector<std::string>& extra_lines) {
  for (const auto& l : extra_lines)
    if (l.rfind(kIntensityLinePrefix, 0) == 0) return intensity_unit(std::string_view(l).substr(kIntensityLinePrefix.size()));
  return std::nullopt;
}

Result<double> length_unit_factor(std::string_view unit) {
  if (auto m = metres(normal(unit))) return *m;
  return unknown("length", trim(unit));
}

Result<double> to_kelvin(double value, std::string_view unit) {
  const std::string s = normal(unit);
  if (s == "K" || one_of_any_case(s, {"kelvin"})) return value;
  if (one_of_any_case(s, {"degc", "deg c", "c", "oc", "celsius", "degree_celsius",
                          "degrees_celsius", "degree celsius", "degrees celsius"}))
    return value + 273.15;
  if (one_of_any_case(s, {"degf", "deg f", "f", "of", "fahrenheit", "degree_fahrenheit"}))
    return (value - 32.0) * 5.0 / 9.0 + 273.15;
  return unknown("temperature", trim(unit));
}

std::string stated_intensity_unit(const std::vector<std::string>& extra_lines) {
  if (auto u = intensity_of(extra_lines)) return u->standard;
  return "arbitrary";
}

bool set_intensity_line(std::vector<std::string>& extra_lines, std::string_view unit,
                        size_t most) {
  const std::string line = std::string(kIntensityLinePrefix) + std::string(unit);
  for (auto& l : extra_lines)
    if (l.rfind(kIntensityLinePrefix, 0) == 0) {
      l = line;
      return true;
    }
  if (extra_lines.size() >= most) return false;
  extra_lines.push_back(line);
  return true;
}

}  // namespace reducelib::formats

namespace reducelib {

bool is_q_unit(std::string_view unit) { return formats::q_unit_factor(unit).ok(); }

bool is_intensity_unit(std::string_view unit) {
  for (const char* u : {"1/cm", "1/m", "m2/g", "cm2/g", "arbitrary"})
    if (unit == u) return true;
  return false;
}

}  // namespace reducelib
