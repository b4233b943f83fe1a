// The typed C++ face for the memory benchmark: writes its files, reads one,
// or fills the arrays a read would fill without reading (the floor).
//   rss_typed write DIR SIDE POINTS   t000001.001 (SIDE x SIDE, errors), g000001.001
//   rss_typed map PATH | curve PATH   one read; status 0 when it was read
//   rss_typed floor N K               K arrays of N values, filled (2 of a map
//                                     with errors, 3 of a curve)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reducelib/files.hpp"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "write" && argc == 5) {
    const int side = std::atoi(argv[3]);
    reducelib::Map m;
    m.run = 1;
    m.nx = m.ny = side;
    m.data.resize(static_cast<size_t>(side) * side);
    m.errors.resize(m.data.size());
    for (size_t i = 0; i < m.data.size(); ++i) {
      m.data[i] = 1000.0f * std::sin(0.001f * static_cast<float>(i));
      m.errors[i] = std::sqrt(std::fabs(m.data[i])) + 0.01f;
    }
    reducelib::Curve c;
    c.run = 1;
    c.ext = 1;
    for (long k = 0; k < std::atol(argv[4]); ++k) {
      c.q.push_back(1.0e-6f * static_cast<float>(k + 1));
      c.i.push_back(100.0f / static_cast<float>(k + 1));
      c.di.push_back(0.5f);
    }
    const reducelib::WriteOptions o{.directory = argv[2]};
    auto a = reducelib::write_map(m, o);
    auto b = reducelib::write_curve(c, o);
    if (!a || !b) return 1;
    std::printf("%s %s\n", a->c_str(), b->c_str());
    return 0;
  }
  if (what == "map" && argc == 3) return reducelib::read_map(argv[2]) ? 0 : 1;
  if (what == "curve" && argc == 3) return reducelib::read_curve(argv[2]) ? 0 : 1;
  if (what == "floor" && argc == 4) {
    const size_t n = std::strtoul(argv[2], nullptr, 10);
    std::vector<std::vector<float>> v(std::strtoul(argv[3], nullptr, 10));
    for (auto& a : v) a.assign(n, 1.0f);
    float sum = 0.0f;
    for (const auto& a : v) sum += a[n / 2];
    return sum == static_cast<float>(v.size()) ? 0 : 1;
  }
  return 2;
}
