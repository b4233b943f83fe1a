// Shared blocks of the curve unit, with their program-load values. The
// detector unit and the calling programs reach the same storage by name.
#include <cstddef>

#include "curve/names.h"
#include "reducelib/curve.h"
#include "text/field.h"
#include "text/block.h"

namespace {

// 40 names: the 32 given, the rest blank.
constexpr qcurv_names_block names(const char* const (&given)[32]) {
  qcurv_names_block b{};
  // given stops at index 31, so k from 32 to 39 must not reach it and takes the empty text.
  for (int k = 0; k < 40; ++k) rl::pad(b.name[k], k < 32 ? given[k] : "");
  return b;
}

constexpr qcurvc_block blank_lines() {
  qcurvc_block b{};
  for (auto& l : b.line) rl::pad(l, "");
  return b;
}

}  // namespace

extern "C" {
// constinit makes the compiler reject a start value that needs run-time code, so the names are
// there before any constructor runs.
RL_BLOCK constinit qcurv_names_block qcurvs_ = names(rl::curve::kSansNames);
RL_BLOCK constinit qcurv_names_block qcurvr_ = names(rl::curve::kReflNames);
// Zero until the first qcurv_ call, when set_up copies qcurvs_ or qcurvr_ here according to
// SAS_MODE.
RL_BLOCK qcurv_names_block qcurvd_ = {};
// The last value is setup: 0 makes the first qcurv_ call run set_up, which then stores 1.
RL_BLOCK qcurvl_block qcurvl_ = {1, 180, 10, 20, 0};
RL_BLOCK qcurvy_block qcurvy_ = {32, 6};
RL_BLOCK qcurvx_block qcurvx_ = {0, 0};
RL_BLOCK constinit qcurvc_block qcurvc_ = blank_lines();
RL_BLOCK qcurvp_block qcurvp_ = {};
RL_BLOCK rginst_block rginst_ = {{' ', ' ', ' ', ' '}};
RL_BLOCK qcurvb_block qcurvb_ = {};
RL_BLOCK qcurvi_block qcurvi_ = {};
RL_BLOCK mrname_block mrname_ = {};
RL_BLOCK rgiec_block rgiec_ = {};
RL_BLOCK rgiex_block rgiex_ = {0};
RL_BLOCK rgpdh_block rgpdh_ = {};
RL_BLOCK mskflc_block mskflc_ = {};
RL_BLOCK newmask_block newmask_ = {};
RL_BLOCK mskfll_block mskfll_ = {};
RL_BLOCK version_block version_ = {};
// A sw of 0 lets set_up call userlog_; any other value set before the first qcurv_ call turns that
// off.
RL_BLOCK logus_block logus_ = {0.0f, 0};
}

// Other units reach these blocks by name alone, so a changed layout would shift their data without
// a link error. Here 40 names of 30 characters make 1200 bytes.
static_assert(sizeof(qcurv_names_block) == 1200);
static_assert(sizeof(qcurvl_block) == 20 && offsetof(qcurvl_block, setup) == 16);
static_assert(sizeof(qcurvy_block) == 8 && offsetof(qcurvy_block, lunout) == 4);
static_assert(sizeof(qcurvx_block) == 8 && offsetof(qcurvx_block, npar) == 4);
static_assert(sizeof(qcurvc_block) == 800);
static_assert(sizeof(qcurvp_block) == 80);
static_assert(sizeof(rginst_block) == 4);
static_assert(sizeof(qcurvb_block) == 32);
static_assert(sizeof(qcurvi_block) == 24);
static_assert(sizeof(mrname_block) == 30);
static_assert(sizeof(rgiec_block) == 80);
static_assert(sizeof(rgiex_block) == 4);
// Ten 4-byte reals fill bytes 0 to 39, so the eight integers start at 40 and end at 72.
static_assert(sizeof(rgpdh_block) == 72 && offsetof(rgpdh_block, i) == 40);
static_assert(sizeof(mskflc_block) == 30);
static_assert(sizeof(newmask_block) == 8);
static_assert(sizeof(mskfll_block) == 16);
static_assert(sizeof(version_block) == 8 && offsetof(version_block, word) == 0);
static_assert(sizeof(logus_block) == 8 && offsetof(logus_block, lun) == 4);
