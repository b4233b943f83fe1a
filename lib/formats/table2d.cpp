// 2-D column tables: one line "Qx Qy I [dI ...]" per detector cell, the
// cells of a row one after the other, header lines before them that may
// name the columns ("Data columns Qx - Qy - I(Qx,Qy) - err(I)").
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>

#include "formats/grid.h"
#include "formats/metadata.h"
#include "formats/table_header.h"
#include "formats/text.h"
#include "formats/units.h"
#include "reducelib/formats.hpp"

namespace reducelib {
namespace formats {

namespace {

std::string lower(std::string_view s) {
  std::string t(s);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

struct Table {
  std::vector<std::string_view> header;  // the lines before the data
  std::vector<std::vector<double>> rows;
  size_t columns = 0, first_line = 0;    // first_line from 1
};

// The longest run of lines of at least three numbers each, blank lines
// inside it skipped.
Table table_of(std::string_view text) {
  const auto lines = text_lines(text);
  Table best, cur;
  auto end_run = [&] {
    if (cur.rows.size() > best.rows.size()) best = std::move(cur);
    cur = Table{};
  };
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find_first_not_of(" \t") == std::string_view::npos) continue;
    auto v = lines[k].substr(0, 1) == "#" ? std::vector<double>{} : line_numbers(lines[k]);
    if (v.size() >= 3 && v.size() == cur.columns) {
      cur.rows.push_back(std::move(v));
      continue;
    }
    end_run();
    if (v.size() >= 3) {
      cur.columns = v.size();
      cur.first_line = k + 1;
      cur.rows.push_back(std::move(v));
    }
  }
  end_run();
  for (size_t k = 0; k + 1 < best.first_line; ++k)
    if (line_numbers(lines[k]).empty()) best.header.push_back(lines[k]);
  return best;
}

// The column names of the header line that names Qx and Qy, from Qx on:
// fields apart by blanks or commas outside parentheses, a lone "-" no name,
// a unit in brackets part of the name before it.
std::vector<std::string> names_of(const Table& t) {
  for (auto line : t.header) {
    const std::string l = lower(line);
    const size_t at = l.find("qx");
    if (at == std::string::npos || l.find("qy", at) == std::string::npos) continue;
    std::vector<std::string> names;
    std::string cur;
    int depth = 0;
    for (size_t k = at; k <= line.size(); ++k) {
      const char c = k < line.size() ? line[k] : ' ';
      depth += c == '(' || c == '[';
      depth -= (c == ')' || c == ']') && depth > 0;
      if (depth == 0 && (c == ' ' || c == '\t' || c == ',')) {
        // A unit in brackets belongs to the name before it.
        if (!cur.empty() && (cur[0] == '(' || cur[0] == '[') && !names.empty())
          names.back() += " " + cur;
        else if (!cur.empty() && cur != "-")
          names.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return names;
  }
  return {};
}

// The unit of Qx the header states in brackets ("Qx (1/nm)", "Qx[1/A]"), or "".
std::string header_q_unit(const Table& t) {
  static const std::regex kQx(R"((?:^|[\s|#,;])[Qq][Xx]\s*[(\[]\s*([^)\]]+?)\s*[)\]])");
  for (auto line : t.header) {
    const std::string l(line);
    std::smatch m;
    if (std::regex_search(l, m, kQx)) return m[1];
  }
  return "";
}

// The column of I's errors (from 0), or none.
std::optional<size_t> error_column(const std::vector<std::string>& names, size_t columns) {
  if (names.empty()) {
    if (columns >= 4) return 3;  // Qx Qy I dI
    return std::nullopt;
  }
  for (size_t k = 3; k < names.size() && k < columns; ++k) {
    const std::string n = lower(names[k]);
    for (const char* e : {"err", "di", "sigmai", "sigma(i", "sig(i", "idev", "delta", "ds"})
      if (n.rfind(e, 0) == 0) return k;
  }
  return std::nullopt;
}

}  // namespace

bool is_2d_table(std::string_view text) {
  const Table t = table_of(text);
  if (t.rows.empty()) return false;
  if (!names_of(t).empty()) return true;
  // Without names, Qx Qy I [dI]: no 1-D curve has negative Q, and few have
  // both first columns negative (a table of more columns, X Y Z ..., is
  // something else).
  if (t.columns > 4) return false;
  bool x = false, y = false;
  for (const auto& r : t.rows) {
    x = x || r[0] < 0;
    y = y || r[1] < 0;
  }
  return x && y;
}

}  // namespace formats

Result<std::vector<Map>> read_columns_map(const std::string& path,
                                          std::vector<std::string>* notes) {
  return read_columns_map(path, "", notes);
}

Result<std::vector<Map>> read_columns_map(const std::string& path, std::string_view q_unit,
                                          std::vector<std::string>* notes) {
  using namespace formats;
  auto bytes = column_text(path);
  if (!bytes) return bytes.error();
  const Table t = table_of(*bytes);
  if (!t.rows.empty() && names_of(t).empty())
    if (auto what = not_scattering(text_lines(*bytes), t.first_line - 1, t.columns))
      return file_error(path, "holds no I(Qx, Qy) map: " + *what);
  if (!is_2d_table(*bytes))
    return file_error(path, "is not a 2-D table (Qx Qy I dI): no header names Qx and Qy, and "
                            "it does not have three or four columns whose first two are both "
                            "signed");
  // The header's unit wins over the one given.
  const std::string stated = header_q_unit(t);
  const std::string unit = stated.empty() ? std::string(q_unit) : stated;
  double qf = 1.0;
  if (!unit.empty()) {
    auto f = q_unit_factor(unit);
    if (!f) return file_error(path, f.error().message);
    qf = *f;
  }
  const auto names = names_of(t);
  const size_t n = t.rows.size();
  std::vector<std::string> found;
  // The cells of a row follow each other: the row is as long as the run
  // of lines up to the first that comes back to the first line's Qx.
  // Lines that run along Qy instead are read column by column.
  auto run_of = [&](size_t c) {
    const double step = n > 1 ? std::fabs(t.rows[1][c] - t.rows[0][c]) : 0.0;
    for (size_t k = 1; k < n; ++k)
      if (std::fabs(t.rows[k][c] - t.rows[0][c]) <= step / 2) return k;
    return n;
  };
  const bool along_y =
      n > 1 && std::fabs(t.rows[1][1] - t.rows[0][1]) > std::fabs(t.rows[1][0] - t.rows[0][0]);
  const size_t fast = run_of(along_y ? 1 : 0);
  if (n % fast != 0 || n / fast > INT32_MAX || fast > INT32_MAX)
    return file_error(path, std::to_string(n) + " lines from line " + std::to_string(t.first_line) +
                                " are no whole rows of " + std::to_string(fast) +
                                " cells: not a grid of Qx, Qy");
  Map m;
  m.nx = static_cast<int32_t>(along_y ? n / fast : fast);
  m.ny = static_cast<int32_t>(along_y ? fast : n / fast);
  if (along_y) found.push_back(path + ": lines run along Qy; cells taken column by column");
  const auto ecol = error_column(names, t.columns);
  // A Qz column: the file's Qx, Qy are the components of Q in the detector
  // plane, a map's those of |Q| along the cell's direction on it.
  std::optional<size_t> qz;
  for (size_t k = 2; k < names.size() && k < t.columns; ++k)
    if (lower(names[k]).rfind("qz", 0) == 0) qz = k;
  QGrid g;
  g.nx = m.nx;
  g.ny = m.ny;
  g.qx.resize(n);
  g.qy.resize(n);
  m.data.resize(n);
  if (ecol) m.errors.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t x = k % m.nx, y = k / m.nx;
    const auto& r = t.rows[along_y ? x * m.ny + y : k];
    g.qx[k] = r[0] * qf;
    g.qy[k] = r[1] * qf;
    if (const double in_plane = std::hypot(r[0], r[1]); qz && in_plane > 0) {
      const double to_modulus = std::hypot(in_plane, r[*qz]) / in_plane;
      g.qx[k] *= to_modulus;
      g.qy[k] *= to_modulus;
    }
    m.data[k] = static_cast<float>(r[2]);
    if (ecol) m.errors[k] = static_cast<float>(r[*ecol]);
  }
  if (unit.empty())
    found.push_back(path + ": Qx, Qy taken as 1/A (the file states no unit; --q-unit states one)");
  else if (!stated.empty() && !q_unit.empty() && q_unit_factor(q_unit).ok() &&
           *q_unit_factor(q_unit) != qf)
    found.push_back(path + ": the header states Q in \"" + stated + "\"; taken so, not as the " +
                    std::string(q_unit) + " given");
  if (!ecol)
    found.push_back(path + ": no column of I's errors; the map has no errors");
  if (qz)
    found.push_back(path + ": " + names[*qz] + " (column " + std::to_string(*qz + 1) +
                    ") taken into each cell's Q: the file's Qx, Qy lie in the detector plane");
  if (const size_t kept = (ecol ? 4 : 3) + (qz ? 1 : 0); t.columns > kept)
    found.push_back(path + ": " + std::to_string(t.columns - kept) +
                    " other column(s) not kept (a map holds I and its errors)");
  m.run = 0;  // a foreign file names no run
  m.descriptors = from_places(PlaceValues{}, false, map_names());
  // The geometry, title and sample of a header above the table.
  const auto all = text_lines(*bytes);
  const TableHeader h = read_table_header(
      {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), t.first_line - 1))},
      true);
  take_header(h, path, true, m.title, m.descriptors, found);
  if (auto r = place_geometry(m, g, path, found); !r) {
    // What the header could not give may be what is missing.
    std::string why = r.error().message;
    for (const auto& x : h.said) why += "; " + x;
    return Error{path, "", why};
  }
  if (h.centre_pixels) {
    // The header's centre counts pixels from 1 at the first one's centre.
    auto d = [&](int e) { return static_cast<double>(descriptor(m.descriptors, e)); };
    const double x = 10 * d(2) / d(18) + 0.5, y = 10 * d(3) / d(19) + 0.5;
    const auto [bx, by] = *h.centre_pixels;
    char b[200];
    std::snprintf(b, sizeof b,
                  ": the header's beam centre BCENT (%.6g, %.6g pixels) is not where its Qx, Qy "
                  "put the beam (%.4f, %.4f); the one of Qx, Qy kept",
                  bx, by, x, y);
    if (!(std::fabs(x - bx) <= 0.01 && std::fabs(y - by) <= 0.01)) found.push_back(path + b);
  }
  if (notes) notes->insert(notes->end(), found.begin(), found.end());
  return std::vector<Map>{std::move(m)};
}

}  // namespace reducelib
