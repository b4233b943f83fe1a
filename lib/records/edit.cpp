// Value editing. Output digits come from std::to_chars with a precision,
// which rounds the exact binary value to nearest, ties to even, as the
// Fortran runtime does; input builds a clean decimal text and converts it
// once, correctly rounded to single precision.
#include <algorithm>
#include "records/edit.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

namespace rl::rec::edit {
namespace {



int stars(char* b, int w) {
  std::memset(b, '*', static_cast<size_t>(w));
  return w;
}

// Right-aligns n bytes of s in w columns (w = 0: no padding).
int right(char* b, int w, const char* s, int n) {
  if (w == 0) {
    std::memcpy(b, s, static_cast<size_t>(n));
    return n;
  }
  if (n > w) return stars(b, w);
  std::memset(b, ' ', static_cast<size_t>(w - n));
  std::memcpy(b + (w - n), s, static_cast<size_t>(n));
  return w;
}

int special(char* b, float x, int w, bool plus) {
  if (std::isnan(x)) {
    if (w > 0 && w < 3) return stars(b, w);
    return right(b, w, "NaN", 3);
  }
  char t[10];
  int n = 0;
  bool sg = std::signbit(x) || plus;
  if (sg) t[n++] = std::signbit(x) ? '-' : '+';
  if (w >= 8 + sg) {
    std::memcpy(t + n, "Infinity", 8);
    n += 8;
  } else if (w == 0 || w >= 3 + sg) {
    std::memcpy(t + n, "Inf", 3);
    n += 3;
  } else {
    return stars(b, w);
  }
  return right(b, w, t, n);
}

// Exact powers of ten in double precision.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint32_t kPow10u[] = {1,      10,      100,      1000,      10000,
                                100000, 1000000, 10000000, 100000000, 1000000000};

// round(t) for a t that one correctly rounded operation on an exact power of
// ten gave: its error is below half a unit in the last place, far below the
// margin, so every rounding but a tie or near-tie is decided here. False
// for those, which the exact way decides.
inline bool round_scaled(double t, uint32_t& n) {
  const uint32_t q = static_cast<uint32_t>(t);
  const double frac = t - q;  // exact
  if (frac > 0.5 - 1e-6 && frac < 0.5 + 1e-6) return false;
  n = q + (frac > 0.5);
  return true;
}

// The p significant digits (p <= 9) of v (finite, above 0) rounded to
// nearest, as n with 10^(p-1) <= n < 10^p, and the decimal exponent x of the
// first digit. False when the fast way cannot decide (near a tie, or v too
// far from 1 for an exact power of ten to scale it).
bool round_significant(double v, int p, uint32_t& n, int& x) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  x = (e2 * 78913) >> 18;  // floor(e2 log10 2): the exponent, or one below it
  for (int tries = 0; tries < 2; ++tries) {
    const int s = x - p + 1;
    if (s < -22 || s > 22) return false;
    const double t = s <= 0 ? v * kPow10[-s] : v / kPow10[s];
    if (t >= kPow10[p]) {
      ++x;
      continue;
    }
    if (!round_scaled(t, n)) return false;
    if (n == kPow10u[p]) {  // rounded up to the next decade
      n = kPow10u[p - 1];
      ++x;
    }
    return true;
  }
  return false;
}

// The digits of round(v * 10^prec) as to_chars gives them in fixed form
// without the point: at least prec + 1 digits, zeros in front. 0 when the
// fast way cannot decide.
int fixed_digits_fast(double v, int prec, char* out) {
  if (prec > 22) return 0;
  const double t = v * kPow10[prec];
  if (!(t < 2147483648.0)) return 0;
  uint32_t n;
  if (!round_scaled(t, n)) return 0;
  const int nd = std::max(digit_count(n), prec + 1);
  std::memset(out, '0', static_cast<size_t>(nd));
  put_digits(out + nd, n);
  return nd;
}

