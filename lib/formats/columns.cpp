// Plain column files (".txt"): '#' header lines, then "Q I dI [dQ]" per
// line. The header carries the free-form encoding (one "# term" line per
// descriptor, one "# note" line per note), so that a curve comes back
// exactly; a foreign column file is read leniently: its first block of
// lines of numbers is the data. Also what the text formats share.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "formats/metadata.h"
#include "formats/text.h"
#include "formats/units.h"
#include "reducelib/formats.hpp"

namespace reducelib {
namespace formats {

// ---- Shared by the text formats ------------------------------------------

std::optional<Error> curve_error(const Curve& c, const std::string& path) {
  if (c.q.size() != c.i.size() || c.q.size() != c.di.size())
    return file_error(path, "the curve's Q, I and dI have different lengths");
  if (c.run < 1 || c.run > 999999)
    return file_error(path, "the curve's run " + std::to_string(c.run) + " is not from 1 to 999999");
  return std::nullopt;
}

std::vector<float> qdev_of(const Curve& c) {
  // The pinhole estimate is for SANS; a reflectometer's slits are no pinholes.
  if (c.reflectometry) return {};
  std::vector<float> dq = pinhole_qdev(c);
  if (dq.size() != c.q.size() || c.q.empty()) dq.clear();
  return dq;
}

std::string data_lines(const Curve& c, const std::vector<float>& dq) {
  std::string out;
  for (size_t k = 0; k < c.q.size(); ++k) {
    out += float_text(c.q[k]) + " " + float_text(c.i[k]) + " " + float_text(c.di[k]);
    if (!dq.empty()) out += " " + float_text(dq[k]);
    out += "\n";
  }
  return out;
}

bool one_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

std::vector<std::string_view> text_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '\n' || s[k] == '\r') {
      lines.push_back(s.substr(start, k - start));
      if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n') ++k;
      start = k + 1;
    }
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

bool parse_number(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, v);
  return r.ec == std::errc() && r.ptr == end;
}

const std::vector<std::string>& names_for(bool reflectometry) {
  return reflectometry ? reflectometry_names() : sans_names();
}

