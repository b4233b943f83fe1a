// The PDH reader on any file; what it reads must become a suite curve that
// the curve writer takes and the curve reader gives back the same.
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "reducelib/formats.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlfuzz::private_dir("pdh");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = "in.pdh";
  rlfuzz::put_file(name, data, size);
  std::vector<std::string> notes;
  auto r = reducelib::read_pdh(name, &notes);
  if (!r) {
    RL_FUZZ_CHECK(r.error().message.rfind(std::string(name) + ": ", 0) == 0);
  } else {
    RL_FUZZ_CHECK(r->size() == 1);
    reducelib::Curve c = r->front();
    RL_FUZZ_CHECK(!c.q.empty() && c.q.size() == c.i.size() && c.q.size() == c.di.size());
    for (size_t k = 0; k < c.q.size(); ++k)
      RL_FUZZ_CHECK(std::isfinite(c.q[k]) && std::isfinite(c.i[k]) && std::isfinite(c.di[k]) &&
                    c.q[k] != 0.0f);
    RL_FUZZ_CHECK(c.run == 0 && c.title.size() <= 50 && c.descriptors.size() == 32);
    RL_FUZZ_CHECK(c.extra_lines.size() <= 2);
    for (const auto& l : c.extra_lines) RL_FUZZ_CHECK(l.size() <= 80);
    for (const auto& n : notes) RL_FUZZ_CHECK(n.rfind(std::string(name) + ": ", 0) == 0);
    // What sasconv does with it: a suite curve, read back the same.
    c.run = 1;
    c.ext = 1;
    auto w = reducelib::write_curve(c, {});
    RL_FUZZ_CHECK(w.ok());
    auto b = reducelib::read_curve(*w);
    ::unlink(w->c_str());
    RL_FUZZ_CHECK(b.ok() && b->q.size() == c.q.size());
  }
  rlfuzz::check_unchanged(name, data, size);
  return 0;
}
