// The ORSO reader on any file, and the writer on what it reads.
#include "fuzz_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("orso");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::text_format_once(
      "in.ort", data, size,
      [](const std::string& p, std::vector<std::string>* n) { return reducelib::read_orso(p, n); },
      [](const reducelib::Curve& c, const std::string& p) { return reducelib::write_orso(c, p).ok(); });
  return 0;
}