void take_points(Curve& c, const RawPoints& p, bool foreign, const std::string& path,
                 std::vector<std::string>* notes) {
  c.q.clear();
  c.i.clear();
  c.di.clear();
  size_t nonfinite = 0, at_zero = 0;
  for (size_t k = 0; k < p.q.size(); ++k) {
    const double q = p.q[k], i = p.i[k], di = p.has_di ? p.di[k] : 0.0;
    // A point is kept when every value is finite as a 32-bit real too.
    const float fq = static_cast<float>(q), fi = static_cast<float>(i),
                fd = static_cast<float>(di);
    if (!std::isfinite(fq) || !std::isfinite(fi) || !std::isfinite(fd)) {
      ++nonfinite;
      continue;
    }
    if (foreign && fq == 0.0f) {
      ++at_zero;
      continue;
    }
    c.q.push_back(fq);
    c.i.push_back(fi);
    c.di.push_back(fd);
  }
  if (!notes) return;
  if (nonfinite)
    notes->push_back(path + ": " + std::to_string(nonfinite) +
                     " point(s) with a value that is not a finite number dropped");
  if (at_zero)
    notes->push_back(path + ": " + std::to_string(at_zero) + " point(s) at Q = 0 dropped");
  if (!p.has_di && !c.q.empty())
    notes->push_back(path + ": the file has no dI: written as 0");
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> bytes_of(std::string_view u) {
  std::string out;
  for (size_t k = 0; k < u.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(u[k]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && k + 1 < u.size()) {
      const unsigned char d = static_cast<unsigned char>(u[++k]);
      if ((d & 0xC0) != 0x80) return std::nullopt;
      out += static_cast<char>(((c & 0x03) << 6) | (d & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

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

// The numbers of a line when every field is one; else empty.
std::vector<double> numbers(std::string_view line) {
  std::vector<double> v;
  for (auto f : fields(line)) {
    double x;
    if (!parse_number(f, x)) return {};
    v.push_back(x);
  }
  return v;
}

constexpr size_t kMinColumns = 2, kMaxColumns = 7;

}  // namespace

std::vector<double> line_numbers(std::string_view line) { return numbers(line); }

bool is_columns(std::string_view head) {
  if (head.find('\0') != std::string_view::npos) return false;
  auto lines = text_lines(head);
  // The last line of a head may be cut short.
  if (!lines.empty() && head.back() != '\n' && head.back() != '\r') lines.pop_back();
  for (auto l : lines) {
    const size_t n = numbers(l).size();
    if (n >= kMinColumns && n <= kMaxColumns) return true;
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

Result<std::vector<Curve>> read_columns(const std::string& path, std::vector<std::string>* notes) {
  using namespace formats;
  auto bytes = slurp(path, kMostTextBytes);
  if (!bytes) return bytes.error();
  if (bytes->find('\0') != std::string::npos)
    return file_error(path, "holds NUL bytes: not a text file of columns");
  const auto lines = text_lines(*bytes);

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

  // The data: the first run of at least five lines of numbers with the same
  // count (blank lines inside it are skipped), else the longest run. Header
  // lines of numbers (counts, a format line) come before it in some files.
  struct Run { size_t first = 0, count = 0, columns = 0, line = 0; };
  std::vector<std::vector<double>> rows(lines.size());
  Run best, cur;
  bool chosen = false;
  for (size_t k = 0; k <= lines.size() && !chosen; ++k) {
    std::vector<double> v;
    bool blank = false;
    if (k < lines.size()) {
      blank = fields(lines[k]).empty();
      if (!blank && lines[k].substr(0, 1) != "#") v = numbers(lines[k]);
      if (blank) continue;
    }
    if (!v.empty() && v.size() == cur.columns) {
      rows[k] = std::move(v);
      ++cur.count;
      continue;
    }
    // The current run ends here.
    if (cur.count >= 5) {
      best = cur;
      chosen = true;
    } else if (cur.count > best.count) {
      best = cur;
    }
    cur = Run{};
    if (!v.empty()) {
      cur = Run{k, 1, v.size(), k + 1};
      rows[k] = std::move(v);
    }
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
  if (!own && is_2d_table(*bytes))
    return file_error(path, "is a 2-D table (Qx Qy I dI): import it with --to map");
  if (best.columns < kMinColumns)
    return file_error(path, "its lines of numbers have one column: no I(Q)");
  if (best.columns > kMaxColumns)
    return file_error(path, "its lines of numbers have " + std::to_string(best.columns) +
                                " columns: a table or a 2-D file, not a Q I dI curve");

  RawPoints p;
  p.has_di = best.columns >= 3;
  size_t taken = 0;
  for (size_t k = best.first; taken < best.count; ++k) {
    if (rows[k].size() != best.columns) continue;
    ++taken;
    const auto& v = rows[k];
    if (v[0] < 0.0)
      return file_error(path, "line " + std::to_string(k + 1) +
                                  ": Q is negative: the first column is not a Q");
    p.q.push_back(v[0]);
    p.i.push_back(v[1]);
    p.di.push_back(p.has_di ? v[2] : 0.0);
  }

  if (!own) {
    c.descriptors = from_places(PlaceValues{}, false, names_for(false));
    c.run = 0;  // a foreign file names no run
    if (notes && best.columns > 3)
      notes->push_back(path + ": " + std::to_string(best.columns - 3) +
                       " column(s) after dI not kept (a curve holds Q, I and dI)");
  }
  take_points(c, p, !own, path, notes);
  if (c.q.empty() && !own) return file_error(path, "holds no point with finite values");
  out.push_back(std::move(c));
  return out;
}

}  // namespace reducelib
