// Plain column files (".txt"): '#' header lines, then "Q I dI [dQ]" per
// line. The header carries the free-form encoding (one "# term" line per
// descriptor, one "# note" line per note), so that a curve comes back
// exactly; a foreign column file is read leniently: header lines of any
// kind, then its rows of numbers, then perhaps a footer of text. A point is
// never lost in silence: a line among the rows that is not one stops the
// import, naming it.
#include <algorithm>
#include <cctype>
#include <regex>
#include <string>

#include "formats/metadata.h"
#include "formats/table_header.h"
#include "formats/text.h"
#include "formats/units.h"
#include "reducelib/formats.hpp"

namespace reducelib {
namespace formats {

// ---- Recognisers ---------------------------------------------------------

namespace {

// The fields of a data line: separated by commas or semicolons when the
// line has them, else by blanks and tabs.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  char sep = 0;
  if (line.find(',') != std::string_view::npos) sep = ',';
  else if (line.find(';') != std::string_view::npos) sep = ';';
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && blank(line[k])) ++k;
    if (k >= line.size()) break;
    size_t j = k;
    if (sep) {
      while (j < line.size() && line[j] != sep) ++j;
      size_t e = j;
      while (e > k && blank(line[e - 1])) --e;
      out.push_back(line.substr(k, e - k));
      k = j + 1;
      if (k == line.size()) out.push_back({});  // a trailing separator: an empty field
    } else {
      while (j < line.size() && !blank(line[j])) ++j;
      out.push_back(line.substr(k, j - k));
      k = j;
    }
  }
  return out;
}

// A line of a column file as the reader sees it.
struct Line {
  enum Kind { Blank, Comment, Text, Row } kind = Blank;
  std::vector<double> v;                   // a row's numbers (an overflowing one as 0)
  size_t overflow = std::string_view::npos;  // a row's first field beyond a double
  // A text line that begins with a number (a damaged row when it stands
  // among the data): its first field that is not one.
  size_t bad = std::string_view::npos;
  std::string_view field;  // the field of overflow or bad
};

Line classify(std::string_view l) {
  Line out;
  const auto f = fields(l);
  if (f.empty()) return out;
  if (l.front() == '#') {
    out.kind = Line::Comment;
    return out;
  }
  out.kind = Line::Row;
  for (size_t k = 0; k < f.size(); ++k) {
    double x = 0.0;
    const Parsed p = parse_number(f[k], x);
    if (p == Parsed::NotNumber) {
      out.kind = Line::Text;
      if (k > 0) {
        out.bad = k;
        out.field = f[k];
      }
      out.v.clear();
      return out;
    }
    if (p == Parsed::Overflow && out.overflow == std::string_view::npos) {
      out.overflow = k;
      out.field = f[k];
      x = 0.0;
    }
    out.v.push_back(x);
  }
  return out;
}

constexpr size_t kMinColumns = 2, kMaxColumns = 7;

// What the header says Q and I are in: among the three lines nearest
// before the data, the first that names Q with a unit in brackets
// ("q (1/nm)", "Q[1/A]", "| Q (1/A) | I(Q) (1/cm) |"); I's unit from the same line.
struct HeaderUnits {
  std::string q, i;
  size_t line = std::string_view::npos;
};

HeaderUnits header_units(const std::vector<std::string_view>& lines, size_t first_row) {
  static const std::regex kQ(R"((?:^|[\s|#,;])[Qq]\s*[(\[]\s*([^)\]]+?)\s*[)\]])");
  static const std::regex kI(R"((?:^|[\s|#,;])I(?:\s*\(\s*[Qq]\s*\))?\s*[(\[]\s*([^)\]]+?)\s*[)\]])");
  HeaderUnits h;
  int seen = 0;
  for (size_t k = first_row; k-- > 0 && seen < 3;) {
    if (lines[k].find_first_not_of(" \t") == std::string_view::npos) continue;
    ++seen;
    const std::string l(lines[k]);
    std::smatch m;
    if (!std::regex_search(l, m, kQ)) continue;
    h.q = m[1];
    h.line = k;
    if (std::regex_search(l, m, kI) && m[1] != "Q" && m[1] != "q") h.i = m[1];
    break;
  }
  return h;
}

