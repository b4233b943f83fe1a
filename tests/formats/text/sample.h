// A curve with every field the text formats carry: 32 descriptors set (the
// geometry of a pinhole instrument among them), history, extra lines and
// parameters, awkward texts, and values that need every digit.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "reducelib/files.hpp"

namespace tftest {

inline reducelib::Curve sample_curve(bool reflectometry, size_t points = 40) {
  reducelib::Curve c;
  c.title = "   Ludox 1% <D2O> & \"H2O\" 'x'";
  c.run = 1234;
  c.ext = 5;
  c.reflectometry = reflectometry;
  c.instrument = "D9Z";
  const auto& names = reflectometry ? reducelib::reflectometry_names() : reducelib::sans_names();
  // Geometry first (entries 2, 3, 5, 6, 7, 13 to 19), then distinct values.
  const float values[32] = {0.25f,  64.5f,   63.25f, 0.5f,   4.5f,   6.0f,    5.0f,   0.125f,
                            12345.f, 98765.f, 11.5f,  -30.f,  10.0f,  30.0f,   30.0f,  8.0f,
                            10.0f,   7.5f,    7.5f,   1.5f,   298.15f, 0.8125f, 1.0f,   600.0f,
                            1.0e-3f, -2.5f,   3.25f,  4.0f,   5.5f,   6.125f,  7.0f,   99999.0f};
  for (int k = 0; k < 32; ++k) {
    std::string n = k < static_cast<int>(names.size()) ? names[k] : "";
    if (n.empty()) n = "spare " + std::to_string(k + 1);  // blank entries of the mode
    c.descriptors.push_back({n, values[k]});
  }
  c.history = {"SREF", " 5-Mar-2009 14:03:22", "MASK: mask\xe9.msk"};
  c.extra_lines = {"first extra line with <tags> & \"quotes\" and \xb5m",
                   std::string(80, 'x'), "   leading blanks kept", "# a hash, : a colon"};
  c.extra_params = {1.5f, -2.25e-7f, 3.0e12f, 0.1f, 7.0f, 1.17549435e-38f};
  for (size_t k = 0; k < points; ++k) {
    const float q = 0.001f * std::pow(1.1f, static_cast<float>(k)) + 1.0e-9f * k;
    c.q.push_back(q);
    c.i.push_back(1.0f / (q * q + 1.0e-4f) + 0.1234567f);
    c.di.push_back(0.01f * c.i.back() + 3.3333333e-3f);
  }
  return c;
}

}  // namespace tftest
