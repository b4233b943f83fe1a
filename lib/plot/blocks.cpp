// Shared blocks of the plot unit, with their program-load values.
#include <cstddef>

#include "platform/link.h"
#include "reducelib/plot.h"
#include "text/block.h"

// Defines the storage of the plot unit's shared blocks and checks their layout at compile time.
// The axis and cursor sources pull this anchor, so linking either brings the definitions in. Picks
// stay in cursorc_ between calls: ptpick_ appends them and marcur_ redraws them.
RL_LINK_ANCHOR(rl_blocks_plot)

extern "C" {
RL_BLOCK spltc_block spltc_ = {};
RL_BLOCK spltb_block spltb_ = {};
RL_BLOCK coord_block coord_ = {};
RL_BLOCK cursorc_block cursorc_ = {};
RL_BLOCK cursed_block cursed_ = {};
// The values go in by member order: 1 lands in word2, at byte 4.
RL_BLOCK inwinc_block inwinc_ = {0, 1};
RL_BLOCK winb_block winb_ = {};
}

static_assert(sizeof(spltc_block) == 32 * 4);
static_assert(offsetof(spltc_block, curflg) == 0 && offsetof(spltc_block, vpx1) == 4 &&
              offsetof(spltc_block, vpy1) == 8 && offsetof(spltc_block, pxmin) == 12 &&
              offsetof(spltc_block, pxmax) == 16 && offsetof(spltc_block, pymin) == 20 &&
              offsetof(spltc_block, pymax) == 24 && offsetof(spltc_block, pxinv) == 28 &&
              offsetof(spltc_block, pyinv) == 32 && offsetof(spltc_block, vpx2) == 40 &&
              offsetof(spltc_block, vpy2) == 44 && offsetof(spltc_block, lblflg) == 60);
static_assert(sizeof(spltb_block) == 16 && sizeof(coord_block) == 16);
static_assert(sizeof(cursorc_block) == 201 * 4);
// Two arrays of 100 four-byte values precede the count, hence 400 and 800.
static_assert(offsetof(cursorc_block, ypick) == 400 && offsetof(cursorc_block, npick) == 800);
static_assert(sizeof(cursed_block) == 32);
static_assert(sizeof(inwinc_block) == 8 && offsetof(inwinc_block, word2) == 4);
static_assert(sizeof(winb_block) == 16);
