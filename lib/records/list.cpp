// List-directed input: values separated by blanks and/or one comma, the end
// of a record counting as a blank; ",," is a null value, '/' ends the
// statement, r*c repeats c and r* repeats a null value.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "records/edit.h"
#include "records/program.h"

namespace rl::rec {
namespace {

constexpr int kEor = -2;  // the end of a record, seen as one character

struct Stream {
  Source& src;
  std::string_view rec;
  size_t pos = 0;
  bool at_eor = false;  // the end of rec was handed out as kEor

  // The next character, kEor at a record end, or a status below kEor - 1
  // when no record follows (status = -(c + 100)).
  int peek(int& status) {
    for (;;) {
      if (pos < rec.size()) return static_cast<unsigned char>(rec[pos]);
      if (!at_eor) return kEor;
      int s = src.next(rec);
      if (s != kOk) {
        rec = {};
        pos = 0;
        status = s == kEnd ? kEnd : kError;
        return -100;
      }
      pos = 0;
      at_eor = false;
    }
  }
  void take() {
    if (pos < rec.size()) ++pos;
    else at_eor = true;
  }
};

bool blank(int c) { return c == ' ' || c == '\t' || c == kEor; }
bool ends_value(int c) { return blank(c) || c == ',' || c == '/' || c < kEor; }

// [sign] digits, nothing else.
bool parse_int(std::string_view t, int32_t& v) {
  if (t.empty()) return false;
  return edit::get_int(t, false, v) == 0 && t.find(' ') == std::string_view::npos &&
         t.back() != '+' && t.back() != '-';
}

// A real as list-directed input writes it: [sign] digits [. digits]
// [exponent], the exponent a letter E, D or Q with an optional sign, or a
// sign alone, then digits; or Inf, Infinity, NaN.
bool parse_real(std::string_view t, float& v) {
  size_t i = 0, n = t.size();
  char buf[128];
  std::string big;
  char* o = buf;
  if (n + 8 > sizeof buf) { big.resize(n + 8); o = big.data(); }
  char* b = o;
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) { neg = t[i] == '-'; ++i; }
  std::string_view rest = t.substr(i);
  auto word = [&](const char* w) {
    size_t l = std::strlen(w);
    if (rest.size() != l) return false;
    for (size_t k = 0; k < l; ++k)
      if ((rest[k] | 0x20) != w[k]) return false;
    return true;
  };
  if (word("inf") || word("infinity")) { v = neg ? -HUGE_VALF : HUGE_VALF; return true; }
  if (rest.size() >= 3 && (rest[0] | 0x20) == 'n' && (rest[1] | 0x20) == 'a' && (rest[2] | 0x20) == 'n') {
    std::string_view p = rest.substr(3);
    bool okp = p.empty();
    if (!okp && p.front() == '(' && p.back() == ')') {
      okp = true;
      for (char c : p.substr(1, p.size() - 2))
        if (!std::isalnum(static_cast<unsigned char>(c))) okp = false;
    }
    if (!okp) return false;
    v = neg ? -__builtin_nanf("") : __builtin_nanf("");
    return true;
  }
  if (neg) *o++ = '-';
  int digits = 0;
  bool dp = false;
  for (; i < n; ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') { *o++ = c; ++digits; }
    else if (c == '.' && !dp) { dp = true; *o++ = '.'; }
    else break;
  }
  if (digits == 0) return false;
  if (i < n) {
    char c = t[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    *o++ = 'e';
    if (i < n && (t[i] == '+' || t[i] == '-')) *o++ = t[i++];
    int ed = 0;
    for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) { *o++ = t[i]; ++ed; }
    if (ed == 0 || i < n) return false;
  }
  return edit::to_float(b, o, v);
}

}  // namespace

