// Editing of single values: numbers to fields and fields to numbers, with
// the bytes and the refusals of the Fortran runtime.
#pragma once
#include <cstdint>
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
int get_real(std::string_view field, int d, int k, bool blank_zero, float& v);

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

inline int get_int(std::string_view f, bool bz, int32_t& out) {
  const char* p = f.data();
  size_t w = f.size();
  while (w > 0 && *p == ' ') { ++p; --w; }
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

}  // namespace rl::rec::edit
