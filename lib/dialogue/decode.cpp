// The number decoder of typed lines: numpar (the line of kbline) and wdcd
// (a caller's text). Single precision in the decoder's own order, so the
// values are those of its digit-by-digit sum, not always the nearest float.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "dialogue/dialogue.h"
#include "records/format.h"

namespace {

constexpr int kBlank = 10, kPoint = 11, kPlus = 12, kMinus = 13, kMarker = 14;
constexpr int kBad = -1;
constexpr int kSlots = 20;       // value slots of the block
constexpr int kWdcdColumns = 400;

int char_class(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  static constexpr std::string_view table = " .+-DEde";
  size_t j = table.find(static_cast<char>(c));
  return j == std::string_view::npos ? kBad : kBlank + static_cast<int>(j);
}

// A power beyond this gives the same infinity or zero as any larger one;
// clamping keeps the float-to-integer truncation defined.
constexpr float kPowerLimit = 1000.0f;

// The products are rounded before the sums (the library is built without
// fused multiply-add).
void decode(const int8_t* cls, int ncol, float* vals, int n) {
  int col = 0;  // runs on from one number to the next
  for (int k = 0; k < n; ++k) {
    bool started = false, frac = false, expo = false;
    float msign = 1.0f, esign = 1.0f, scale = 1.0f, mant = 0.0f, ex = 0.0f;
    while (++col <= ncol) {
      int c = cls[col - 1];
      if (!started && (c == kBlank || c >= kMarker)) continue;
      started = true;
      if (c <= 9) {
        float& acc = expo ? ex : mant;
        scale = scale * (frac ? 0.1f : 1.0f);
        acc = acc * (frac ? 1.0f : 10.0f) + scale * static_cast<float>(c);
      } else if (c == kBlank) {
        break;
      } else if (c == kPoint) {
        frac = true;
      } else if (c == kMinus) {
        (expo ? esign : msign) = -1.0f;
      } else if (c >= kMarker) {
        expo = true;
        frac = false;
        scale = 1.0f;
      }
    }
    float p = std::clamp(ex * esign, -kPowerLimit, kPowerLimit);
    float m = mant * msign;
    // A zero stays a (signed) zero whatever its exponent: 0 times an
    // overflowed power of ten would be NaN.
    vals[k] = m == 0.0f ? m : m * rl::rec::pow10i(static_cast<int>(p));
  }
}

}  // namespace

extern "C" void numpar_(int32_t* ierr) {
  *ierr = 0;
  // The block has 20 slots; more are never written.
  int n = std::clamp(tin_.nwant, 0, kSlots);
  std::fill_n(tin_.tval, n, 0.0f);
  char* t = tinc_.tline;
  int8_t cls[sizeof tinc_.tline];
  for (int i = 0; i < static_cast<int>(sizeof tinc_.tline); ++i) {
    if (t[i] == ',') t[i] = ' ';
    int c = char_class(static_cast<unsigned char>(t[i]));
    if (c == kBad) {
      *ierr = -(i + 1);
      if (tin_.lunin > 0) {
        rl::rec::write_unit(tin_.lunout,
                            "(1X,I2,'TH. CHARACTER (',A1,') NOT ALLOWED - RETYPE LINE')",
                            {rl::rec::I(i + 1), rl::rec::A(std::string_view(t + i, 1))});
        return;
      }
      c = kBlank;
    }
    cls[i] = static_cast<int8_t>(c);
  }
  decode(cls, sizeof tinc_.tline, tin_.tval, n);
}

extern "C" void wdcd_(char* line, float* vals, const int32_t* n, int32_t* ierr, int line_len) {
  *ierr = 0;
  int nv = std::max(*n, 0);
  std::fill_n(vals, nv, 0.0f);
  int ncol = std::clamp(line_len, 0, kWdcdColumns);
  int8_t cls[kWdcdColumns];
  for (int i = 0; i < ncol; ++i) {
    if (line[i] == ',' || line[i] == '\t') line[i] = ' ';
    int c = char_class(static_cast<unsigned char>(line[i]));
    if (c == kBad) {
      *ierr = -(i + 1);
      return;
    }
    cls[i] = static_cast<int8_t>(c);
  }
  decode(cls, ncol, vals, nv);
}
