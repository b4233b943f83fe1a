// Editing of single values: numbers to fields and fields to numbers, with
// the bytes and the refusals of the Fortran runtime.
#pragma once
#include <cstdint>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace rl::rec::edit {

// Output. buf holds at least room(w, d) bytes (the field, then scratch). Each returns the
// length written (w when w > 0), or -1 when the descriptor cannot edit the
// value (a scale factor out of range).
int put_fixed(char* buf, float x, int w, int d, int k, bool plus);
int put_exp(char* buf, float x, int w, int d, int e, int k, char letter, bool plus);
int put_general(char* buf, float x, int w, int d, int e, int k, bool plus);
// Bytes needed in buf for a descriptor of width w and d digits.
inline size_t room(int w, int d) {
  return static_cast<size_t>(w) + 3 * static_cast<size_t>(d) + 1024;
}

// Input. Return 0, or 1 for a field that holds no valid value.
inline int get_real(std::string_view field, int d, int k, bool blank_zero, float& v);
// The general way of a field without its leading blanks (not empty).
int get_real_general(const char* p, size_t w, int d, int k, bool blank_zero, float& v);
// mant * 10^e10 through one rounding in double, when that gives the float.
bool scaled_real(uint64_t mant, long long e10, bool neg, float& v);

// Text to a 32-bit real, correctly rounded: [-]digits[.digits][e[-]digits].
bool to_float(const char* first, const char* last, float& v);

// Integers are the bulk of many files: their editing is inline.
inline constexpr char kDigits2[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline int digit_count(uint32_t u) {
  static constexpr uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000};
  if (u < 10) return 1;
  int t = (32 - __builtin_clz(u)) * 1233 >> 12;  // about log10(2) * bits
  return t - (u < kPow10[t]) + 1;
}

// Writes the nd digits of u so that the last ends just before end.
inline void put_digits(char* end, uint32_t u) {
  while (u >= 100) {
    unsigned r = u % 100;
    u /= 100;
    end -= 2;
    std::memcpy(end, kDigits2 + 2 * r, 2);
  }
  if (u >= 10) std::memcpy(end - 2, kDigits2 + 2 * u, 2);
  else end[-1] = static_cast<char>('0' + u);
}

inline int put_int(char* b, int32_t v, int w, int m, bool plus) {
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  int nd = (m == 0 && v == 0) ? 0 : digit_count(u);
  int nz = m > nd ? m - nd : 0;
  bool sg = v < 0 || plus;
  int len = sg + nz + nd;
  if (w == 0) w = len;
  if (len > w) { std::memset(b, '*', static_cast<size_t>(w)); return w; }
  if (w <= 16) std::memcpy(b, "                ", 16);  // one store; the buffer has room
  else std::memset(b, ' ', static_cast<size_t>(w));
  char* e = b + w;
  if (nd) put_digits(e, u);
  if (nz) std::memset(e - nd - nz, '0', static_cast<size_t>(nz));
  if (sg) e[-len] = v < 0 ? '-' : '+';
  return w;
}

// Fields are read without a branch on each character where the bytes allow
// it: a file's fields differ in their leading blanks and signs from value to
// value, and a mispredicted branch costs more than the field.
inline uint64_t load8(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;  // the first character in the low byte
}

// Leading blanks among the 8 characters of x (8 when all are blank).
inline unsigned lead_blanks(uint64_t x) {
  x ^= 0x2020202020202020ull;  // blanks become zero bytes
  const uint64_t nz = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
  return nz ? static_cast<unsigned>(__builtin_ctzll(nz)) >> 3 : 8;
}

// The value of 8 digit characters (the first in the low byte).
[[gnu::always_inline]] inline uint32_t eight_digits(uint64_t y) {
  uint64_t v = y & 0x0F0F0F0F0F0F0F0Full;
  v = (v * 2561) >> 8 & 0x00FF00FF00FF00FFull;
  v = (v * 6553601) >> 16 & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>((v * 42949672960001ull) >> 32);
}