std::string lowered(std::string_view s) {
  std::string t(s);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The names of a header line: fields apart by blanks, tabs, commas, bars or
// semicolons, a unit in brackets part of the name before it, a lone "-" no
// name, <X> and "X" as X.
std::vector<std::string> header_names(std::string_view line) {
  while (!line.empty() && (line.front() == '#' || line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  std::vector<std::string> names;
  std::string cur;
  auto end_field = [&] {
    while (!cur.empty() && (cur.front() == '<' || cur.front() == '"')) cur.erase(0, 1);
    while (!cur.empty() && (cur.back() == '>' || cur.back() == '"')) cur.pop_back();
    if (!cur.empty() && (cur[0] == '(' || cur[0] == '[') && !names.empty())
      names.back() += " " + cur;
    else if (!cur.empty() && cur != "-")
      names.push_back(cur);
    cur.clear();
  };
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '|' || c == ';') end_field();
    else cur += c;
  }
  end_field();
  return names;
}

// A name without its unit or argument: "r (A)" and "r[nm]" are "r", "p(r)" is "p".
std::string base_of(const std::string& name) {
  return lowered(name.substr(0, name.find_first_of(" ([")));
}

// What columns so named hold, when the first is no Q; "" otherwise.
std::string held_by(const std::vector<std::string>& n) {
  std::vector<std::string> b;
  for (const auto& x : n) b.push_back(base_of(x));
  if (b.size() >= 3 && b[0] == "x" && b[1] == "y" && b[2] == "z") return "x, y, z coordinates";
  if (b[0] == "r" || b[0] == "distance")
    return lowered(n[1]).rfind("p", 0) == 0 ? "a pair distance distribution p(r)"
                                            : "a function of the distance r in real space";
  for (const char* w : {"weight", "weights", "probability", "fraction"})
    if (b[1] == w) return "the weights of a distribution of " + n[0] + ", a model parameter";
  for (const char* a : {"theta", "2theta", "two_theta", "2-theta", "tth", "phi", "angle", "omega"})
    if (b[0] == a) return "values against the angle " + n[0] + ", not against Q";
  return "";
}

// The names a header line gives the columns from Q on ("| Q (1/A) | I(Q)
// (1/cm) | std. dev. I(Q) (1/cm) | sigmaQ |": fields apart by bars, else
// as header_names), or none.
std::vector<std::string> names_from_q(std::string_view line) {
  std::vector<std::string> names;
  if (line.find('|') == std::string_view::npos) {
    names = header_names(line);
  } else {
    for (size_t k = 0; k <= line.size();) {
      const size_t e = std::min(line.find('|', k), line.size());
      std::string_view f = line.substr(k, e - k);
      while (!f.empty() && std::isspace(static_cast<unsigned char>(f.front()))) f.remove_prefix(1);
      while (!f.empty() && std::isspace(static_cast<unsigned char>(f.back()))) f.remove_suffix(1);
      if (!f.empty()) names.emplace_back(f);
      k = e + 1;
    }
  }
  for (size_t k = 0; k < names.size(); ++k)
    if (base_of(names[k]) == "q") return {names.begin() + static_cast<std::ptrdiff_t>(k), names.end()};
  return {};
}

// The three text lines nearest before the data, nearest first, where a
// header names the columns: take(k) for each until it says it is done.
template <class Take>
void near_header_lines(const std::vector<std::string_view>& lines, size_t first_row, Take take) {
  int seen = 0;
  for (size_t k = std::min(first_row, lines.size()); k-- > 0 && seen < 3;) {
    const Line x = classify(lines[k]);
    if (x.kind == Line::Blank) continue;
    if (x.kind == Line::Row) break;
    ++seen;
    if (take(k)) return;
  }
}

// The names of the columns as the text line nearest before the data that
// names as many from Q on gives them, or none.
std::vector<std::string> column_names(const std::vector<std::string_view>& lines, size_t first_row,
                                      size_t columns) {
  std::vector<std::string> found;
  near_header_lines(lines, first_row, [&](size_t k) {
    if (auto names = names_from_q(lines[k]); names.size() == columns) found = std::move(names);
    return !found.empty();
  });
  return found;
}

bool names_resolution(const std::string& name) {
  const std::string b = base_of(name);
  for (const char* r : {"sigmaq", "sigma_q", "sigq", "dq", "qdev", "deltaq", "delta_q"})
    if (b == r) return true;
  return false;
}

}  // namespace