// The digits of round(|x| * 10^prec) for prec < 0, exact: ties to even.
int scaled_digits(double v, int prec, char* out) {
  char t[160];
  auto r = std::to_chars(t, t + sizeof t, v, std::chars_format::scientific, 120);
  *r.ptr = 0;
  // t = "D.DDD...e+XX"
  char sig[128];
  int ns = 0;
  const char* q = t;
  for (; *q && *q != 'e'; ++q)
    if (*q != '.') sig[ns++] = *q;
  int X = std::atoi(q + 1);
  if (v == 0) { out[0] = '0'; return 1; }
  int keep = X + 1 + prec;
  if (keep < 0) { out[0] = '0'; return 1; }
  bool up;
  int tail = keep;  // first dropped digit
  bool rest_nonzero = false;
  for (int i = tail + 1; i < ns; ++i) rest_nonzero |= sig[i] != '0';
  int first = tail < ns ? sig[tail] - '0' : 0;
  if (keep == 0) {
    up = first > 5 || (first == 5 && rest_nonzero);
    out[0] = up ? '1' : '0';
    return 1;
  }
  int last = sig[keep - 1] - '0';
  up = first > 5 || (first == 5 && (rest_nonzero || (last & 1)));
  int n = keep;
  std::memcpy(out + 1, sig, static_cast<size_t>(n));
  out[0] = '0';
  if (up) {
    int i = n;
    while (i > 0 && out[i] == '9') out[i--] = '0';
    out[i] = static_cast<char>(out[i] + 1);
  }
  if (out[0] == '0') {
    std::memmove(out, out + 1, static_cast<size_t>(n));
    return n;
  }
  return n + 1;
}

}  // namespace

int put_fixed(char* b, float x, int w, int d, int k, bool plus) {
  if (!std::isfinite(x)) return special(b, x, w, plus);
  bool neg = std::signbit(x);
  double v = std::fabs(static_cast<double>(x));
  // D = digits of round(|x| * 10^(d+k)); the value shown is D * 10^-d.
  char* dig = b + w + d + 300;  // scratch after the widest field
  int nd;
  int prec = d + k;
  if (prec >= 0 && (nd = fixed_digits_fast(v, prec, dig)) > 0) {
    // the common value, rounded without a decimal text
  } else if (prec >= 0) {
    auto r = std::to_chars(dig + 1, dig + 1 + 100 + prec, v, std::chars_format::fixed, prec);
    char* s = dig + 1;
    nd = 0;
    for (char* q = s; q < r.ptr; ++q)
      if (*q != '.') s[nd++] = *q;
    std::memmove(dig, s, static_cast<size_t>(nd));
  } else {
    nd = scaled_digits(v, prec, dig);
  }
  // Integer part: the digits before the last d, without leading zeros.
  int ip = nd - d;
  const char* ipd = dig;
  int lz = 0;  // zeros needed in front of the fraction
  if (ip < 0) { lz = -ip; ip = 0; }
  while (ip > 0 && *ipd == '0') { ++ipd; --ip; }
  const char* frac = dig + (nd - d + lz);
  int nfrac = d - lz;
  bool sg = neg || plus;
  int full = sg + (ip == 0 ? 1 : ip) + 1 + d;
  bool zero = ip == 0;
  if (w == 0) {
    if (ip == 0 && d > 0) { zero = false; --full; }
  } else if (full > w) {
    if (ip == 0 && d > 0 && full - 1 <= w) {
      zero = false;
      --full;
    } else {
      return stars(b, w);
    }
  }
  int width = w == 0 ? full : w;
  int lead = width - full;
  char* o = b;
  std::memset(o, ' ', static_cast<size_t>(lead));
  o += lead;
  if (sg) *o++ = neg ? '-' : '+';
  if (zero) *o++ = '0';
  std::memmove(o, ipd, static_cast<size_t>(ip));
  o += ip;
  *o++ = '.';
  std::memset(o, '0', static_cast<size_t>(lz));
  o += lz;
  std::memmove(o, frac, static_cast<size_t>(nfrac));
  return width;
}

// The common layout of an E field (k of 0 or 1, the exponent's letter and
// two digits, at most 32 columns), placed with stores of fixed length: the
// buffer has room past the field for what they write beyond it.
int lay_exp(char* b, const char* sig, int p, int ex, int w, int d, int k, char letter, bool sg, bool neg) {
  int full = sg + d + 2 + 4;  // sign, 0.ddd or d.ddd (one digit more), E+xx
  bool zero = k == 0;
  if (full > w) {
    if (k == 0 && full - 1 <= w) {
      zero = false;
      --full;
    } else {
      return stars(b, w);
    }
  }
  std::memcpy(b, "                                ", 32);
  char* o = b + (w - full);
  if (sg) *o++ = neg ? '-' : '+';
  if (k == 1) {
    *o++ = sig[0];
    *o++ = '.';
    std::memcpy(o, sig + 1, 8);  // p - 1 digits, and some of the scratch after them
    o += p - 1;
  } else {
    if (zero) *o++ = '0';
    *o++ = '.';
    std::memcpy(o, sig, 16);  // p digits, and some of the scratch after them
    o += p;
  }
  const int ax = ex < 0 ? -ex : ex;
  o[0] = letter;
  o[1] = ex < 0 ? '-' : '+';
  std::memcpy(o + 2, kDigits2 + 2 * ax, 2);
  return w;
}

