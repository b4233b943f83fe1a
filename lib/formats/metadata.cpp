// The descriptor table of the standard places and the free-form encoding.
#include "curve/typed.h"  // title_text: the one title rule
#include "formats/metadata.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace reducelib::formats {

namespace {

// The first two fields of the Error stay empty here, since a unit conversion knows neither the
// file nor the place in it. The unit is quoted so that an empty or blank-padded one can still be
// seen in the message.
Error unit_error(std::string_view what, std::string_view unit) {
  return Error{"", "", "unknown " + std::string(what) + " unit \"" + std::string(unit) + "\""};
}

// An exact comparison, byte for byte: case counts, and a spelling that is not in the list does not
// match.
bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  for (auto x : list)
    if (s == x) return true;
  return false;
}

// Drops blanks and tabs at both ends, but no line ends. The result is a view into the argument's
// characters, so it must not outlive them.
std::string_view strip(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Writes one "key: value" line behind the common prefix. decode() splits at the first colon after
// the prefix and takes off one blank, so a key must hold no colon, while a value may hold several,
// as a time of day does.
std::string note(std::string_view key, std::string_view value) {
  return std::string(kNotePrefix) + std::string(key) + ": " + std::string(value);
}

// Shared by curves and maps, which name these members alike. The descriptors become terms in their
// own order, because decode() rebuilds the list by position; zero values are written too, or the
// later entries would move up. Not more than the first `most` descriptors are written.
template <class T>
FreeForm encode_common(const T& x, bool reflectometry, bool with_title_run, size_t most) {
  FreeForm f;
  const size_t n = std::min<size_t>(x.descriptors.size(), most);
  for (size_t k = 0; k < n; ++k) {
    const auto& d = x.descriptors[k];
    f.terms.push_back({d.name, unit_word(d.name), float_text(d.value)});
  }
  // decode() takes the notes for an encoding of this kind only when this line is among them, so it
  // is written whatever the data.
  f.notes.push_back(note("mode", reflectometry ? "reflectometry" : "SANS"));
  f.notes.push_back(note("instrument", x.instrument));
  // Without these two notes decode() leaves the title and run that its target already has.
  if (with_title_run) {
    f.notes.push_back(note("title", rl::files::title_text(x.title)));
    f.notes.push_back(note("run", std::to_string(x.run)));
  }
  f.notes.push_back(note("history program", x.history.program));
  f.notes.push_back(note("history date", x.history.date));
  f.notes.push_back(note("history mask", x.history.mask));
  // One note per element, in order; decode() appends them one by one, so the repeated key keeps
  // the sequence.
  for (const auto& l : x.extra_lines) f.notes.push_back(note("extra line", l));
  for (float p : x.extra_params) f.notes.push_back(note("extra parameter", float_text(p)));
  return f;
}

}  // namespace

const char* group_class(Group g) {
  switch (g) {
    case Group::Detector: return "SASdetector";
    case Group::Source: return "SASsource";
    case Group::Collimation: return "SAScollimation";
    // Both apertures share one class, so the class alone does not tell them apart; aperture_name()
    // gives the word that does.
    case Group::SourceAperture:
    case Group::SampleAperture: return "SASaperture";
    case Group::Sample: return "SASsample";
  }
  return "";
}

const char* aperture_name(Group g) {
  return g == Group::SourceAperture ? "source" : g == Group::SampleAperture ? "sample" : "";
}

// Ties a descriptor's number, counted from 1, to its group, names and unit. The unit is that of
// the value after conversion, not of the descriptor: entries 2 and 3 are held in cm and given in
// mm, entry 13 is held in percent and given in A. The table is built once, at the first call, and
// lives until the program ends, so pointers to its rows stay valid.
const std::vector<Place>& places() {
  using G = Group;
  using C = Conversion;
  static const std::vector<Place> table = {
      {2, G::Detector, "beam_center_x", "beam_center/x", "mm", C::CmToMm},
      {3, G::Detector, "beam_center_y", "beam_center/y", "mm", C::CmToMm},
      {5, G::Detector, "SDD", "SDD", "m", C::Same},
      {6, G::Source, "incident_wavelength", "wavelength", "A", C::Same},
      {7, G::Collimation, "length", "length", "m", C::Same},
      {13, G::Source, "incident_wavelength_spread", "wavelength_spread", "A",
       C::PercentOfWavelength},
      {14, G::SourceAperture, "x_gap", "size/x", "mm", C::Same},
      {15, G::SourceAperture, "y_gap", "size/y", "mm", C::Same},
      {16, G::SampleAperture, "x_gap", "size/x", "mm", C::Same},
      {17, G::SampleAperture, "y_gap", "size/y", "mm", C::Same},
      {18, G::Detector, "x_pixel_size", "pixel_size/x", "mm", C::Same},
      {19, G::Detector, "y_pixel_size", "pixel_size/y", "mm", C::Same},
      {21, G::Sample, "temperature", "temperature", "K", C::Same},
      {22, G::Sample, "transmission", "transmission", "none", C::Same},
      {23, G::Sample, "thickness", "thickness", "mm", C::Same},
  };
  return table;
}

