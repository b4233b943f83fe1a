// The typed-line decoders on any bytes: numpar on the 80 columns of the
// line block (refusing bad characters, and reading them as blanks), and
// wdcd on the whole input as a text field, into guarded value arrays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_common.h"
#include "reducelib/dialogue.h"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("decode");
  return 0;
}

namespace {

void by_numpar(const uint8_t* data, size_t size, int32_t lunin, int32_t nwant) {
  tin_.lunin = lunin;
  tin_.lunout = 6;
  tin_.nwant = nwant;
  std::memset(tinc_.tline, ' ', 80);
  std::memcpy(tinc_.tline, data, std::min<size_t>(size, 80));
  char prompt[4], spare[12];
  std::memcpy(prompt, tinc_.tprompt, 4);
  std::memcpy(spare, tinc_.tspare, 12);
  const int32_t lstat = tin_.lstat;
  int32_t ierr = 7;
  numpar_(&ierr);
  RL_FUZZ_CHECK(ierr <= 0 && ierr >= -80);
  RL_FUZZ_CHECK(std::memcmp(prompt, tinc_.tprompt, 4) == 0);
  RL_FUZZ_CHECK(std::memcmp(spare, tinc_.tspare, 12) == 0);
  RL_FUZZ_CHECK(tin_.lstat == lstat && tin_.lunin == lunin && tin_.nwant == nwant);
  if (ierr == 0 || lunin <= 0) RL_FUZZ_CHECK(std::memchr(tinc_.tline, ',', 80) == nullptr);
  if (ierr < 0 && lunin > 0)
    for (int k = 0; k < std::min(nwant, 20); ++k) RL_FUZZ_CHECK(tin_.tval[k] == 0.0f);
}

void by_wdcd(const uint8_t* data, size_t size, int32_t n) {
  Guarded<char> line(size);
  if (size) std::memcpy(line.data(), data, size);
  Guarded<float> vals(static_cast<size_t>(std::max(n, 0)));
  int32_t ierr = 7;
  wdcd_(line.data(), vals.data(), &n, &ierr, static_cast<int>(size));
  line.check("line");
  vals.check("vals");
  const size_t examined = std::min<size_t>(size, 400);
  RL_FUZZ_CHECK(ierr <= 0 && -ierr <= static_cast<int32_t>(examined));
  // Only commas and tabs change, and only to blanks.
  for (size_t i = 0; i < size; ++i) {
    const char was = static_cast<char>(data[i]), now = line.data()[i];
    if (was != now) RL_FUZZ_CHECK(i < examined && now == ' ' && (was == ',' || was == '\t'));
  }
  if (ierr < 0)
    for (int32_t k = 0; k < n; ++k) RL_FUZZ_CHECK(vals.data()[k] == 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  by_numpar(data, size, 5, 20);
  by_numpar(data, size, 0, 7);
  by_numpar(data, size, -1, 25);
  by_wdcd(data, size, 20);
  by_wdcd(data, size, 1);
  by_wdcd(data, size, 0);
  return 0;
}
