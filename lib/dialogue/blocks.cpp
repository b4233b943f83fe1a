// Shared blocks of the dialogue unit, with their load-time values.
#include <cstddef>

#include "reducelib/dialogue.h"

// Aligned as gfortran aligns a COMMON of the same size, so that code
// compiled for the caller's declaration may rely on it.
extern "C" {
alignas(32) tin_block tin_ = {5, 6, 0, 0, {}};
alignas(32) tinc_block tinc_ = {};
alignas(16) kblineb_block kblineb_ = {};
alignas(16) stopcy_block stopcy_ = {0, {0, 0, 0}};
}

static_assert(sizeof(tin_block) == 96);
static_assert(offsetof(tin_block, lunout) == 4 && offsetof(tin_block, nwant) == 8 &&
              offsetof(tin_block, lstat) == 12 && offsetof(tin_block, tval) == 16);
static_assert(sizeof(tinc_block) == 96);
static_assert(offsetof(tinc_block, tline) == 4 && offsetof(tinc_block, tspare) == 84);
static_assert(sizeof(kblineb_block) == 24);
static_assert(sizeof(stopcy_block) == 16 && offsetof(stopcy_block, spare) == 4);
