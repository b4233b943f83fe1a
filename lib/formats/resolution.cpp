// Q resolution of a pinhole SANS instrument from the curve's descriptors.
//
// The standard estimate (D. F. R. Mildner and J. M. Carpenter, J. Appl.
// Cryst. 17 (1984) 249-256), for small angles, without gravity:
//
//   sigma_Q^2 = k^2 sigma_theta^2 + Q^2 (sigma_lambda / lambda)^2,  k = 2 pi / lambda
//
//   sigma_theta^2 = 1/2 sum over x, y of
//       [ a1^2 / L1^2 + a2^2 (1/L1 + 1/L2)^2 + p^2 / L2^2 ] / 12
//
// with a1 the source slit and a2 the sample aperture (width in x, height in
// y: each a uniform rectangle, variance a^2/12), p the detector pixel size,
// L1 the collimation length and L2 the sample-detector distance; the 1-D
// curve is an average over the azimuth, so the x and y variances are
// averaged. The wavelength spread is the FWHM of a Gaussian:
// sigma_lambda = FWHM / (2 sqrt(2 ln 2)).
#include <cmath>

#include "formats/metadata.h"
#include "reducelib/formats.hpp"

namespace reducelib {

std::vector<float> pinhole_qdev(const Curve& c) {
  using formats::descriptor;
  const auto& d = c.descriptors;
  const double sdd = descriptor(d, 5), wl = descriptor(d, 6), l1 = descriptor(d, 7);
  const double spread = descriptor(d, 13);  // % FWHM
  const double a1x = descriptor(d, 14), a1y = descriptor(d, 15);  // mm
  const double a2x = descriptor(d, 16), a2y = descriptor(d, 17);
  const double px = descriptor(d, 18), py = descriptor(d, 19);
  for (double v : {sdd, wl, l1, spread, a1x, a1y, a2x, a2y, px, py})
    if (!(v > 0.0) || !std::isfinite(v)) return {};
  const double L1 = l1 * 1000.0, L2 = sdd * 1000.0;  // mm, as the sizes
  auto var = [&](double a1, double a2, double p) {
    const double s = 1.0 / L1 + 1.0 / L2;
    return (a1 * a1 / (L1 * L1) + a2 * a2 * s * s + p * p / (L2 * L2)) / 12.0;
  };
  const double theta2 = 0.5 * (var(a1x, a2x, px) + var(a1y, a2y, py));
  const double k = 2.0 * M_PI / wl;
  const double rel = spread / 100.0 / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  std::vector<float> out(c.q.size());
  for (size_t n = 0; n < c.q.size(); ++n) {
    const double q = c.q[n];
    out[n] = static_cast<float>(std::sqrt(k * k * theta2 + q * q * rel * rel));
  }
  return out;
}

}  // namespace reducelib
