// Shared blocks of the raw unit, with their program-load values.
#include <cstddef>

#include "reducelib/raw.h"

// Aligned as the Fortran runtime lays out a COMMON of the same name, so the
// linker binds a caller's COMMON to these without complaint.
#define RL_COMMON alignas(32)

extern "C" {
RL_COMMON tofofc_block tofofc_ = {34};
RL_COMMON maxtof_block maxtof_ = {{512, 512, 20, 262100}};
RL_COMMON lmminp_block lmminp_ = {-1};
RL_COMMON tofofb_block tofofb_ = {0};
RL_COMMON devfil_block devfil_ = {};
RL_COMMON devfii_block devfii_ = {0};
RL_COMMON sasmed_block sasmed_ = {};
}

static_assert(sizeof(tofofc_block) == 4);
static_assert(sizeof(maxtof_block) == 16);
static_assert(offsetof(maxtof_block, lim) == 0);
static_assert(sizeof(lmminp_block) == 4);
static_assert(sizeof(tofofb_block) == 4);
static_assert(sizeof(devfil_block) == 66);
static_assert(sizeof(devfii_block) == 4);
static_assert(sizeof(sasmed_block) == 624);
