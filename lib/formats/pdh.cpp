// PDH files of laboratory SAXS cameras: a title line, a keywords line, a
// line of 8 integers (the first the number of points), two lines of 5
// reals, then one "q I dI" line per point, and usually an XML part
// (<fileinfo>) that states the units of the columns and names the header's
// values with their units. The XML part decides what comes in: its Q unit
// (1/nm in these files) and its parameters; without it Q is taken as 1/nm
// and said so, and the header's numbers, which state no unit, stay out.
//
// The XML part is read by a small scanner of the few forms it uses
// (elements, attributes, text, comments, the five predefined entities and
// character references); a document type, an entity declaration or any
// other entity is refused, never expanded.
#include <charconv>
#include <cmath>
#include <map>

#include "formats/metadata.h"
#include "formats/text.h"
#include "formats/units.h"
#include "reducelib/formats.hpp"
#include "text/field.h"

namespace reducelib {
namespace formats {
namespace {

constexpr size_t kHeaderLines = 5;

// The words are views into the line, so its text must outlive them. Only blanks and tabs separate
// words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    size_t j = k;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    // Blanks at the end of the line leave j equal to k, and no empty word may come of that.
    if (j > k) out.push_back(line.substr(k, j - k));
    k = j;
  }
  return out;
}

// The numbers of a line when every word is one, else empty.
std::vector<double> numbers_of(std::string_view line) {
  std::vector<double> v;
  for (auto w : words(line)) {
    double x;
    // One bad word empties the whole result, and an overflowing number counts as bad here. A
    // caller sees the same empty list for a blank line, so read_pdh skips blank lines first.
    if (parse_number(w, x) != Parsed::Number) return {};
    v.push_back(x);
  }
  return v;
}

// True when the line holds exactly n whole numbers. *first is set as soon as the first word is
// read, so it means something only when the result is true.
bool integers(std::string_view line, size_t n, long long* first) {
  const auto w = words(line);
  if (w.size() != n) return false;
  for (size_t k = 0; k < n; ++k) {
    std::string_view s = w[k];
    // from_chars takes a minus sign but no plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use: "12.5" would pass as 12 without the
    // test of the end pointer.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if (k == 0 && first) *first = v;
  }
  return true;
}

bool xml_start(std::string_view line) {
  const std::string_view t = rl::trimmed(line);
  const size_t a = line.find_first_not_of(" \t");
  return !t.empty() && a != std::string_view::npos && line[a] == '<';
}

// ---- The XML part ----------------------------------------------------------

// A <column> or <parameter>: its key and the texts of its <value key=...>.
struct Item {
  std::string key;
  std::map<std::string, std::string> values;
};

// Both lists keep the order of the file and any repeated key. find gives the first of them,
// whereas take_parameters walks through all, so there a later usable value replaces an earlier
// one.
struct Footer {
  std::vector<Item> columns, parameters;
};

// A single forward pass over text the caller keeps alive. k_ is the next unread character, and
// neither it nor roots_ is ever reset, so one Scanner serves for one scan.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  // Empty when the part is read; else why not.
  std::string scan(Footer& out) {
    // The names of the elements still open, innermost last; a closing tag must match the last one.
    std::vector<std::string> open;
    Item* item = nullptr;
    std::string value_key, text;
    bool in_value = false;
    while (k_ < s_.size()) {
      if (s_[k_] != '<') {
        const size_t e = s_.find('<', k_);
        const std::string_view raw = s_.substr(k_, e == std::string_view::npos ? s_.size() - k_ : e - k_);
        if (in_value) {
          // decode appends, so a value split by a comment is joined: "1<!-- x -->2" gives "12".
          if (!decode(raw, text)) return problem("an entity that is not one of XML's own");
        } else if (open.empty() && raw.find_first_not_of(" \t\r\n") != std::string_view::npos) {
          return problem("text outside the document");
        }
        k_ += raw.size();
        continue;
      }
      // This has to come before the "<!" test below, which would refuse comments too. The search
      // for the end starts after the four opening characters, so "<!-->" does not close itself.
      if (starts("<!--")) {
        const size_t e = s_.find("-->", k_ + 4);
        if (e == std::string_view::npos) return problem("a comment without its end");
        k_ = e + 3;
        continue;
      }
      if (starts("<?")) {
        const size_t e = s_.find("?>", k_ + 2);
        if (e == std::string_view::npos) return problem("a declaration without its end");
        k_ = e + 2;
        continue;
      }
      if (starts("<!")) return problem("a document type, entity or CDATA section: refused, never expanded");
      const size_t e = s_.find('>', k_);
      if (e == std::string_view::npos) return problem("a tag without its end");
      std::string_view tag = s_.substr(k_ + 1, e - k_ - 1);
      k_ = e + 1;
      if (!tag.empty() && tag.front() == '/') {
        const std::string name(rl::trimmed(tag.substr(1)));
        if (open.empty() || open.back() != name) return problem("</" + name + "> closes no open element");
        open.pop_back();
        if (name == "value" && in_value) {
          // A second <value> with the same key in one item replaces the first.
          if (item) item->values[value_key] = text;
          in_value = false;
        }
        if ((name == "column" || name == "parameter") && open.size() < 2) item = nullptr;
        continue;
      }
      // An element such as <value key="unit"/> has no closing tag, so it is never put on the open
      // list; its value is stored as empty text at once.
      const bool empty = !tag.empty() && tag.back() == '/';
      if (empty) tag.remove_suffix(1);
      std::string name;
      std::map<std::string, std::string> attrs;
      if (!element(tag, name, attrs)) return problem("a damaged tag <" + std::string(tag.substr(0, 40)) + ">");
      // Only an element met with nothing open counts as a document element; the first one raises
      // roots_ from 0 to 1, the next one is refused.
      if (open.empty() && roots_++ > 0) return problem("a second document element");
      if (in_value) return problem("an element inside <value>");
      if (name == "column" || name == "parameter") {
        auto& list = name == "column" ? out.columns : out.parameters;
        // A missing key attribute gives an empty key, not an error.
        list.push_back({attrs["key"], {}});
        // push_back may move the items already in the list, but item is set anew right after it,
        // so it does not keep pointing to an old place.
        item = &list.back();
      } else if (name == "value") {
        value_key = attrs["key"];
        text.clear();
        in_value = !empty;
        if (empty && item) item->values[value_key] = "";
      }
      if (!empty) open.push_back(name);
    }
    if (!open.empty()) return problem("<" + open.back() + "> is not closed");
    if (roots_ == 0) return problem("no element");
    return "";
  }

