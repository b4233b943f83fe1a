// Terminal units shared by the whole library: input unit, output unit and
// the status word of the prompted-input routines.
#include <cstddef>

#include "reducelib/detector.h"

extern "C" {
alignas(32) ttyio_block ttyio_ = {5, 6, 0};  // as a COMMON block is aligned
}

static_assert(sizeof(ttyio_block) == 12);
static_assert(offsetof(ttyio_block, lunout) == 4 && offsetof(ttyio_block, status) == 8);