std::optional<std::string> not_scattering(const std::vector<std::string_view>& lines,
                                          size_t first_row, size_t columns) {
  for (size_t k = 0; k < first_row && k < lines.size(); ++k) {
    const std::string l = lowered(lines[k]);
    if (l.rfind("# meshtype:", 0) == 0)
      return "it seems to hold a vector field on a mesh (line " + std::to_string(k + 1) + ": \"" +
             std::string(lines[k]).substr(0, 40) + "\")";
  }
  // The line naming the columns: among the three text lines nearest before
  // the data, one with a name for each column.
  std::optional<std::string> held;
  near_header_lines(lines, first_row, [&](size_t k) {
    const auto names = header_names(lines[k]);
    if (names.size() != columns || columns < 2) return false;
    const std::string what = held_by(names);
    if (what.empty()) return true;
    std::string listed;
    for (const auto& n : names) listed += (listed.empty() ? "" : " ") + n;
    held = "it seems to hold " + what + " (line " + std::to_string(k + 1) + " names its columns " +
           listed + ")";
    return true;
  });
  return held;
}

std::vector<double> line_numbers(std::string_view line) {
  Line l = classify(line);
  if (l.kind != Line::Row || l.overflow != std::string_view::npos) return {};
  return std::move(l.v);
}

bool is_columns(std::string_view head) {
  head = without_bom(head);
  if (head.find('\0') != std::string_view::npos) return false;
  auto lines = text_lines(head);
  // The last line of a head may be cut short.
  if (!lines.empty() && head.back() != '\n' && head.back() != '\r') lines.pop_back();
  for (auto l : lines) {
    const Line x = classify(l);
    if (x.kind == Line::Row && x.v.size() >= kMinColumns && x.v.size() <= kMaxColumns) return true;
  }
  return false;
}

// ---- Writer ----------------------------------------------------------------

namespace {

constexpr std::string_view kTermPrefix = "# term ";
constexpr std::string_view kNoteLinePrefix = "# note ";

}  // namespace

}  // namespace formats

Result<void> write_columns(const Curve& c, const std::string& path) {
  using namespace formats;
  if (auto e = curve_error(c, path)) return *e;
  const FreeForm ff = encode(c, true);
  std::string out;
  out += "# reduced curve " + curve_name(c.run, c.ext, c.reflectometry) + "\n";
  for (const auto& t : ff.terms) {
    if (!one_line(t.name)) return file_error(path, "a descriptor name holds a line end");
    out += std::string(kTermPrefix) + t.value + " " + t.unit + " " + t.name + "\n";
  }
  for (const auto& n : ff.notes) {
    if (!one_line(n)) return file_error(path, "a text of the curve holds a line end");
    out += std::string(kNoteLinePrefix) + n + "\n";
  }
  const std::vector<float> dq = qdev_of(c);
  const std::string u =
      c.reflectometry ? "dimensionless" : stated_intensity_unit(c.extra_lines);
  out += "# Q(1/A) I(" + u + ") dI(" + u + ")" + (dq.empty() ? "" : " dQ(1/A)") + "\n";
  return publish(path, out + data_lines(c, dq));
}

// ---- Reader ----------------------------------------------------------------

namespace formats {
namespace {

std::string line_no(size_t k) { return "line " + std::to_string(k + 1); }

std::string column_name(size_t k) {
  return k == 0 ? "Q" : k == 1 ? "I" : k == 2 ? "dI" : "column " + std::to_string(k + 1);
}

std::string shown(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  s = a == std::string_view::npos ? std::string_view{} : s.substr(a);
  std::string out(1, '"');
  out.append(s.substr(0, 40));
  return out.append(s.size() > 40 ? "...\"" : "\"");
}

}  // namespace
}  // namespace formats

Result<std::vector<Curve>> read_columns(const std::string& path, std::vector<std::string>* notes) {
  return read_columns(path, {}, notes);
}

