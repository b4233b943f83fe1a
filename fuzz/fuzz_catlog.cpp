// catlog's reading of a file list on any list: the input is the list the
// command would have written to lis.tmp (the command itself only names the
// lead letter). Names go into guarded caller arrays of maxl entries.
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "fuzz_common.h"
#include "reducelib/listing.h"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("catlog");
  return 0;
}

namespace {

void list_once(const uint8_t* data, size_t size, const char* command, int32_t maxl) {
  rlfuzz::put_file("lis.tmp", data, size);
  char cmd[100];
  std::memset(cmd, ' ', sizeof cmd);
  std::memcpy(cmd, command, std::strlen(command));
  Guarded<char> flist(static_cast<size_t>(maxl) * 20);
  Guarded<int32_t> runs(static_cast<size_t>(maxl)), exts(static_cast<size_t>(maxl));
  int32_t nfound = -9;
  catlog_(flist.data(), runs.data(), exts.data(), &nfound, &maxl, cmd, 20, 100);
  flist.check("flist");
  runs.check("iruns");
  exts.check("iexts");
  RL_FUZZ_CHECK(nfound >= 0 && nfound <= maxl);
  for (int32_t i = 0; i < nfound; ++i) {
    RL_FUZZ_CHECK(runs.data()[i] >= 0 && runs.data()[i] <= 999999);
    RL_FUZZ_CHECK(exts.data()[i] >= 0 && exts.data()[i] <= 999);
  }
  struct stat st;
  RL_FUZZ_CHECK(stat("lis.tmp", &st) != 0);  // deleted after reading
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ':' runs nothing; the pattern after it gives the lead letter.
  list_once(data, size, ": g??????.???", 8);
  list_once(data, size, ":", 3);
  return 0;
}
