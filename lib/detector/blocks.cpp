// Shared blocks of the 2-D unit, with their program-load values.
#include <cstddef>

#include "curve/names.h"
#include "platform/link.h"
#include "reducelib/detector.h"
#include "text/block.h"
#include "text/field.h"

// Defines the storage the 2-D unit shares by name with its callers, with its start values, and
// checks its layout at compile time. The values are built by constant functions; detmap_ later
// fills in some that are still zero.
RL_LINK_ANCHOR(rl_blocks_detector)

namespace {

constexpr detmapd_block initial_names() {
  // The last 8 of the 40 names stay blank.
  detmapd_block b{};
  for (int k = 0; k < 40; ++k) rl::pad(b.name[k], k < 32 ? rl::curve::kSansNames[k] : "");
  return b;
}

template <typename B, size_t N>
constexpr B blank_text() {
  // N must cover the whole text: characters beyond it would stay NUL, not blank.
  B b{};
  for (size_t i = 0; i < N; ++i) b.text[i] = ' ';
  return b;
}

}  // namespace

extern "C" {
// detmap_ puts 31 here only when it finds 0, so 33 holds until a program changes it.
RL_BLOCK rsunit_block rsunit_ = {33};
RL_BLOCK detmapd_block detmapd_ = initial_names();
RL_BLOCK prname_block prname_ = blank_text<prname_block, 4>();
RL_BLOCK rsab_block rsab_ = {};
// Zero means no limit chosen: the first detmap_ call turns the first, second and fourth words into
// 512, 128 and 102400, and keeps values set before it.
RL_BLOCK maxarr_block maxarr_ = {0, 0, 0, 0};
RL_BLOCK liminp_block liminp_ = {0};
RL_BLOCK rserr_block rserr_ = {0};
RL_BLOCK prnam_block prnam_ = blank_text<prnam_block, 4>();
RL_BLOCK maname_block maname_ = blank_text<maname_block, 30>();
RL_BLOCK detmapp_block detmapp_ = {};
RL_BLOCK rsx_block rsx_ = blank_text<rsx_block, 30>();
RL_BLOCK rsxt_block rsxt_ = blank_text<rsxt_block, 512>();
}

static_assert(sizeof(rsunit_block) == 4);
// 40 names of 30 characters, without padding.
static_assert(sizeof(detmapd_block) == 1200);
static_assert(sizeof(prname_block) == 4);
static_assert(sizeof(rsab_block) == 512);
static_assert(sizeof(maxarr_block) == 16 && offsetof(maxarr_block, npar) == 4 &&
              offsetof(maxarr_block, nextra) == 8 && offsetof(maxarr_block, ncell) == 12);
static_assert(sizeof(liminp_block) == 4 && sizeof(rserr_block) == 4);
static_assert(sizeof(prnam_block) == 4 && sizeof(maname_block) == 30);
static_assert(sizeof(detmapp_block) == 512);
static_assert(sizeof(rsx_block) == 30 && sizeof(rsxt_block) == 512);
