// The header above a 2-D table (table_header.h): its names paired with
// their values in order, the descriptors of those with a place.
#include "formats/table_header.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "formats/metadata.h"
#include "formats/text.h"

namespace reducelib::formats {

namespace {

constexpr auto npos = std::string_view::npos;

// The names with a descriptor: its entries (a second for an aperture's
// height), the unit of such headers when a line states none, the
// descriptor's unit ("" a number without one) and a factor.
struct Key {
  std::string_view name;
  int entry, entry2;
  const char* usual;
  const char* unit;
  double factor;
};

constexpr Key kKeys[] = {
    {"LAMBDA", 6, 0, "A", "A", 1},         {"DET_DIST", 5, 0, "m", "m", 1},
    {"DET DIST", 5, 0, "m", "m", 1},       {"A1A2DIST", 7, 0, "m", "m", 1},
    {"THICK", 23, 0, "cm", "mm", 1},       {"TRANS", 22, 0, "", "", 1},
    // Aperture diameters: the width and height of the source and sample
    // apertures.
    {"A1", 14, 15, "mm", "mm", 1},         {"A2", 16, 17, "mm", "mm", 1},
    // The relative FWHM of the wavelength, in % in the descriptor.
    {"DL/L", 13, 0, "", "", 100},
    {"MON CNT", 10, 0, "", "", 1},
};
// A map file holds its parameters as F10.4.
constexpr double kMostParameter = 99999.9999;

// Why a value cannot stand in descriptor `entry` of a suite map or curve
// (a curve file clamps what its fields cannot hold), or "".
std::string out_of_range(double x, int entry, bool map) {
  if (map) {
    if (std::fabs(x) <= kMostParameter) return "";
    return "a map's parameters hold at most " + std::to_string(static_cast<int>(kMostParameter)) +
           ".9999";
  }
  // Counts in F10.0, the others in F10.4.
  const bool counts = entry == 9 || entry == 10;
  const double lo = counts ? (entry == 9 ? 0.0 : -1e8) : -99999.0, hi = counts ? 1e9 : 99999.0;
  if (x >= lo && x <= hi) return "";
  char b[120];
  std::snprintf(b, sizeof b, "a curve's descriptor %d holds values from %g to %g", entry, lo, hi);
  return b;
}
constexpr std::string_view kCentre = "BCENT";

const Key* key_of(std::string_view name) {
  for (const auto& k : kKeys)
    if (k.name == name) return &k;
  return nullptr;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// One name of a line of names: its unit in brackets, or the count of the
// values it names ("BCENT(X,Y)": two).
struct Slot {
  std::string name, unit;
  size_t values = 1;
};

std::vector<Slot> slots_of(std::string_view line) {
  // Names of two words in these headers.
  static constexpr std::string_view kTwoWords[] = {"MON CNT", "DET ANG", "DET DIST", "DET OFF"};
  std::vector<Slot> out;
  size_t k = 0;
  while (k < line.size()) {
    if (blank(line[k])) {
      ++k;
      continue;
    }
    if (line[k] == '(') {
      const size_t e = line.find(')', k);
      if (e == npos || out.empty() || !out.back().unit.empty()) return {};
      std::string inside(line.substr(k + 1, e - k - 1));
      if (inside.find(',') != std::string::npos)
        out.back().values = 1 + std::count(inside.begin(), inside.end(), ',');
      else
        out.back().unit = inside;
      k = e + 1;
      continue;
    }
    Slot s;
    for (auto w : kTwoWords)
      if (line.substr(k, w.size()) == w &&
          (k + w.size() == line.size() || blank(line[k + w.size()]) || line[k + w.size()] == '('))
        s.name = w;
    if (s.name.empty()) {
      size_t e = k;
      while (e < line.size() && !blank(line[e]) && line[e] != '(') ++e;
      s.name = line.substr(k, e - k);
    }
    k += s.name.size();
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  for (size_t k = 0; k < line.size();) {
    while (k < line.size() && blank(line[k])) ++k;
    size_t e = k;
    while (e < line.size() && !blank(line[e])) ++e;
    if (e > k) out.push_back(line.substr(k, e - k));
    k = e;
  }
  return out;
}

std::string trimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(" \t\r") - a + 1));
}

// "KEY: text" parts of a line: a key at its start or after two blanks,
// of letters, digits, blanks, brackets, '/' and '-' from a capital, then
// ':' and a blank or the end ("FILE: X   CREATED: 22-JAN-2008 02:45:55").
std::vector<std::pair<std::string, std::string>> keyed(std::string_view line) {
  auto in_key = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '(' || c == ')' ||
           c == '/' || c == '-';
  };
  std::vector<std::pair<std::string, std::string>> out;
  size_t value_from = 0;
  for (size_t p = 0; p < line.size(); ++p) {
    if (!(line[p] >= 'A' && line[p] <= 'Z')) continue;
    if (p != 0 && !(p >= 2 && std::isspace(static_cast<unsigned char>(line[p - 1])) &&
                    std::isspace(static_cast<unsigned char>(line[p - 2]))))
      continue;
    size_t j = p;
    while (j < line.size() && in_key(line[j])) ++j;
    if (j < line.size() && line[j] == ':' && (j + 1 == line.size() || blank(line[j + 1]))) {
      if (!out.empty()) out.back().second = trimmed(line.substr(value_from, p - value_from));
      out.push_back({trimmed(line.substr(p, j - p)), ""});
      value_from = j + 1;
    }
    p = j - 1;  // every start before j ends its key at j too
  }
  if (!out.empty()) out.back().second = trimmed(line.substr(value_from));
  return out;
}

