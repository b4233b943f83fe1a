// Terminal units shared by the whole library: input unit, output unit and
// the status word of the prompted-input routines.
#include <cstddef>

#include "platform/link.h"
#include "reducelib/detector.h"
#include "text/block.h"

RL_LINK_ANCHOR(rl_blocks_ttyio)

extern "C" {
RL_BLOCK ttyio_block ttyio_ = {5, 6, 0};
}

static_assert(sizeof(ttyio_block) == 12);
static_assert(offsetof(ttyio_block, lunout) == 4 && offsetof(ttyio_block, status) == 8);