// Entries count from 1, the vector from 0. An entry outside the list reads as 0, the same value
// that to_place() takes as not set, so short lists need no check by the caller.
float descriptor(const std::vector<Descriptor>& d, int entry) {
  return entry >= 1 && static_cast<size_t>(entry) <= d.size() ? d[entry - 1].value : 0.0f;
}

// A descriptor of 0 means "not given", so nothing is returned for it, nor for NaN or infinity. A
// result is in the unit of the place.
std::optional<double> to_place(const Place& p, const std::vector<Descriptor>& d) {
  const double v = descriptor(d, p.entry);
  if (v == 0.0 || !std::isfinite(v)) return std::nullopt;
  switch (p.conversion) {
    case Conversion::Same: return v;
    case Conversion::CmToMm: return v * 10.0;
    case Conversion::PercentOfWavelength: {
      // The spread is relative to the wavelength and cannot be given without one: 10 % at 6 A
      // gives 6 * 10 / 100 = 0.6 A.
      const double wl = descriptor(d, kWavelengthEntry);
      if (wl == 0.0 || !std::isfinite(wl)) return std::nullopt;
      return wl * v / 100.0;
    }
  }
  return std::nullopt;
}

// The inverse of to_place(): the value must already be in the place's unit, and the wavelength, in
// A, matters for the spread alone. A spread of 0.6 A at 6 A gives 10 %, and 125 mm gives 12.5 cm.
// Unlike to_place(), it lets a value of 0 through.
std::optional<float> from_place(const Place& p, double value, double wavelength_a) {
  if (!std::isfinite(value)) return std::nullopt;
  switch (p.conversion) {
    case Conversion::Same: return static_cast<float>(value);
    case Conversion::CmToMm: return static_cast<float>(value / 10.0);
    case Conversion::PercentOfWavelength:
      if (wavelength_a == 0.0 || !std::isfinite(wavelength_a)) return std::nullopt;
      return static_cast<float>(value / wavelength_a * 100.0);
  }
  return std::nullopt;
}

// Looks for a unit among the blank-separated words of a descriptor's name. Only a whole word
// counts, so "mm" is not taken for "m", and a unit in brackets is not found. With several units in
// a name the first from the left wins, whatever the order of the list.
std::string unit_word(std::string_view name) {
  static constexpr std::string_view kUnits[] = {"cms", "cm", "m", "mm", "Angstroms", "%",
                                                "K", "degrees", "secs"};
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && name[i] == ' ') ++i;
    size_t j = i;
    while (j < name.size() && name[j] != ' ') ++j;
    const std::string_view w = name.substr(i, j - i);
    for (auto u : kUnits)
      if (w == u) return std::string(w);
    i = j;
  }
  return "none";
}

std::string iso_now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime's %z gives the offset without a colon, as +0200; the insertion two characters from
  // the end makes it +02:00.
  std::string s = b;
  // ISO 8601's extended form of the offset: +hh:mm.
  if (s.size() >= 5) s.insert(s.size() - 2, ":");
  return s;
}

// Takes exactly the 20 characters "dd-Mon-yyyy hh:mm:ss", with the month in English and in this
// case; anything else gives nothing. The result has no offset, since the input names no time zone.
std::optional<std::string> iso_date(std::string_view d) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The length is tested first, which makes the fixed indexes below valid.
  if (d.size() != 20 || d[2] != '-' || d[6] != '-' || d[11] != ' ') return std::nullopt;
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (d.substr(3, 3) == kMonths[m]) month = m + 1;
  if (!month) return std::nullopt;
  auto digits = [&](size_t at, size_t n) {
    for (size_t k = at; k < at + n; ++k)
      if (d[k] < '0' || d[k] > '9') return false;
    return true;
  };
  // A day below 10 may be padded with a blank, which becomes a zero in the result: " 5" turns into
  // "05".
  const bool day_ok = (d[0] == ' ' || (d[0] >= '0' && d[0] <= '9')) && digits(1, 1);
  if (!day_ok || !digits(7, 4) || !digits(12, 2) || !digits(15, 2) || !digits(18, 2) ||
      d[14] != ':' || d[17] != ':')
    return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4s-%02d-%c%c%s", d.data() + 7, month, d[0] == ' ' ? '0' : d[0],
                d[1], "T");
  return std::string(buf) + std::string(d.substr(12, 8));
}

