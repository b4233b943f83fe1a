// The plain column reader on any file, and the writer on what it reads.
#include "fuzz_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("columns");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::text_format_once(
      "in.txt", data, size,
      [](const std::string& p, std::vector<std::string>* n) { return reducelib::read_columns(p, n); },
      [](const reducelib::Curve& c, const std::string& p) { return reducelib::write_columns(c, p).ok(); });
  return 0;
}
