// The list-directed reading of typed values, against what gfortran's own
// READ gives for the same lines:
// - a quoted "7" is a character constant, not a number: the line is refused;
// - an exponent past 64 bits (1E9223372036854775808) overflows to Infinity.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "records/unit.h"
#include "reducelib/detector.h"
#include "reducelib/dialogue.h"

int main() {
  int bad = 0;
  ttyio_ = {5, 6, 0};
  std::ofstream("typed.txt") << "\"7\" 2\n3 4\n";
  rl::unit::open(5, "typed.txt", rl::unit::Open::Old);
  int32_t i[4] = {9, 9, 9, 9};
  askint_(&i[0], &i[1], &i[2], &i[3]);
  rl::unit::close(5);
  if (i[0] != 3) {
    std::printf("quoted \"7\" read as %d; expected the line refused, then 3\n", i[0]);
    ++bad;
  }
  std::ofstream("typed.txt") << "1E9223372036854775808\n";
  rl::unit::open(5, "typed.txt", rl::unit::Open::Old);
  float f[6] = {9, 9, 9, 9, 9, 9};
  askflt_(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  rl::unit::close(5);
  if (!std::isinf(f[0])) {
    std::printf("1E9223372036854775808 read as %g; expected Infinity\n", static_cast<double>(f[0]));
    ++bad;
  }
  return bad == 0 ? 0 : 1;
}