// The names of a text that is a list of values "TSTAND=0.947;DSTAND=0.1;"
// (a ';' after the last one or not), or none.
std::vector<std::string> listed_names(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const size_t end = std::min(text.find(';'), text.size());
    const std::string item = trimmed(text.substr(0, end));
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0 || trimmed(item.substr(eq + 1)).empty()) return {};
    out.push_back(trimmed(item.substr(0, eq)));
    text.remove_prefix(std::min(end + 1, text.size()));
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  }
  return out;
}

bool names_geometry(const std::vector<Slot>& slots) {
  for (const auto& s : slots)
    if (s.name == "LAMBDA" || s.name == "DET_DIST" || s.name == "DET DIST" || s.name == kCentre)
      return true;
  return false;
}

}  // namespace

TableHeader read_table_header(const std::vector<std::string_view>& lines, bool map) {
  TableHeader h;
  std::vector<std::string> texts;  // the "KEY: text" names not kept
  std::vector<std::string>& found = h.said;
  for (size_t k = 0; k < lines.size(); ++k) {
    const auto parts = keyed(lines[k]);
    if (!parts.empty()) {
      for (const auto& [key, value] : parts) {
        if (key == "LABEL") h.title = value;
        else if (const auto list = listed_names(value); !list.empty())
          texts.insert(texts.end(), list.begin(), list.end());
        else if (!value.empty() && value != "none") texts.push_back(key);
      }
      continue;
    }
    const auto slots = slots_of(lines[k]);
    if (!names_geometry(slots)) continue;
    size_t v = k + 1;
    while (v < lines.size() && trimmed(lines[v]).empty()) ++v;
    const auto values = v < lines.size() ? words(lines[v]) : std::vector<std::string_view>{};
    size_t wanted = 0;
    for (const auto& s : slots) wanted += s.values;
    if (values.size() != wanted) {
      found.push_back("line " + std::to_string(k + 1) + " names " +
                      std::to_string(wanted) + " header values and the line after it holds " +
                      std::to_string(values.size()) + ": not read");
      continue;
    }
    h.found = true;
    size_t at = 0;
    for (const auto& s : slots) {
      const auto mine = std::vector<std::string_view>(values.begin() + at, values.begin() + at + s.values);
      at += s.values;
      const Key* key = key_of(s.name);
      if (s.name == kCentre && s.values == 2) {
        double x, y;
        if (parse_number(mine[0], x) == Parsed::Number && parse_number(mine[1], y) == Parsed::Number)
          h.centre_pixels = std::make_pair(x, y);
        continue;
      }
      if (!key || s.values != 1) {
        h.not_kept.push_back(s.name);
        continue;
      }
      double x;
      const std::string text(mine[0]);
      if (parse_number(text, x) != Parsed::Number || !std::isfinite(x)) {
        found.push_back(s.name + " \"" + text.substr(0, 40) + "\" is not a number: not kept");
        continue;
      }
      if (x == 0.0) continue;  // not set, as in a suite map
      std::string unit = s.unit;
      if (unit.empty() && *key->usual) {
        unit = key->usual;
        found.push_back(s.name + " states no unit: taken as " + unit +
                        ", the unit of such headers");
      }
      if (*key->unit) {
        auto c = convert_length(x, unit, key->unit);
        if (!c) {
          found.push_back(s.name + " not kept: " + c.error().message);
          continue;
        }
        x = *c;
      } else if (!unit.empty()) {
        found.push_back(s.name + " not kept: it has no unit, and the header gives \"" +
                        unit + "\"");
        continue;
      }
      x *= key->factor;
      if (const std::string why = out_of_range(x, key->entry, map); !why.empty()) {
        found.push_back(s.name + " " + text + " not kept: " + why);
        continue;
      }
      for (int e : {key->entry, key->entry2})
        if (e) h.values.push_back({e, static_cast<float>(x)});
    }
    k = v;
  }
  if (!h.found) {
    TableHeader none;
    none.said = std::move(h.said);
    return none;
  }
  h.not_kept.insert(h.not_kept.end(), texts.begin(), texts.end());
  return h;
}

void take_header(const TableHeader& h, const std::string& path, bool map, std::string& title,
                 std::vector<Descriptor>& d, std::vector<std::string>& notes) {
  for (const auto& x : h.said) notes.push_back(path + ": " + x);
  for (const auto& [entry, value] : h.values)
    if (static_cast<size_t>(entry) <= d.size()) d[entry - 1].value = value;
  title = h.title;
  for (char& ch : title)
    if (static_cast<unsigned char>(ch) < 32) ch = ' ';  // a title is one line of the file
  if (title.size() > 50) {
    notes.push_back(path + ": title cut to 50 characters");
    title.resize(50);
  }
  if (auto n = not_kept_note(path, "header values", map, h.not_kept)) notes.push_back(*n);
}

}  // namespace reducelib::formats