 private:
  bool starts(std::string_view p) const { return s_.substr(k_, p.size()) == p; }

  // Lines count from 1 at the start of the XML part, not of the file. Once a tag has been cut out,
  // k_ stands behind it, so the line given is the one where the tag ends.
  std::string problem(const std::string& what) const {
    size_t line = 1;
    for (size_t j = 0; j < std::min(k_, s_.size()); ++j) line += s_[j] == '\n';
    return what + " (line " + std::to_string(line) + " of the XML part)";
  }

  // The five entities of XML and character references up to 0xFF.
  static bool decode(std::string_view raw, std::string& out) {
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '&') {
        out += raw[k];
        continue;
      }
      const size_t semi = raw.find(';', k);
      // A bare '&' is refused, not kept as text.
      if (semi == std::string_view::npos) return false;
      const std::string_view ent = raw.substr(k + 1, semi - k - 1);
      static const std::pair<std::string_view, char> kOwn[] = {
          {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
      bool found = false;
      for (auto [n, c] : kOwn)
        if (ent == n) {
          out += c;
          found = true;
        }
      if (!found && ent.size() >= 2 && ent[0] == '#') {
        const bool hex = ent[1] == 'x';
        unsigned v = 0;
        auto r = std::from_chars(ent.data() + (hex ? 2 : 1), ent.data() + ent.size(), v, hex ? 16 : 10);
        // "&#xB5;" and "&#181;" both give 181, which fits the single byte handed to
        // latin1_to_utf8; 0 and anything above 255 do not pass. An empty number such as "&#x;"
        // fails in from_chars.
        if (r.ec != std::errc() || r.ptr != ent.data() + ent.size() || v == 0 || v > 0xFF) return false;
        out += latin1_to_utf8(std::string(1, static_cast<char>(v)));
        found = true;
      }
      if (!found) return false;
      // The loop steps on from the semicolon, and what was written out is not read again:
      // "&amp;lt;" becomes "&lt;", not "<".
      k = semi;
    }
    return true;
  }

