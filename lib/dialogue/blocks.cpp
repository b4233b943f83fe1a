// Shared blocks of the dialogue unit, with their load-time values.
#include <cstddef>

#include "platform/link.h"
#include "reducelib/dialogue.h"
#include "text/block.h"

RL_LINK_ANCHOR(rl_blocks_dialogue)

// Aligned as gfortran aligns a COMMON of the same size, so that code
// compiled for the caller's declaration may rely on it.
extern "C" {
RL_BLOCK tin_block tin_ = {5, 6, 0, 0, {}};
RL_BLOCK tinc_block tinc_ = {};
RL_BLOCK kblineb_block kblineb_ = {};
RL_BLOCK stopcy_block stopcy_ = {0, {0, 0, 0}};
}

static_assert(sizeof(tin_block) == 96);
static_assert(offsetof(tin_block, lunout) == 4 && offsetof(tin_block, nwant) == 8 &&
              offsetof(tin_block, lstat) == 12 && offsetof(tin_block, tval) == 16);
static_assert(sizeof(tinc_block) == 96);
static_assert(offsetof(tinc_block, tline) == 4 && offsetof(tinc_block, tspare) == 84);
static_assert(sizeof(kblineb_block) == 24);
static_assert(sizeof(stopcy_block) == 16 && offsetof(stopcy_block, spare) == 4);