int put_exp(char* b, float x, int w, int d, int e, int k, char letter, bool plus) {
  if (k <= 0 ? !(-d < k) : !(k < d + 2)) return -1;
  if (!std::isfinite(x)) return special(b, x, w, plus);
  bool neg = std::signbit(x);
  double v = std::fabs(static_cast<double>(x));
  int p = k <= 0 ? d + k : d + 1;  // significant digits shown
  char* sig = b + w + d + 300;
  int ex = 0;
  uint32_t n;
  int X;
  if (v == 0) {
    std::memset(sig, '0', static_cast<size_t>(p));
  } else if (p <= 9 && round_significant(v, p, n, X)) {
    put_digits(sig + p, n);
    ex = X + 1 - k;
  } else {
    char* t = sig + p + 8;
    auto r = std::to_chars(t, t + p + 40, v, std::chars_format::scientific, p - 1);
    // t = "D[.DDD]e[+-]XX"
    sig[0] = t[0];
    int n = 1;
    const char* q = t + 1;
    if (*q == '.') {
      ++q;
      while (*q != 'e') sig[n++] = *q++;
    }
    ++q;
    bool eneg = *q == '-';
    ++q;
    int X = 0;
    for (; q < r.ptr; ++q) X = X * 10 + (*q - '0');
    if (eneg) X = -X;
    ex = X + 1 - k;
  }
  int ax = ex < 0 ? -ex : ex;
  if ((k == 0 || k == 1) && e < 0 && ax <= 99 && w <= 32 && p <= 9)
    return lay_exp(b, sig, p, ex, w, d, k, letter, neg || plus, neg);
  // Exponent field.
  char ef[16];
  int ne = 0;
  if (e < 0) {
    if (ax <= 99) {
      ef[ne++] = letter;
      ef[ne++] = ex < 0 ? '-' : '+';
      ef[ne++] = static_cast<char>('0' + ax / 10);
      ef[ne++] = static_cast<char>('0' + ax % 10);
    } else if (ax <= 999) {
      ef[ne++] = ex < 0 ? '-' : '+';
      ef[ne++] = static_cast<char>('0' + ax / 100);
      ef[ne++] = static_cast<char>('0' + ax / 10 % 10);
      ef[ne++] = static_cast<char>('0' + ax % 10);
    } else {
      return stars(b, w);
    }
  } else {
    char t[12];
    int nt = 0;
    int a = ax;
    do { t[nt++] = static_cast<char>('0' + a % 10); a /= 10; } while (a);
    if (nt > e) return stars(b, w);
    ef[ne++] = letter;
    ef[ne++] = ex < 0 ? '-' : '+';
    for (int i = e; i > nt; --i) ef[ne++] = '0';
    while (nt) ef[ne++] = t[--nt];
  }
  bool sg = neg || plus;
  int mant = k <= 0 ? 1 + 1 + d : k + 1 + (d - k + 1);
  int full = sg + mant + ne;
  bool zero = k <= 0;
  if (full > w) {
    if (k <= 0 && full - 1 <= w) {
      zero = false;
      --full;
    } else {
      return stars(b, w);
    }
  }
  int lead = w - full;
  char* o = b;
  std::memset(o, ' ', static_cast<size_t>(lead));
  o += lead;
  if (sg) *o++ = neg ? '-' : '+';
  if (k <= 0) {
    if (zero) *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', static_cast<size_t>(-k));
    o += -k;
    std::memmove(o, sig, static_cast<size_t>(p));
    o += p;
  } else {
    std::memmove(o, sig, static_cast<size_t>(k));
    o += k;
    *o++ = '.';
    std::memmove(o, sig + k, static_cast<size_t>(p - k));
    o += p - k;
  }
  std::memcpy(o, ef, static_cast<size_t>(ne));
  return w;
}

// 10^d as the runtime forms it for its G decision: repeated products in
// single precision, the reciprocal for d < 0.
float exp_single(int d) {
  float r = 1.0f;
  for (int i = 0; i < (d >= 0 ? d : -d); ++i) r *= 10;
  return d >= 0 ? r : 1.0f / r;
}