Result<std::vector<Curve>> read_columns(const std::string& path, std::string_view q_unit,
                                        std::vector<std::string>* notes) {
  using namespace formats;
  auto bytes = column_text(path);
  if (!bytes) return bytes.error();
  const auto lines = text_lines(without_bom(*bytes));

  // Our own header: "# term" and "# note" lines.
  FreeForm ff;
  for (auto l : lines) {
    if (l.substr(0, kTermPrefix.size()) == kTermPrefix) {
      auto rest = l.substr(kTermPrefix.size());
      const size_t a = rest.find(' ');
      const size_t b = a == std::string_view::npos ? a : rest.find(' ', a + 1);
      if (b == std::string_view::npos) return file_error(path, "damaged line \"" + std::string(l) + "\"");
      ff.terms.push_back({std::string(rest.substr(b + 1)), std::string(rest.substr(a + 1, b - a - 1)),
                          std::string(rest.substr(0, a))});
    } else if (l.substr(0, kNoteLinePrefix.size()) == kNoteLinePrefix) {
      ff.notes.emplace_back(l.substr(kNoteLinePrefix.size()));
    }
  }

  // The count of columns of the data: that of the first run of at least
  // five rows of numbers with the same count (blank lines inside it are
  // skipped), else of the longest run. Header lines of numbers (counts, a
  // format line) have other counts.
  std::vector<Line> rows(lines.size());
  struct Run { size_t count = 0, columns = 0, first = 0; };
  Run best, cur;
  for (size_t k = 0; k <= lines.size(); ++k) {
    Line* x = nullptr;
    if (k < lines.size()) {
      rows[k] = classify(lines[k]);
      if (rows[k].kind == Line::Blank) continue;
      if (rows[k].kind == Line::Row) x = &rows[k];
    }
    if (x && x->v.size() == cur.columns) {
      ++cur.count;
      continue;
    }
    // The current run ends here.
    if (cur.count > best.count && best.count < 5) best = cur;
    cur = x ? Run{1, x->v.size(), k} : Run{};
  }
  Curve c;
  std::string problem;
  const bool own = decode(ff, c, &problem);
  if (!problem.empty()) return file_error(path, problem);
  std::vector<Curve> out;
  if (best.count == 0 && own) {  // a curve of no points, as written
    out.push_back(std::move(c));
    return out;
  }
  if (best.count == 0) return file_error(path, "holds no lines of numbers (Q I dI)");
  if (!own)
    if (auto what = not_scattering(lines, best.first, best.columns))
      return file_error(path, "holds no I(Q) curve: " + *what);
  if (!own && is_2d_table(*bytes))
    return file_error(path, "is a 2-D table (Qx Qy I dI): import it with --to map");
  if (best.columns < kMinColumns)
    return file_error(path, "its lines of numbers have one column: no I(Q)");
  if (best.columns > kMaxColumns)
    return file_error(path, "its lines of numbers have " + std::to_string(best.columns) +
                                " columns: a table or a 2-D file, not a Q I dI curve");

  // Before that run, a lone row of as many numbers is a header line (a
  // count line of some writers), said in a note; rows of them cut off by
  // another line are data, and the line between stops the import.
  const size_t columns = best.columns;
  std::vector<std::string> header_notes;
  for (size_t k = 0, run = 0, last = 0; k < best.first; ++k) {
    if (rows[k].kind == Line::Blank) continue;
    if (rows[k].kind == Line::Row && rows[k].v.size() == columns) {
      ++run;
      last = k;
      continue;
    }
    if (run > 1)
      return file_error(path, line_no(k) + ": " + shown(lines[k]) + " stands inside the data (" +
                                  std::to_string(run) + " rows of numbers before it, more after it)");
    if (run == 1)
      header_notes.push_back(path + ": " + line_no(last) + ", a row of numbers before the data (" +
                             line_no(best.first) + " on), is taken as a header line, not a point");
    run = 0;
  }

  // From the run on, the data go on to the last line of numbers: a line
  // among them that is not such a row stops the import, so that no point is
  // lost. After the last row only text lines and comments (a footer) may
  // follow.
  RawPoints p;
  p.has_di = columns >= 3;
  p.row_word = "line";
  size_t gap = std::string_view::npos;  // the first line since then that is no row of them
  for (size_t k = best.first; k < rows.size(); ++k) {
    const Line& x = rows[k];
    if (x.kind == Line::Blank) continue;
    const bool row = x.kind == Line::Row || x.bad != std::string_view::npos;
    if (row && gap != std::string_view::npos)
      return file_error(path, line_no(gap) + ": " + shown(lines[gap]) +
                                  " stands inside the data (" + line_no(k) +
                                  " is a row of numbers again): not read past it");
    if (x.kind == Line::Row && x.v.size() == columns) {
      if (x.overflow != std::string_view::npos)
        return file_error(path, line_no(k) + ": " + overflow_problem(column_name(x.overflow), x.field));
      p.q.push_back(x.v[0]);
      p.i.push_back(x.v[1]);
      p.di.push_back(p.has_di ? x.v[2] : 0.0);
      p.row.push_back(k + 1);
    } else if (x.kind == Line::Row) {
      return file_error(path, line_no(k) + ": " + std::to_string(x.v.size()) +
                                  " number(s) in a row of the data, which has " +
                                  std::to_string(columns) + " columns");
    } else if (row) {
      return file_error(path, line_no(k) + ": " + column_name(x.bad) + " " + shown(x.field) +
                                  " is not a number");
    } else if (gap == std::string_view::npos) {
      gap = k;
    }
  }

  if (!own) {
    c.descriptors = from_places(PlaceValues{}, false, names_for(false));
    c.run = 0;  // a foreign file names no run
    // The header of some reductions above the columns gives the
    // measurement's values and its title; comment lines are no part of it.
    std::vector<std::string> said;
    std::vector<std::string_view> head(lines.begin(), lines.begin() + best.first);
    for (auto& l : head)
      if (l.substr(0, 1) == "#") l = {};
    take_header(read_table_header(head, false), path, false, c.title, c.descriptors, said);
    // The columns after dI; a 4th that the header names as a Q resolution
    // is said to be one.
    const auto names = column_names(lines, best.first, columns);
    const bool resolution = columns > 3 && !names.empty() && names_resolution(names[3]);
    if (resolution) {
      said.push_back(resolution_note(path, names[3]));
      if (columns > 4) {
        std::string n = path + ": " + std::to_string(columns - 4) + " column(s) after " + names[3] +
                        " not kept (a curve holds Q, I and dI): ";
        for (size_t k = 4; k < columns; ++k) n += (k > 4 ? ", " : "") + names[k];
        said.push_back(n);
      }
    } else if (columns > 3) {
      said.push_back(path + ": " + std::to_string(columns - 3) + " column(s) after dI not kept" +
                     (columns == 4 ? " (a Q resolution dQ, if that is what it is)" : "") +
                     " (a curve holds Q, I and dI)");
    }
    if (notes) notes->insert(notes->end(), said.begin(), said.end());
    // Units: the header's, else the caller's, else Q in 1/A, said.
    const HeaderUnits h = header_units(lines, best.first);
    std::string qu = h.q;
    if (qu.empty() && !q_unit.empty()) qu = std::string(q_unit);
    double qf = 1.0;
    if (!qu.empty()) {
      auto f = q_unit_factor(qu);
      if (!f)
        return file_error(path, (h.q.empty() ? std::string("--q-unit: ") : line_no(h.line) + ": ") +
                                    f.error().message);
      qf = *f;
      if (!h.q.empty() && !q_unit.empty() && q_unit_factor(q_unit).ok() &&
          *q_unit_factor(q_unit) != qf && notes)
        notes->push_back(path + ": " + line_no(h.line) + " states Q in \"" + h.q +
                         "\"; taken so, not as the " + std::string(q_unit) + " given");
    } else if (notes) {
      notes->push_back(path + ": no unit of Q stated; taken as 1/A (--q-unit states it)");
    }
    const IntensityUnit iu = intensity_unit(h.i);
    if (iu.kind != IntensityKind::Absolute && !h.i.empty() && notes)
      notes->push_back(path + ": I in \"" + iu.text + "\", kept as it is");
    for (double& q : p.q) q *= qf;
    for (double& i : p.i) i *= iu.factor;
    for (double& d : p.di) d *= iu.factor;
    if (auto line = intensity_line(iu)) c.extra_lines.push_back(*line);
  }
  if (auto bad = take_points(c, p, !own, path, notes)) return file_error(path, *bad);
  if (notes) notes->insert(notes->end(), header_notes.begin(), header_notes.end());
  if (c.q.empty() && !own) return file_error(path, "holds no point with finite values");
  out.push_back(std::move(c));
  return out;
}

}  // namespace reducelib
