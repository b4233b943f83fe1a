// Range and step of one plot axis, in single precision throughout: the
// limits callers keep in their files and labels depend on these bits.
// No fused multiply-add (the library is built without it): hi = step * dim
// + lo is rounded twice.
#include <cmath>

#include "platform/link.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/plot.h"

RL_LINK_PULL(rl_blocks_plot)

namespace {

using rl::rec::pow10i;

constexpr float kMultipliers[36] = {
    1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 2.2f, 2.4f,
    2.5f, 2.6f, 2.8f, 3.0f, 3.2f, 3.4f, 3.5f, 3.6f, 3.8f, 4.0f, 4.5f, 5.0f,
    5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f, 11.0f, 12.0f};

// The power p with r / 10**p in [t, 10t) when r > t, else in (t, 10t].
// A span of 0 (two neighbouring values that scale to one) finds no power:
// it is left unscaled.
int decade(float r, float t) {
  if (r - t > 0.0f) {
    for (int f = 1; f <= 75; ++f)
      if (t > r * pow10i(-f)) return f - 1;
  }
  for (int f = 1; f <= 75; ++f)
    if (r * pow10i(f - 1) > t) return 1 - f;
  return 0;
}

}  // namespace

extern "C" void axlim_(const float* smi, const float* sma, const float* dim, float* tlo,
                       float* thi, float* tstep, float* tpow, const int32_t* iround) {
  const float lo_in = *smi, hi_in = *sma, ndiv = *dim;
  // Written so that a NaN anywhere stops as well.
  if (!(hi_in > lo_in && ndiv > 0.0f)) {
    rl::rec::write_unit(6,
                        "(///10X,'SMI =',E13.5,5X,'SMA =',E13.5,10X,'DIMENSION =',   E13.5)",
                        {rl::rec::R(lo_in), rl::rec::R(hi_in), rl::rec::R(ndiv)});
    rl::unit::stop("", 66);
  }

  const int p1 = decade(std::fmax(std::fabs(lo_in), std::fabs(hi_in)), 1.0f);
  const float scale = pow10i(p1);
  const float d = lo_in / scale, b = hi_in / scale;
  *tpow = static_cast<float>(p1);

  const float span = b - d;
  const int p2 = decade(span, ndiv);

  if (*iround > 0) {
    const float unit = pow10i(p2);
    for (float m : kMultipliers) {
      const float step = m * unit;
      float lo = step * std::trunc(d / step);
      // Also for a d on a step: a negative lower limit gets one step below.
      if (d < 0.0f) lo = lo - step;
      const float hi = step * ndiv + lo;
      if (lo - d < 1e-5f && b - hi < 1e-5f) {
        *tlo = lo;
        *thi = hi;
        *tstep = step;
        return;
      }
    }
    // No multiplier reaches the maximum in dim steps (small dim with a
    // range across zero, dim = 1 across zero, a range tiny beside its
    // ends): fall back to the data limits, which always cover the data.
  }
  *tlo = d;
  *thi = b;
  *tstep = span / ndiv;
}