// Whether the 8 characters are all digits.
inline bool all_digits(uint64_t y) {
  return ((y & 0xF0F0F0F0F0F0F0F0ull) | (((y + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
         0x3333333333333333ull;
}

// The bytes below byte n (n < 8).
inline uint64_t low_bytes(unsigned n) { return (uint64_t{1} << (8 * n)) - 1; }

// Skips the leading blanks of a field.
inline void skip_blanks(const char*& p, size_t& w) {
  if (w >= 8) {
    const unsigned b = lead_blanks(load8(p));
    p += b;
    w -= b;
  }
  while (w > 0 && *p == ' ') { ++p; --w; }
}

// An integer field of exactly 8 columns: blanks, an optional sign, then
// digits to its end (the common field of a count). False for any other
// field, which the general way reads.
inline bool get_int8(const char* p, int32_t& out) {
  const uint64_t x = load8(p);
  // Blanks, then digits: with the blanks made zeros, eight digits whose
  // columns were blanks only before the first digit.
  const uint64_t zeros = x | 0x1010101010101010ull;
  if (all_digits(zeros)) {
    constexpr uint64_t kHigh = 0x8080808080808080ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t t = x ^ 0x2020202020202020ull;
    const uint64_t blank = ~(((t & kLow7) + kLow7) | t) & kHigh;
    const uint64_t not_digit = (~x & 0x1010101010101010ull) << 3;
    if (not_digit == blank && (blank & (0 - (~blank & kHigh))) == 0) {
      out = static_cast<int32_t>(eight_digits(zeros));
      return true;
    }
  }
  // A sign after the blanks.
  const unsigned b = lead_blanks(x);
  if (b == 8) {
    out = 0;
    return true;
  }
  const char c = p[b];
  const bool neg = c == '-';
  const unsigned s = b + (neg | (c == '+'));
  if (s == 8) return false;
  // The columns before the digits as zeros, then eight digits at once.
  const uint64_t keep = ~0ull << (8 * s);
  const uint64_t y = (x & keep) | (0x3030303030303030ull & ~keep);
  if (!all_digits(y)) return false;
  const uint32_t u = eight_digits(y);
  out = static_cast<int32_t>(neg ? 0u - u : u);
  return true;
}

inline int get_int(std::string_view f, bool bz, int32_t& out) {
  const char* p = f.data();
  size_t w = f.size();
  if (w == 8 && get_int8(p, out)) return 0;
  skip_blanks(p, w);
  if (w == 0) { out = 0; return 0; }
  bool neg = false;
  if (*p == '-' || *p == '+') {
    neg = *p == '-';
    ++p;
    if (--w == 0) return 1;
  }
  uint64_t maxv = 2147483647u + (neg ? 1u : 0u);
  uint64_t value = 0;
  while (w > 0) {
    char c = *p++;
    --w;
    if (c == ' ') {
      if (!bz) {
        while (w > 0 && *p == ' ') { ++p; --w; }
        continue;
      }
      c = '0';
    }
    if (c < '0' || c > '9') return 1;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > maxv) return 1;
  }
  out = neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : static_cast<int32_t>(value);
  return 0;
}

// mant * 10^e10 (mant <= 2^24, |e10| <= 22) as a float of the given sign:
// one product in double with 10^e10 rounded to double lies within 2 units
// of the double's last place of the exact value, so its float is the float
// of the exact value unless it lies that near the midpoint of two floats.
// False then.
[[gnu::always_inline]] inline bool scaled_float(uint64_t mant, long long e10, bool neg, float& out) {
  static constexpr double kP10[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                                    1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
                                    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
                                    1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
  const double dv = static_cast<double>(mant) * kP10[e10 + 22];
  const uint64_t low = std::bit_cast<uint64_t>(dv) & 0x1FFFFFFFu;
  if (low - (0x10000000u - 4) <= 8) return false;
  const float v = static_cast<float>(dv);
  out = std::bit_cast<float>(std::bit_cast<uint32_t>(v) | static_cast<uint32_t>(neg) << 31);
  return true;
}

// The field as the runtime writes Ew.d and 1PEw.d: [sign] digit '.' digits,
// the letter, the exponent's sign and two digits, to the field's end, with
// 4 to 8 digits (or "0." and 8); the columns at their places, so that no
// loop runs. False for any other field.
[[gnu::always_inline]] inline bool fast_e(const char* p, size_t w, float& out) {
  const char* const e = p + w;
  const char c0 = *p;
  const bool neg = c0 == '-';
  const char* const q = p + (neg | (c0 == '+'));
  const std::ptrdiff_t len = e - q;
  if (len < 9 || len > 14 || q[1] != '.') return false;
  const unsigned letter = static_cast<unsigned char>(e[-4]) | 0x20u;
  const char es = e[-3];
  const unsigned x1 = static_cast<unsigned>(static_cast<unsigned char>(e[-2])) - '0';
  const unsigned x2 = static_cast<unsigned>(static_cast<unsigned char>(e[-1])) - '0';
  if ((letter != 'e' && letter != 'd') || (es != '+' && es != '-') || x1 > 9 || x2 > 9) return false;
  const bool eneg = es == '-';
  const int ex = (static_cast<int>(x1 * 10 + x2) ^ -static_cast<int>(eneg)) + eneg;
  uint64_t y;
  unsigned nf;  // digits after the point
  if (len == 14) {  // "0." and 8 digits, the form of E16.8
    if (q[0] != '0') return false;
    y = load8(q + 2);
    nf = 8;
  } else {
    // The digits without the point (the ninth column is in the field), then
    // right-aligned in 8 behind zeros.
    const unsigned n = static_cast<unsigned>(len) - 5;
    const uint64_t x = load8(q);
    y = (x & 0xFF) | ((x >> 8) & 0x00FFFFFFFFFFFF00ull) |
        static_cast<uint64_t>(static_cast<unsigned char>(q[8])) << 56;
    if (n < 8) y = (y << (8 * (8 - n))) | (0x3030303030303030ull & low_bytes(8 - n));
    nf = n - 1;
  }
  if (!all_digits(y)) return false;
  const long long e10 = ex - static_cast<int>(nf);
  return e10 >= -22 && e10 <= 22 && scaled_float(eight_digits(y), e10, neg, out);
}

// The common real field, without copying: [sign] digits [. digits]
// [exponent], no blank and no other letter. False sends it the general way,
// which also decides every refusal.
inline bool fast_real(const char* p, size_t w, int d, int k, float& out) {
  const char* const e = p + w;
  const char c0 = *p;
  const bool neg = c0 == '-';
  p += neg | (c0 == '+');
  uint64_t mant = 0;
  int sig = 0, nfrac = 0;
  bool dp = false, any = false;
  for (; p < e; ++p) {
    const unsigned c = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (c <= 9) {
      any = true;
      nfrac += dp;
      if (mant || c) {
        if (++sig > 19) return false;
        mant = mant * 10 + c;
      }
    } else if (*p == '.' && !dp) {
      dp = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  long long ex;
  if (p < e) {
    const char c = *p;
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (!letter && c != '+' && c != '-') return false;
    p += letter;
    bool eneg = false;
    if (p < e) {
      eneg = *p == '-';
      p += eneg | (*p == '+');
    }
    if (p == e || e - p > 4) return false;
    int x = 0;
    for (; p < e; ++p) {
      const unsigned c = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
      if (c > 9) return false;
      x = x * 10 + static_cast<int>(c);
    }
    ex = (x ^ -static_cast<int>(eneg)) + eneg;
  } else {
    ex = -k;
  }
  if (!dp) ex -= d;
  const long long e10 = ex - nfrac;
  if (mant <= (1u << 24) && e10 >= -22 && e10 <= 22 && scaled_float(mant, e10, neg, out)) return true;
  if (mant == 0) {
    out = neg ? -0.0f : 0.0f;
    return true;
  }
  return scaled_real(mant, e10, neg, out);
}

inline int get_real(std::string_view f, int d, int k, bool bz, float& out) {
  const char* p = f.data();
  size_t w = f.size();
  skip_blanks(p, w);
  if (w == 0) {
    out = 0.0f;
    return 0;
  }
  if (fast_e(p, w, out) || fast_real(p, w, d, k, out)) return 0;
  return get_real_general(p, w, d, k, bz, out);
}

}  // namespace rl::rec::edit
