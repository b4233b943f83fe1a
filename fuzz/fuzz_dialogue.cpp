// The prompted-input routines on any typed answers: the input is what the
// user types (lines), given to the terminal input unit as a file. Each
// routine reads until a line it accepts or the end of the input; values
// reach the caller only from an accepted line.
#include <cstdint>
#include <cstring>

#include "fuzz_common.h"
#include "records/unit.h"
#include "reducelib/detector.h"
#include "reducelib/dialogue.h"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("dialogue");
  return 0;
}

namespace {

constexpr int kIn = 5;

bool typed() {
  rl::unit::close(kIn);
  return rl::unit::open(kIn, "typed.txt", rl::unit::Open::Old) == 0;
}

void check_status(int32_t status) { RL_FUZZ_CHECK(status == 0 || status == -1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::put_file("typed.txt", data, size);
  ttyio_ = {kIn, 6, 0};
  stopcy_.nstop = 0;

  if (typed()) {
    float v[6] = {9, 9, 9, 9, 9, 9};
    askflt_(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    check_status(ttyio_.status);
    if (ttyio_.status == -1)
      for (float x : v) RL_FUZZ_CHECK(x == 9.0f);
  }
  for (int32_t n : {20, 3, 0, 27}) {
    if (!typed()) break;
    Guarded<float> vals(static_cast<size_t>(n));
    vals.reset(0x11);
    askflta_(&n, vals.data());
    vals.check("vals");
    check_status(ttyio_.status);
  }
  if (typed()) {
    Guarded<int32_t> v(4);
    int32_t* p = v.data();
    for (int k = 0; k < 4; ++k) p[k] = 9;
    askint_(&p[0], &p[1], &p[2], &p[3]);
    v.check("askint values");
    check_status(ttyio_.status);
    if (ttyio_.status == -1)
      for (int k = 0; k < 4; ++k) RL_FUZZ_CHECK(p[k] == 9);
  }
  for (int32_t nwant : {0, 4}) {
    if (!typed()) break;
    tin_.lunin = kIn;
    tin_.lunout = 6;
    tin_.nwant = nwant;
    std::memcpy(tinc_.tprompt, "Q\x01 \x7f", 4);
    kbline_();
    RL_FUZZ_CHECK(tin_.lstat == 0 || tin_.lstat == -1);
    RL_FUZZ_CHECK(std::memcmp(tinc_.tprompt, "Q   ", 4) == 0);
  }
  rl::unit::close(kIn);
  return 0;
}
