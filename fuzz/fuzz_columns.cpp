// The plain column reader on any file, and the writer on what it reads;
// the same file read as a 2-D table (sasconv --to map).
#include "formats/metadata.h"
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
  auto m = reducelib::read_columns_map("in.txt", nullptr);
  if (!m) {
    RL_FUZZ_CHECK(m.error().message.rfind("in.txt: ", 0) == 0);
    return 0;
  }
  RL_FUZZ_CHECK(m->size() == 1);
  const auto& x = m->front();
  RL_FUZZ_CHECK(x.nx >= 2 && x.ny >= 2);
  RL_FUZZ_CHECK(x.data.size() == static_cast<size_t>(x.nx) * static_cast<size_t>(x.ny));
  RL_FUZZ_CHECK(x.errors.empty() || x.errors.size() == x.data.size());
  for (int e : {18, 19, 5, 6}) RL_FUZZ_CHECK(reducelib::formats::descriptor(x.descriptors, e) > 0);
  return 0;
}
