// Makes a realistic raw run for the demo: a 128 x 128 detector seeing a
// scattering pattern that falls off with Q, a beam stop, a flat background
// and Poisson noise; the instrument parameters stand where the 2-D unit's
// resolution step reads them.
//   demo_genrun DIR RUN
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "rawwrite.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_genrun DIR RUN\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int run = std::atoi(argv[2]);
  if (run < 1 || run > 999999) {
    std::fprintf(stderr, "demo_genrun: run must be 1 to 999999\n");
    return 2;
  }

  // Instrument set-up.
  const int n = 128;
  const float pixel_mm = 5.0f, distance_m = 5.0f, lambda = 6.0f;
  const float x0_cm = 31.75f, y0_cm = 33.25f;  // beam centre from the detector corner
  const float beamstop_mm = 22.0f;
  const double xi = 45.0;                      // correlation length, Angstrom
  const double i0 = 60.0, background = 0.3;

  rl::fixture::RawRun r;
  r.stored_run = run;
  r.instrument = "DEMO";
  r.idnt10 = "demo      ";
  r.idnt20 = "synthetic polymer   ";
  std::string text = "demo      polymer solution, 5 m, 6 A    ";
  text.resize(60, ' ');
  text += "run for the tutorial";
  r.text = text;

  std::vector<float> p(128, 0.0f);
  p[3 - 1] = 6000.0f;   // counting time, tenths of a second
  p[5 - 1] = 1.0e6f;    // monitor
  p[26 - 1] = distance_m;
  p[31 - 1] = 295.0f;   // sample temperature
  p[51 - 1] = x0_cm;
  p[52 - 1] = y0_cm;
  p[53 - 1] = lambda;
  p[54 - 1] = 10.0f;    // wavelength spread, %
  p[55 - 1] = pixel_mm;
  p[56 - 1] = pixel_mm;
  p[58 - 1] = 8.0f;     // collimation
  p[68 - 1] = 15.0f; p[69 - 1] = -15.0f;  // source slit edges x
  p[70 - 1] = -10.0f; p[71 - 1] = 10.0f;  // source slit edges y
  p[73 - 1] = 10.0f; p[74 - 1] = 8.0f;    // sample aperture
  r.rpar[0] = p;
  r.rpar[1] = std::vector<float>(8, 0.0f);
  r.rpar[2] = std::vector<float>(8, 0.0f);
  r.ipar = std::vector<int32_t>(10, 0);

  std::mt19937 gen(static_cast<unsigned>(run));
  rl::fixture::Spectrum s;
  s.counts.resize(static_cast<size_t>(n) * n);
  for (int iy = 1; iy <= n; ++iy)
    for (int ix = 1; ix <= n; ++ix) {
      double dx = ((ix - 0.5) * pixel_mm) - x0_cm * 10.0;
      double dy = ((iy - 0.5) * pixel_mm) - y0_cm * 10.0;
      double rr = std::sqrt(dx * dx + dy * dy);
      double q = 4.0 * M_PI * std::sin(0.5 * std::atan(rr / (distance_m * 1000.0))) / lambda;
      double mean = background + i0 / std::pow(1.0 + (q * xi) * (q * xi), 2.0);
      if (rr < beamstop_mm) mean = 0.05 * background;
      std::poisson_distribution<int> noise(mean);
      s.counts[static_cast<size_t>(ix - 1 + (iy - 1) * n)] = noise(gen);
    }
  r.spectra.push_back(s);

  const std::string path = rl::fixture::run_path(dir, run);
  if (!rl::fixture::write_raw(path, r)) {
    std::fprintf(stderr, "demo_genrun: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf(" raw run written: %s\n", path.c_str());
  return 0;
}
