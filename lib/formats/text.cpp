// What the text formats (canSAS XML, ORSO, plain columns) share: the lines
// and numbers of a text, and the one rule by which the points of any
// imported file become a curve's.
#include "formats/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "formats/metadata.h"
#include "reducelib/formats.hpp"

namespace reducelib::formats {

std::optional<Error> curve_error(const Curve& c, const std::string& path) {
  // take_points fills all three vectors together, with dI as 0 where a file has none, so its
  // curves pass. data_lines indexes i and di by the positions of q and relies on this check having
  // been made.
  if (c.q.size() != c.i.size() || c.q.size() != c.di.size())
    return file_error(path, "the curve's Q, I and dI have different lengths");
  if (c.run < 1 || c.run > 999999)
    return file_error(path, "the curve's run " + std::to_string(c.run) + " is not from 1 to 999999");
  return std::nullopt;
}

// The result is either empty or exactly one value per point, which lets data_lines decide on
// dq.empty() alone and then index dq[k] freely.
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

// The lines are views into s, so the text behind s must outlive them. Blank lines inside the text
// are kept, so indices still match line numbers: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> text_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '\n' || s[k] == '\r') {
      lines.push_back(s.substr(start, k - start));
      // Skips the LF of a CR LF pair, which would otherwise end a second, empty line.
      if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n') ++k;
      start = k + 1;
    }
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

std::string_view without_bom(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// A number text that from_chars found out of the range of a double: true
// when its order of magnitude is above it (an overflow), false when below
// (an underflow, which reads as 0).
bool too_large(std::string_view s) {
  // Only the sign of the order matters, since from_chars has already found the value far outside
  // the range. "1e400" gives 1 + 400 = 401, an overflow; "0.001e-400" gives -2 - 400 = -402, an
  // underflow.
  size_t k = 0;
  if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
  long long order = 0;  // decimal exponent of the first significant digit, + 1
  bool point = false, significant = false;
  for (; k < s.size() && (digit(s[k]) || s[k] == '.'); ++k) {
    if (s[k] == '.') {
      point = true;
    } else if (!significant && s[k] == '0') {
      if (point) --order;
    } else {
      significant = true;
      if (!point) ++order;
    }
  }
  long long exponent = 0;
  bool negative = false;
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    ++k;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) negative = s[k++] == '-';
    // Once the exponent reaches 1000000000 further digits are read but not added, so a very long
    // exponent cannot overflow the long long.
    for (; k < s.size() && digit(s[k]); ++k)
      if (exponent < 1000000000) exponent = exponent * 10 + (s[k] - '0');
  }
  return order + (negative ? -exponent : exponent) > 0;
}

// "1.#INF", "-1.#IND00", "1.#QNAN": a non-finite value as some writers spell it.
bool odd_nonfinite(std::string_view s, double& v) {
  const bool minus = !s.empty() && s.front() == '-';
  if (minus) s.remove_prefix(1);
  if (s.substr(0, 3) != "1.#") return false;
  s.remove_prefix(3);
  double value;
  if (s.substr(0, 3) == "INF") value = std::numeric_limits<double>::infinity(), s.remove_prefix(3);
  else if (s.substr(0, 3) == "IND") value = std::numeric_limits<double>::quiet_NaN(), s.remove_prefix(3);
  else if (s.substr(0, 4) == "QNAN" || s.substr(0, 4) == "SNAN")
    value = std::numeric_limits<double>::quiet_NaN(), s.remove_prefix(4);
  else return false;
  // Digits may follow the name, as in "-1.#IND00"; anything else makes the text no number. v is
  // written only after this check.
  for (char c : s)
    if (!digit(c)) return false;
  v = minus ? -value : value;
  return true;
}

}  // namespace