// Nine significant digits are enough for a float to come back unchanged through parse_float().
std::string float_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// The whole text must be one number apart from blanks and tabs around it: "1.5 m" and an empty
// text give nothing. "nan" and "inf", which float_text() can write, are read back.
std::optional<float> parse_float(std::string_view s) {
  const std::string t(strip(s));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

FreeForm encode(const Curve& c, bool with_title_run) {
  return encode_common(c, c.reflectometry, with_title_run, 32);
}

FreeForm encode(const Map& m, bool with_title_run) {
  // A map file holds all its parameters.
  return encode_common(m, false, with_title_run, m.descriptors.size());
}

// Works on a copy, so c is untouched when false is returned. False has two meanings: with *problem
// set the notes are malformed, with *problem left as it was they hold no mode line and are no
// encoding of this kind. The caller should therefore pass in an empty string. Unknown keys are
// skipped.
bool decode(const FreeForm& f, Curve& c, std::string* problem) {
  auto fail = [&](std::string what) {
    if (problem) *problem = std::move(what);
    return false;
  };
  Curve out = c;
  bool marked = false;
  // Cleared first, because the notes below append to these lists and would otherwise add to those
  // c already had.
  out.extra_lines.clear();
  out.extra_params.clear();
  for (const auto& line : f.notes) {
    std::string_view s = line;
    if (s.substr(0, kNotePrefix.size()) != kNotePrefix) continue;
    s.remove_prefix(kNotePrefix.size());
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = s.substr(0, colon);
    std::string_view value = s.substr(colon + 1);
    // Only the one blank that note() writes is removed; further leading blanks belong to the
    // value.
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (key == "mode") {
      if (value != "SANS" && value != "reflectometry")
        return fail("unknown mode \"" + std::string(value) + "\" in the notes");
      out.reflectometry = value == "reflectometry";
      marked = true;
    } else if (key == "instrument") {
      out.instrument = value;
    } else if (key == "title") {
      out.title = value;
    } else if (key == "run") {
      char* end = nullptr;
      const std::string t(value);
      const long r = std::strtol(t.c_str(), &end, 10);
      // The `*end` test refuses trailing characters. A number too large for long comes back from
      // strtol as its limit and so fails the range test.
      if (t.empty() || *end || r < 1 || r > 999999)
        return fail("run \"" + t + "\" in the notes is not a number from 1 to 999999");
      out.run = static_cast<int32_t>(r);
    } else if (key == "history program") {
      out.history.program = value;
    } else if (key == "history date") {
      out.history.date = value;
    } else if (key == "history mask") {
      out.history.mask = value;
    } else if (key == "extra line") {
      out.extra_lines.emplace_back(value);
    } else if (key == "extra parameter") {
      auto v = parse_float(value);
      if (!v) return fail("extra parameter \"" + std::string(value) + "\" is not a number");
      out.extra_params.push_back(*v);
    }
  }
  if (!marked) return false;
  // The terms replace the descriptors altogether, in their order, as a descriptor's position is
  // its entry number.
  out.descriptors.clear();
  for (const auto& t : f.terms) {
    auto v = parse_float(t.value);
    if (!v) return fail("term \"" + t.name + "\" has the value \"" + t.value + "\", not a number");
    out.descriptors.push_back({t.name, *v});
  }
  c = std::move(out);
  return true;
}

bool decode(const FreeForm& f, Map& m, std::string* problem) {
  // Decodes through a temporary curve, so m changes only on success. Title and run are put in
  // beforehand because encode() may have left those two notes out; the other notes it writes every
  // time.
  Curve c;
  c.title = m.title;
  c.run = m.run;
  if (!decode(f, c, problem)) return false;
  if (c.reflectometry) {
    if (problem) *problem = "a reflectometry encoding in the notes of 2-D data";
    return false;
  }
  m.title = c.title;
  m.run = c.run;
  m.instrument = c.instrument;
  m.descriptors = std::move(c.descriptors);
  m.history = c.history;
  m.extra_lines = std::move(c.extra_lines);
  m.extra_params = std::move(c.extra_params);
  return true;
}

std::vector<Descriptor> from_places(const PlaceValues& v, bool reflectometry,
                                    const std::vector<std::string>& names) {
  // The result has 32 entries whatever was found; one without a usable value stays 0, which reads
  // as not given.
  std::vector<Descriptor> d(32);
  for (size_t k = 0; k < d.size(); ++k) d[k].name = k < names.size() ? names[k] : "";
  // A pass of its own for the wavelength, since the spread needs it and may come before it in the
  // list. If none was found it stays 0, and from_place() then gives no spread.
  double wavelength = 0.0;
  for (const auto& [p, value] : v.found)
    if (p->entry == kWavelengthEntry) wavelength = value;
  // Entries whose reflectometry name means the same as the SANS place.
  static constexpr int kReflectometrySame[] = {2, 3, 5, 6, 7, 13, 18, 19, 21};
  for (const auto& [p, value] : v.found) {
    if (reflectometry &&
        std::find(std::begin(kReflectometrySame), std::end(kReflectometrySame), p->entry) ==
            std::end(kReflectometrySame))
      continue;
    if (auto x = from_place(*p, value, wavelength)) d[p->entry - 1].value = *x;
  }
  return d;
}

std::optional<std::string> not_kept_note(const std::string& where, std::string_view what,
                                         bool map, const std::vector<std::string>& names) {
  // Nothing lost means no note, so callers need not test the list themselves.
  if (names.empty()) return std::nullopt;
  std::string n = where + ": " + std::string(what) + " without a place in a suite " +
                  (map ? "map" : "curve") + ", not kept: ";
  for (size_t k = 0; k < names.size(); ++k) n += (k ? ", " : "") + names[k];
  return n;
}

std::string resolution_note(const std::string& where, const std::string& names) {
  return where + ": Q resolution (" + names + ") not kept: a suite curve has no place for it";
}

// The factor to multiply a Q by to have it in 1/A. As 1 nm is 10 A, 2 1/nm is 0.2 1/A.
Result<double> q_to_inverse_angstrom(std::string_view unit) {
  const auto u = strip(unit);
  if (one_of(u, {"1/A", "1/angstrom", "1/Angstrom", "1/Å", "A^-1", "A^{-1}", "Å^-1",
                 "angstrom^-1", "1/ang"}))
    return 1.0;
  if (one_of(u, {"1/nm", "nm^-1", "nm^{-1}"})) return 0.1;
  if (one_of(u, {"1/m", "m^-1", "m^{-1}"})) return 1e-10;
  return unit_error("Q", u);
}

Result<double> length_to_metre(std::string_view unit) {
  const auto u = strip(unit);
  if (one_of(u, {"m", "meter", "metre", "meters", "metres"})) return 1.0;
  if (one_of(u, {"cm", "cms"})) return 1e-2;
  if (one_of(u, {"mm"})) return 1e-3;
  if (one_of(u, {"um", "micron", "microns", "µm"})) return 1e-6;
  if (one_of(u, {"nm"})) return 1e-9;
  if (one_of(u, {"A", "Å", "angstrom", "Angstrom", "angstroms", "Angstroms", "ang"}))
    return 1e-10;
  return unit_error("length", u);
}

// Goes through metres: 5 cm to mm is 5 * (0.01 / 0.001) = 50. If both units are unknown, the error
// names `from`.
Result<double> convert_length(double value, std::string_view from, std::string_view to) {
  auto f = length_to_metre(from);
  if (!f) return f.error();
  auto t = length_to_metre(to);
  if (!t) return t.error();
  return value * (*f / *t);
}

// The factor to 1/cm; 1 m is 100 cm, hence 0.01 for 1/m. Units without an absolute scale pass
// unchanged with factor 1 and are handed back in *kept, which is otherwise cleared; kept may be
// null. A blank unit is accepted as well and leaves *kept empty.
Result<double> intensity_factor(std::string_view unit, std::string* kept) {
  const auto u = strip(unit);
  if (kept) kept->clear();
  if (one_of(u, {"1/cm", "cm^-1", "cm^{-1}", "1/cm^1"})) return 1.0;
  if (one_of(u, {"1/m", "m^-1", "m^{-1}"})) return 0.01;
  if (one_of(u, {"", "none", "counts", "Counts", "count", "arbitrary", "a.u.", "au", "arb",
                 "arbitrary units", "arb. units"})) {
    if (kept) *kept = std::string(u);
    return 1.0;
  }
  return unit_error("intensity", u);
}

}  // namespace reducelib::formats