int put_general(char* b, float x, int w, int d, int e, int k, bool plus) {
  if (!std::isfinite(x)) return special(b, x, w, plus);
  float m = std::fabs(x);
  // The choice between F and E form and the decade are made, as the runtime
  // makes them, by comparing with bounds rounded to single precision.
  const float r = 0.5f;
  float exp_d = exp_single(d);
  float r_sc = 1 - r / exp_d;
  volatile float temp = static_cast<float>(0.1 * r_sc);
  if (d == 0 || (m > 0 && (m < temp || r >= exp_d - m))) return put_exp(b, x, w, d, e, k, 'E', plus);
  int mid = 0, low = 0, high = d + 1, lbound = 0, ubound = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    temp = exp_single(mid - 1) * r_sc;
    if (m < temp) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      high = mid - 1;
    } else if (m > temp) {
      lbound = mid;
      if (ubound == lbound + 1) { ++mid; break; }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  int n = e < 0 ? 4 : e + 2;
  if (n >= w) n = w - 1;
  int dd = m == 0 ? d - 1 : d + 1 - mid;
  int got = put_fixed(b, x, w - n, dd, 0, plus);
  if (got <= 0 || b[0] == '*') return stars(b, w);
  std::memset(b + got, ' ', static_cast<size_t>(n));
  return w;
}

bool to_float(const char* first, const char* last, float& v) {
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec == std::errc()) return true;
  if (r.ec != std::errc::result_out_of_range) return false;
  // Out of range: infinity or zero, from the decimal magnitude.
  const char* q = first;
  bool neg = *q == '-';
  if (neg) ++q;
  long lead = 0;   // position of the first non-zero digit relative to the point
  bool seen_nz = false, seen_dp = false;
  long intd = 0, fracz = 0;
  for (; q < last && *q != 'e' && *q != 'E'; ++q) {
    if (*q == '.') { seen_dp = true; continue; }
    if (!seen_dp) {
      if (seen_nz || *q != '0') { seen_nz = true; ++intd; }
    } else if (!seen_nz) {
      if (*q == '0') ++fracz; else seen_nz = true;
    }
  }
  lead = intd > 0 ? intd : -fracz;
  // The exponent, within [first, last) (the text need not end in a NUL),
  // held to a size where lead + ex cannot wrap.
  long ex = 0;
  if (q < last) {
    const char* e = q + 1;
    const bool eneg = e < last && *e == '-';
    if (e < last && (*e == '-' || *e == '+')) ++e;
    for (; e < last && *e >= '0' && *e <= '9'; ++e) ex = std::min(ex * 10 + (*e - '0'), 1000000000L);
    if (eneg) ex = -ex;
  }
  bool big = seen_nz && lead + ex > 0;
  v = big ? HUGE_VALF : 0.0f;
  if (neg) v = -v;
  return true;
}

bool scaled_real(uint64_t mant, long long e10, bool neg, float& out) {
  static constexpr double kP10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (mant > (1ull << 53) || e10 < -22 || e10 > 22) return false;
  // One rounding to double; the same float as the exact value unless it lies
  // exactly halfway between two floats (then the general way decides).
  double dv = static_cast<double>(mant);
  dv = e10 < 0 ? dv / kP10[-e10] : dv * kP10[e10];
  uint64_t db;
  std::memcpy(&db, &dv, sizeof db);
  if (!(dv >= 1.2e-38 && dv < 3.4e38) || (db & 0x1FFFFFFFu) == 0x10000000u) return false;
  const float f = static_cast<float>(dv);
  out = neg ? -f : f;
  return true;
}