  // name attr="v" attr='v' ...
  static bool element(std::string_view tag, std::string& name,
                      std::map<std::string, std::string>& attrs) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t k = 0;
    while (k < tag.size() && !blank(tag[k])) ++k;
    name = std::string(tag.substr(0, k));
    // Also refuses a tag with a blank right after '<', whose name comes out empty.
    if (name.empty() || name.find_first_of("<&\"'=") != std::string::npos) return false;
    while (true) {
      while (k < tag.size() && blank(tag[k])) ++k;
      if (k >= tag.size()) return true;
      const size_t eq = tag.find('=', k);
      if (eq == std::string_view::npos) return false;
      const std::string key(rl::trimmed(tag.substr(k, eq - k)));
      size_t q = eq + 1;
      while (q < tag.size() && blank(tag[q])) ++q;
      if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return false;
      // The value ends at the same kind of quote that opened it, so "it's" keeps its apostrophe.
      const size_t end = tag.find(tag[q], q + 1);
      if (end == std::string_view::npos || key.empty()) return false;
      std::string v;
      if (!decode(tag.substr(q + 1, end - q - 1), v)) return false;
      attrs[key] = v;
      k = end + 1;
    }
  }

  std::string_view s_;
  size_t k_ = 0;
  int roots_ = 0;
};

// The pointer leads into the list and holds only while the list is unchanged; null when no item
// has the key.
const Item* find(const std::vector<Item>& items, std::string_view key) {
  for (const auto& i : items)
    if (i.key == key) return &i;
  return nullptr;
}

// A value's text on one line: line ends and other control characters
// inside it (a value written over two lines) become blanks.
std::string value(const Item& i, const char* key) {
  auto it = i.values.find(key);
  // A missing value and an empty one look the same to the caller.
  if (it == i.values.end()) return {};
  std::string v = it->second;
  for (auto& c : v)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return std::string(rl::trimmed(v));
}

// The parameters with a descriptor: SampleDetector (5), Wavelength (6),
// Temperature (21), Concentration (8). Each other one is named in a note.
void take_parameters(const Footer& f, std::vector<Descriptor>& d, const std::string& path,
                     std::vector<std::string>* notes) {
  std::vector<std::string> not_kept;
  for (const auto& p : f.parameters) {
    const std::string unit = value(p, "unit");
    const std::string text = value(p, "value");
    int entry = 0;
    Result<double> v = Error{};
    double x = 0.0;
    const bool number = parse_number(text, x) == Parsed::Number && std::isfinite(x);
    if (p.key == "SampleDetector") {
      entry = 5;
      if (auto m = length_unit_factor(unit)) v = x * *m;
      else v = m.error();
    } else if (p.key == "Wavelength") {
      entry = 6;
      // The factor leads to metres, and 1e10 from there to angstrom: 0.154 nm is 0.154e-9 m,
      // stored as 1.54.
      if (auto m = length_unit_factor(unit)) v = x * *m * 1e10;
      else v = m.error();
    } else if (p.key == "Temperature") {
      entry = 21;
      v = to_kelvin(x, unit);
    } else if (p.key == "Concentration") {
      entry = 8;
      // Nothing is converted here; the number is stored as written, and the note tells which unit
      // was lost.
      v = x;
      if (number && x != 0.0 && notes && !unit.empty())
        notes->push_back(path + ": concentration " + text + " kept without its unit \"" + unit + "\"");
    } else {
      not_kept.push_back(p.key);
      continue;
    }
    // Tested before the unit's error, so a zero with an unknown unit passes without a note.
    if (number && x == 0.0) continue;  // not set, as in a suite curve
    // Tested before v, which was computed from x even when the text gave no usable number.
    if (!number) {
      if (notes) notes->push_back(path + ": " + p.key + " \"" + text.substr(0, 40) + "\" is not a number: not kept");
    } else if (!v) {
      if (notes) notes->push_back(path + ": " + p.key + " not kept: " + v.error().message);
    } else {
      // Entries count from 1, so entry 21 is d[20]: the caller must hand over descriptors already
      // laid out, at least 21 of them.
      d[entry - 1].value = static_cast<float>(*v);
    }
  }
  if (auto n = not_kept_note(path, "header values", false, not_kept); n && notes)
    notes->push_back(*n);
}

}  // namespace