int read_list(std::span<const In> items, Source& src) {
  Stream s{src, {}};
  int status = kOk;
  {
    std::string_view r;
    int st = src.next(r);
    if (st != kOk) return st == kEnd ? kEnd : kError;
    s.rec = r;
  }
  size_t ii = 0;
  int32_t el = 0;
  auto more = [&] {
    while (ii < items.size() && el >= items[ii].count) { ++ii; el = 0; }
    return ii < items.size();
  };
  std::string value;       // the current value (a copy when it repeats)
  bool is_null = false;
  bool quoted_value = false;  // a character constant: no value for a number
  int32_t repeat = 0;       // copies of value still to hand out
  bool after_value = false;
  std::string quoted;

  auto skip_blanks = [&]() -> int {
    for (;;) {
      int c = s.peek(status);
      if (c < kEor) return c;
      if (!blank(c)) return c;
      s.take();
    }
  };

  while (more()) {
    if (repeat == 0) {
      int c;
      if (after_value) {
        c = skip_blanks();
        if (c < kEor) return status;
        if (c == '/') return kOk;
        if (c == ',') s.take();
        after_value = false;
      }
      c = skip_blanks();
      if (c < kEor) return status;
      if (c == '/') return kOk;
      if (c == ',') {
        s.take();
        ++el;  // a null value: the item keeps what it had
        continue;
      }
      // One value: an optional r*, then a quoted text or an undelimited token.
      value.clear();
      is_null = false;
      quoted_value = false;
      repeat = 1;
      auto token = [&]() -> int {
        for (;;) {
          int ch = s.peek(status);
          if (ends_value(ch)) return ch;
          value.push_back(static_cast<char>(ch));
          s.take();
          if (ch == '*' && repeat == 1) return '*';
        }
      };
      auto quoted_text = [&](char q) -> bool {
        quoted_value = true;
        s.take();
        for (;;) {
          int ch = s.peek(status);
          if (ch < kEor) return false;
          s.take();
          if (ch == kEor) continue;  // a text may go on in the next record
          if (ch == q) {
            int c2 = s.peek(status);
            if (c2 == q) { value.push_back(q); s.take(); continue; }
            return true;
          }
          value.push_back(static_cast<char>(ch));
        }
      };
      int ch = s.peek(status);
      if (ch == '\'' || ch == '"') {
        if (!quoted_text(static_cast<char>(ch))) return status == kOk ? kError : status;
      } else {
        int end = token();
        if (end == '*') {
          std::string_view r(value.data(), value.size() - 1);
          bool digits = !r.empty() && r.find_first_not_of("0123456789") == std::string_view::npos;
          int32_t rv = 0;
          if (digits && (edit::get_int(r, false, rv) || rv <= 0)) return kError;  // r* needs r > 0
          if (!digits) {
            // not a repeat count: the '*' belongs to the value, which is refused below
            int e2 = token();
            (void)e2;
          } else {
            repeat = rv;
            value.clear();
            int c2 = s.peek(status);
            if (ends_value(c2)) {
              is_null = true;
            } else if (c2 == '\'' || c2 == '"') {
              if (!quoted_text(static_cast<char>(c2))) return status == kOk ? kError : status;
            } else {
              token();
            }
          }
        }
      }
      after_value = true;
    }
    // Hand one copy of the value to the current item.
    --repeat;
    const In& it = items[ii];
    int32_t e = el++;
    if (is_null) continue;
    if (quoted_value && it.kind != Kind::Text) return kError;
    switch (it.kind) {
      case Kind::Int: {
        int32_t v;
        if (!parse_int(value, v)) return kError;
        static_cast<int32_t*>(it.p)[e] = v;
        break;
      }
      case Kind::Real: {
        float v;
        if (!parse_real(value, v)) return kError;
        static_cast<float*>(it.p)[e] = v;
        break;
      }
      case Kind::Text: {
        size_t len = static_cast<size_t>(it.len);
        char* t = static_cast<char*>(it.p) + static_cast<size_t>(e) * len;
        size_t m = std::min(len, value.size());
        if (m) std::memcpy(t, value.data(), m);
        if (len > m) std::memset(t + m, ' ', len - m);
        break;
      }
    }
  }
  return kOk;
}

}  // namespace rl::rec
