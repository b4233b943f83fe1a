// Shared by the fuzz targets of the text formats: the input is a file read
// by one reader; what it reads must be sound, and must come back the same
// through the writer of that format.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "reducelib/formats.hpp"

namespace rlfuzz {

template <class Read, class Write>
void text_format_once(const char* name, const uint8_t* data, size_t size, Read read, Write write) {
  put_file(name, data, size);
  std::vector<std::string> notes;
  auto r = read(name, &notes);
  if (!r) {
    // Every refusal names the file.
    RL_FUZZ_CHECK(r.error().message.rfind(std::string(name) + ": ", 0) == 0);
  } else {
    RL_FUZZ_CHECK(!r->empty());
    for (auto& c : *r) {
      RL_FUZZ_CHECK(c.q.size() == c.i.size() && c.q.size() == c.di.size());
      for (size_t k = 0; k < c.q.size(); ++k)
        RL_FUZZ_CHECK(std::isfinite(c.q[k]) && std::isfinite(c.i[k]) && std::isfinite(c.di[k]));
      // The way back: what was read, written and read again, is the same.
      if (c.run < 1 || c.run > 999999) c.run = 1;
      ::unlink("back");
      if (!write(c, std::string("back"))) continue;
      auto b = read("back", nullptr);
      RL_FUZZ_CHECK(b.ok() && b->size() == 1);
      const auto& d = b->front();
      RL_FUZZ_CHECK(d.q == c.q && d.i == c.i && d.di == c.di);
      // The formats carry the 32 descriptors a curve file stores.
      RL_FUZZ_CHECK(d.descriptors.size() == std::min<size_t>(c.descriptors.size(), 32));
      for (size_t k = 0; k < d.descriptors.size(); ++k)
        RL_FUZZ_CHECK(d.descriptors[k].name == c.descriptors[k].name &&
                      (d.descriptors[k].value == c.descriptors[k].value ||
                       (std::isnan(d.descriptors[k].value) && std::isnan(c.descriptors[k].value))));
      RL_FUZZ_CHECK(d.extra_lines == c.extra_lines && d.history.mask == c.history.mask);
    }
  }
  check_unchanged(name, data, size);
}

}  // namespace rlfuzz
