// Default usage log, for programs that bring none: it records nothing and
// returns. A program's own userlog wins at link time (platform/link.h).
#include <cstddef>

#include "platform/link.h"
#include "reducelib/curve.h"

extern "C" RL_DEFAULT void userlog_(const char*, const char*, size_t, size_t) {}