int get_real_general(const char* p, size_t w, int d, int k, bool bz, float& out) {
  char small[256];
  std::string big;
  char* buf = small;
  if (w + 16 > sizeof small) {
    big.resize(w + 16);
    buf = big.data();
  }
  char* o = buf;
  bool neg = false;
  if (*p == '-' || *p == '+') {
    neg = *p == '-';
    if (neg) *o++ = '-';
    ++p;
    --w;
  }
  while (w > 0 && *p == ' ') { ++p; --w; }
  if (w == 0) { out = 0.0f; return 0; }

  if (w >= 3 && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
    // Infinity or NaN: blanks and '(' end the word, "nan(...)" may carry
    // letters and digits in its parentheses, trailing blanks are allowed.
    char* s = o;
    int paren = 0;
    for (; w > 0; --w, ++p, ++o) {
      char c = *p;
      *o = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (c == ' ') {
        if (bz) { *o = '0'; continue; }
        *o = 0;
        if (paren == 1) return 1;
      } else if (c == '(') {
        ++paren;
        *o = 0;
      } else if (c == ')') {
        if (paren++ != 1) return 1;
      } else if (!std::isalnum(static_cast<unsigned char>(c))) {
        return 1;
      }
    }
    *o = 0;
    if (paren != 0 && paren != 2) return 1;
    if (std::strcmp(s, "inf") == 0 || std::strcmp(s, "infinity") == 0) {
      if (paren) return 1;
      out = neg ? -HUGE_VALF : HUGE_VALF;
      return 0;
    }
    if (std::strcmp(s, "nan") != 0) return 1;
    out = neg ? -__builtin_nanf("") : __builtin_nanf("");
    return 0;
  }

  bool seen_dp = false, seen_int = false, seen_dec = false;
  // The digits as an integer too, for the exact fast conversion below.
  uint64_t mant = 0;
  int sig = 0, nfrac = 0;
  auto digit = [&](char c) {
    *o++ = c;
    if (!seen_dp) seen_int = true; else { seen_dec = true; ++nfrac; }
    if (mant || c != '0') {
      if (++sig <= 19) mant = mant * 10 + static_cast<uint64_t>(c - '0');
    }
  };
  long long ex = 0;
  int esign = 1;
  bool have_exp = false;
  while (w > 0) {
    char c = *p;
    if (c == '.') {
      if (seen_dp) return 1;
      if (!seen_int) *o++ = '0';
      *o++ = '.';
      seen_dp = true;
    } else if (c == ' ') {
      if (bz) digit('0');
    } else if (c >= '0' && c <= '9') {
      digit(c);
    } else if (c == '-' || c == '+') {
      have_exp = true;
      break;
    } else if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      ++p;
      --w;
      have_exp = true;
      break;
    } else {
      return 1;
    }
    ++p;
    --w;
  }
  if (have_exp) {
    while (w > 0 && *p == ' ') { ++p; --w; }
    if (w > 0 && (*p == '-' || *p == '+')) {
      if (*p == '-') esign = -1;
      ++p;
      --w;
    }
    if (w == 0) return 1;
    for (; w > 0; ++p, --w) {
      char c = *p;
      if (c == ' ') {
        if (bz) ex = ex * 10;
      } else if (c < '0' || c > '9') {
        return 1;
      } else {
        ex = ex * 10 + (c - '0');
      }
      if (ex > 1000000000) ex = 1000000000;
    }
    ex *= esign;
  } else {
    ex = -k;
  }
  if (!seen_dp) ex -= d;
  if (ex > -10000 && ex < 10000 && sig <= 19) {
    // Clinger's fast path: an integer below 2^53 times an exact power of
    // ten is rounded once to double; that rounds to the same float as the
    // exact value unless it lies exactly halfway between two floats.
    if (mant == 0) { out = neg ? -0.0f : 0.0f; return 0; }
    static constexpr double kP10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    long long e10 = ex - nfrac;
    if (mant <= (1ull << 53) && e10 >= -22 && e10 <= 22) {
      double dv = static_cast<double>(mant);
      dv = e10 < 0 ? dv / kP10[-e10] : dv * kP10[e10];
      uint64_t db;
      std::memcpy(&db, &dv, sizeof db);
      if (dv >= 1.2e-38 && dv < 3.4e38 && (db & 0x1FFFFFFFu) != 0x10000000u) {
        float f = static_cast<float>(dv);
        out = neg ? -f : f;
        return 0;
      }
    }
  }
  if (seen_dp && !seen_dec) *o++ = '0';
  else if (!seen_int && !seen_dec) *o++ = '0';
  if (ex != 0) {
    *o++ = 'e';
    if (ex < 0) { *o++ = '-'; ex = -ex; }
    if (ex >= 10000) return 1;
    o[0] = static_cast<char>('0' + ex / 1000);
    o[1] = static_cast<char>('0' + ex / 100 % 10);
    o[2] = static_cast<char>('0' + ex / 10 % 10);
    o[3] = static_cast<char>('0' + ex % 10);
    o += 4;
  }
  return to_float(buf, o, out) ? 0 : 1;
}

}  // namespace rl::rec::edit