Parsed parse_number(std::string_view s, double& v) {
  // from_chars takes a leading '-' but no '+', so one '+' is removed here and a second is refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return Parsed::NotNumber;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, v);
  // from_chars stops at the '#' of "1.#INF" having already stored 1 in v, which odd_nonfinite then
  // overwrites. For a text such as "12abc" v is left at 12, so callers must test the result before
  // they use v.
  if (r.ptr != end) return odd_nonfinite(s, v) ? Parsed::Number : Parsed::NotNumber;
  if (r.ec == std::errc::result_out_of_range) {
    if (too_large(s)) return Parsed::Overflow;
    // from_chars leaves v untouched when out of range, so the zero is stored here, with the sign
    // of the text.
    v = s.front() == '-' ? -0.0 : 0.0;
    return Parsed::Number;
  }
  return r.ec == std::errc() ? Parsed::Number : Parsed::NotNumber;
}

const std::vector<std::string>& names_for(bool reflectometry) {
  return reflectometry ? reflectometry_names() : sans_names();
}

std::string overflow_problem(std::string_view what, std::string_view value) {
  return std::string(what) + " " + std::string(value) + " overflows a 32-bit real";
}

std::string RawPoints::where(size_t k) const {
  return row_word + " " + std::to_string(row.empty() ? k + 1 : row[k]);
}

// A refusal returns at once: c then holds only the points before the bad one, and no note has been
// added.
std::optional<std::string> take_points(Curve& c, const RawPoints& p, bool foreign,
                                       const std::string& where, std::vector<std::string>* notes) {
  c.q.clear();
  c.i.clear();
  c.di.clear();
  size_t nonfinite = 0, at_zero = 0;
  for (size_t k = 0; k < p.q.size(); ++k) {
    const double v[3] = {p.q[k], p.i[k], p.has_di ? p.di[k] : 0.0};
    float f[3];
    bool finite = true;
    for (int j = 0; j < 3; ++j) {
      f[j] = static_cast<float>(v[j]);
      // Compares before and after narrowing: 1e39 is finite as a double but infinite as a float,
      // hence refused. A value already infinite or NaN in the file passes here and its point is
      // dropped below.
      if (std::isfinite(v[j]) && !std::isfinite(f[j])) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v[j]);
        return p.where(k) + ": " + overflow_problem(j == 0 ? "Q" : j == 1 ? "I" : "dI", text);
      }
      finite = finite && std::isfinite(f[j]);
    }
    if (foreign && std::isfinite(f[0]) && f[0] < 0.0f) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", v[0]);
      return p.where(k) + ": Q is negative (" + text + ")";
    }
    if (!finite) {
      ++nonfinite;
      continue;
    }
    // The narrowed value is tested, so a Q of 1e-50, or of -1e-50, becomes zero as a float and is
    // dropped here.
    if (foreign && f[0] == 0.0f) {
      ++at_zero;
      continue;
    }
    c.q.push_back(f[0]);
    c.i.push_back(f[1]);
    c.di.push_back(f[2]);
  }
  if (!notes) return std::nullopt;
  if (nonfinite)
    notes->push_back(where + ": " + std::to_string(nonfinite) +
                     " point(s) with a value that is not a finite number dropped");
  if (at_zero)
    notes->push_back(where + ": " + std::to_string(at_zero) + " point(s) at Q = 0 dropped");
  if (!p.has_di && !c.q.empty())
    notes->push_back(where + ": the file has no dI: written as 0");
  return std::nullopt;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes hold any code from 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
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
      // The lead bytes 0xC2 and 0xC3 cover exactly 0x80 to 0xFF, and the byte after them must be a
      // continuation byte. 0xC3 0xA9 gives 0xC0 | 0x29 = 0xE9, undoing latin1_to_utf8. A lead byte
      // that ends the text falls to the refusal below.
      const unsigned char d = static_cast<unsigned char>(u[++k]);
      if ((d & 0xC0) != 0x80) return std::nullopt;
      out += static_cast<char>(((c & 0x03) << 6) | (d & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

Result<std::string> column_text(const std::string& path) {
  auto bytes = slurp(path, kMostTextBytes);
  if (!bytes) return bytes.error();
  if (bytes->find('\0') != std::string::npos)
    return file_error(path, "holds NUL bytes: not a text file of columns");
  return bytes;
}

}  // namespace reducelib::formats
