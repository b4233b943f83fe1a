// Default usage log, for programs that bring none: it records nothing and
// returns. Weak, so a program's own userlog wins at link time.
#include <cstddef>

#include "reducelib/curve.h"

extern "C" __attribute__((weak)) void userlog_(const char*, const char*, size_t, size_t) {}
