// Writes the raw run of the default loader's test: a 128 x 128 detector in
// four spectra, real parameter block 1 holding 10 i at position i, and a
// text that starts with the run's identification.
//   mkrawmap DIR RUN
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rawwrite.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int run = std::atoi(argv[2]);
  rl::fixture::RawRun r = rl::fixture::pattern_run(run, 0, {128, 8, 8}, 4, {});
  r.instrument = "SA2 ";
  r.idnt10 = "user12345";
  r.idnt20 = "detector test run";
  r.text = "user12345 ";
  r.text += "Sample: lysozyme in D2O, 4 m  ";  // characters 11-40
  r.text += "twenty filler chars.";            // 41-60
  r.text += "21-Dec-2026 09:30:00";            // 61-80
  r.text += "the rest of the text of the run";
  for (int i = 1; i <= 128; ++i) r.rpar[0][i - 1] = 10.0f * i;
  for (int s = 0; s < 4; ++s) {
    rl::fixture::Spectrum sp;
    for (int i = 1; i <= 4096; ++i) sp.counts.push_back((s * 4096 + i) * 37 % 1000);
    r.spectra.push_back(sp);
  }
  const std::string path = rl::fixture::run_path(argv[1], run);
  if (!rl::fixture::write_raw(path, r)) {
    std::fprintf(stderr, "mkrawmap: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
