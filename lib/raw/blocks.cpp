// Shared blocks of the raw unit, with their program-load values.
#include <cstddef>

#include "platform/link.h"
#include "reducelib/raw.h"
#include "text/block.h"

// Sets the limits and defaults that the run reader starts from, and pins each block's byte size so
// that a layout change stops the build.
RL_LINK_ANCHOR(rl_blocks_raw)

extern "C" {
RL_BLOCK tofofc_block tofofc_ = {34};
RL_BLOCK maxtof_block maxtof_ = {{512, 512, 20, 262100}};
// Each finished block lowers the limit further from 0, so -1 lets a read go on to the last
// spectrum.
RL_BLOCK lmminp_block lmminp_ = {-1};
RL_BLOCK tofofb_block tofofb_ = {0};
RL_BLOCK devfil_block devfil_ = {};
RL_BLOCK devfii_block devfii_ = {0};
RL_BLOCK sasmed_block sasmed_ = {};
}

static_assert(sizeof(tofofc_block) == 4);
static_assert(sizeof(maxtof_block) == 16);
static_assert(offsetof(maxtof_block, lim) == 0);
static_assert(sizeof(lmminp_block) == 4);
static_assert(sizeof(tofofb_block) == 4);
static_assert(sizeof(devfil_block) == 66);
static_assert(sizeof(devfii_block) == 4);
static_assert(sizeof(sasmed_block) == 624);