// Judges from the beginning of a file, which may stop anywhere. A header alone is enough when
// nothing follows it or when it announces 0 points; otherwise the next line must look like a point
// of 2 or 3 numbers or like XML, unless it is the last line at hand.
bool is_pdh(std::string_view head) {
  head = without_bom(head);
  if (head.find('\0') != std::string_view::npos) return false;
  auto lines = text_lines(head);
  if (lines.size() < kHeaderLines) return false;
  long long n = -1;
  if (!integers(lines[2], 8, &n) || n < 0) return false;
  if (numbers_of(lines[3]).size() != 5 || numbers_of(lines[4]).size() != 5) return false;
  if (lines.size() == kHeaderLines || n == 0) return true;
  const size_t cols = numbers_of(lines[5]).size();
  // The line may be cut at the end of the head.
  return cols == 3 || cols == 2 || xml_start(lines[5]) || lines.size() == kHeaderLines + 1;
}

}  // namespace formats

Result<std::vector<Curve>> read_pdh(const std::string& path, std::vector<std::string>* notes) {
  using namespace formats;
  auto bytes = slurp(path, kMostTextBytes);
  if (!bytes) return bytes.error();
  const std::string_view all = without_bom(*bytes);
  if (all.find('\0') != std::string_view::npos) return file_error(path, "holds NUL bytes: not a PDH file");
  const auto lines = text_lines(all);
  long long count = -1;
  if (lines.size() < kHeaderLines || !integers(lines[2], 8, &count) ||
      numbers_of(lines[3]).size() != 5 || numbers_of(lines[4]).size() != 5)
    return file_error(path, "has no PDH header (a title, keywords, 8 integers, 2 lines of 5 numbers)");
  // Must stand before the comparisons below, where count is cast to unsigned and -1 would become a
  // huge number.
  if (count < 0) return file_error(path, "announces " + std::to_string(count) + " points");

  // The points, up to the XML part.
  RawPoints p;
  p.row_word = "line";
  // columns stays 0 until the first point, which then fixes 2 or 3 numbers for all later lines.
  size_t k = kHeaderLines, columns = 0;
  for (; k < lines.size(); ++k) {
    if (rl::is_blank(lines[k])) continue;
    if (xml_start(lines[k])) break;
    const auto v = numbers_of(lines[k]);
    if (v.size() < 2 || v.size() > 3 || (columns && v.size() != columns)) {
      // numbers_of hides why a line failed, so the words are parsed again to report an overflow as
      // such.
      for (auto w : words(lines[k])) {
        double x;
        if (parse_number(w, x) == Parsed::Overflow)
          return file_error(path, "line " + std::to_string(k + 1) + ": " + overflow_problem("a value", w));
      }
      return file_error(path, "line " + std::to_string(k + 1) + ": not a point (q I dI)" +
                                  (columns && !v.empty() ? " like the lines before it" : ""));
    }
    columns = v.size();
    // Checked before the point is added, so the message names the first line too many: with 2
    // announced, the third point line.
    if (p.q.size() == static_cast<unsigned long long>(count))
      return file_error(path, "announces " + std::to_string(count) + " points and holds more (line " +
                                  std::to_string(k + 1) + ")");
    p.q.push_back(v[0]);
    p.i.push_back(v[1]);
    p.di.push_back(v.size() == 3 ? v[2] : 0.0);
    p.row.push_back(k + 1);
  }
  if (p.q.size() != static_cast<unsigned long long>(count))
    return file_error(path, "announces " + std::to_string(count) + " points and holds " +
                                std::to_string(p.q.size()));
  // With two columns the zeros stored in di only fill the places and are not errors of I.
  p.has_di = columns != 2;

  Footer footer;
  // The loop above stops early only at a line that starts the XML.
  const bool has_footer = k < lines.size();
  if (has_footer) {
    // The lines are views into all, so the difference of the pointers is the offset where the XML
    // starts; with copied lines this would be meaningless.
    const size_t at = static_cast<size_t>(lines[k].data() - all.data());
    const std::string why = Scanner(all.substr(at)).scan(footer);
    if (!why.empty()) return file_error(path, "its XML part: " + why);
  }

  Curve c;
  c.run = 0;  // a PDH file names no run
  // Lays out the descriptors that take_parameters later writes into by number.
  c.descriptors = from_places(PlaceValues{}, false, names_for(false));
  c.title = std::string(rl::trimmed(lines[0]));
  if (c.title.size() > 50) {
    if (notes) notes->push_back(path + ": title cut to 50 characters");
    c.title.resize(50);
  }
  std::string keywords(rl::trimmed(lines[1]));
  if (!keywords.empty()) {
    if (keywords.size() > 80) {
      if (notes) notes->push_back(path + ": keywords line cut to 80 characters");
      keywords.resize(80);
    }
    c.extra_lines.push_back(keywords);
  }

  // Q and I: their units from the XML part.
  const Item* x = find(footer.columns, "X");
  const Item* y = find(footer.columns, "Y");
  // From 1/nm to 1/angstrom: a q of 1.5 in the file becomes 0.15. Used as it stands when column X
  // gives no unit.
  double qf = 0.1;
  if (x && !value(*x, "unit").empty()) {
    const std::string quantity = value(*x, "quantity");
    // A column that states no quantity is accepted as Q.
    if (!quantity.empty() && quantity != "SCATTERING_VECTOR")
      return file_error(path, "its first column is " + quantity + ", not a scattering vector (Q)");
    auto f = q_unit_factor(value(*x, "unit"));
    if (!f) return file_error(path, "column X: " + f.error().message);
    qf = *f;
  } else if (notes) {
    notes->push_back(path + (has_footer ? ": its XML part states no Q unit" : ": no XML part") +
                     ": Q taken as 1/nm, the unit of PDH files");
  }
  // Without a Y column the unit text is empty, and the note below says that none was stated.
  const IntensityUnit iu = intensity_unit(y ? value(*y, "unit") : "");
  if (notes && iu.kind != IntensityKind::Absolute) {
    const std::string quantity = y ? value(*y, "quantity") : "";
    notes->push_back(path + (iu.text.empty() ? ": no intensity unit stated"
                                             : ": I in \"" + iu.text + "\"" +
                                                   (quantity.empty() ? "" : " (" + quantity + ")")) +
                     ": the values kept as they are");
  }
  if (auto line = intensity_line(iu)) c.extra_lines.push_back(*line);
  for (size_t j = 0; j < p.q.size(); ++j) {
    p.q[j] *= qf;
    p.i[j] *= iu.factor;
    // The error takes the same factor as I, which keeps the relative error unchanged.
    p.di[j] *= iu.factor;
  }

  if (has_footer) take_parameters(footer, c.descriptors, path, notes);
  else if (notes)
    notes->push_back(path + ": the header's numbers state no units: not kept");

  if (auto bad = take_points(c, p, true, path, notes)) return file_error(path, *bad);
  // A file announcing 0 points passes the count checks above, so a curve left without points has
  // to be refused here.
  if (c.q.empty()) return file_error(path, "holds no point with finite values");
  std::vector<Curve> out;
  out.push_back(std::move(c));
  return out;
}

}  // namespace reducelib
