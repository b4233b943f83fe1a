// Writes NXcanSAS files of curves and maps built in memory, and prints the
// values it wrote as JSON, for the tests that read them with SasView.
//   formats_probe curve OUT.h5     a SANS curve, all 32 descriptors set
//   formats_probe map OUT.h5       a 7 x 5 map with known cells
//   formats_probe tmap DIR [bare]   a suite map file (t000077.001) in DIR,
//                                  written and read back with the typed API;
//                                  "bare": without its geometry
//   formats_probe qdev L1 L2 WL SPREAD A1X A1Y A2X A2Y PX PY Q...
//                                  the pinhole Qdev for a geometry
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "curve/names.h"
#include "reducelib/formats.hpp"

using namespace reducelib;

namespace {

void json_floats(const char* key, const std::vector<float>& v, bool last = false) {
  std::printf("\"%s\": [", key);
  for (size_t k = 0; k < v.size(); ++k) std::printf("%s%.9g", k ? ", " : "", static_cast<double>(v[k]));
  std::printf("]%s\n", last ? "" : ",");
}

template <class T>
void json_common(const T& x) {
  std::printf("{\"title\": \"%s\", \"run\": %d,\n", x.title.c_str(), x.run);
  std::vector<float> d;
  for (const auto& e : x.descriptors) d.push_back(e.value);
  json_floats("descriptors", d);
}

std::vector<Descriptor> sans(const std::vector<std::pair<int, float>>& set, float others) {
  std::vector<Descriptor> d;
  for (int k = 0; k < 32; ++k) d.push_back({rl::curve::kSansNames[k], others * (k + 1)});
  for (auto [e, v] : set) d[e - 1].value = v;
  return d;
}

// A map of nx x ny cells, data and errors from the cell number.
Map map_of(const char* title, int32_t nx, int32_t ny, float (*data)(int), float (*error)(int)) {
  Map m;
  m.title = title;
  m.run = 77;
  m.nx = nx;
  m.ny = ny;
  for (int c = 0; c < nx * ny; ++c) {
    m.data.push_back(data(c));
    m.errors.push_back(error(c));
  }
  return m;
}

void json_map(const Map& m, const std::string& extra) {
  json_common(m);
  std::printf("\"nx\": %d, \"ny\": %d,%s\n", m.nx, m.ny, extra.c_str());
  json_floats("data", m.data);
  json_floats("errors", m.errors, true);
  std::printf("}\n");
}

int fail(const Error& e) {
  std::fprintf(stderr, "%s\n", e.message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[1];
  if (what == "curve") {
    Curve c;
    c.title = "probe curve: silica";
    c.run = 4242;
    c.instrument = "D1";
    c.history = {"PROB", " 1-Jan-2026 00:00:00", ""};
    c.descriptors = sans({{2, 6.4f}, {3, 6.1f}, {5, 4.0f}, {6, 6.0f}, {7, 8.0f}, {13, 10.0f},
                          {14, 30.0f}, {15, 30.0f}, {16, 10.0f}, {17, 10.0f}, {18, 7.5f},
                          {19, 7.5f}, {21, 295.5f}, {22, 0.83f}, {23, 1.0f}},
                         0.125f);
    for (int n = 0; n < 60; ++n) {
      c.q.push_back(0.004f + 0.0051f * n);
      c.i.push_back(50.0f * std::exp(-0.5f * n / 7.0f) + 0.1f);
      c.di.push_back(0.02f * c.i.back() + 0.003f);
    }
    if (auto r = write_nxcansas(c, argv[2]); !r) return fail(r.error());
    json_common(c);
    json_floats("q", c.q);
    json_floats("i", c.i);
    json_floats("di", c.di);
    json_floats("qdev", pinhole_qdev(c), true);
    std::printf("}\n");
    return 0;
  }
  if (what == "map") {
    // Cell x + 7 y holds x + 100 y: rows and columns told apart.
    Map m = map_of("probe map", 7, 5, [](int c) { return static_cast<float>(c % 7 + 100 * (c / 7)); },
                   [](int c) { return 0.5f + c % 7 + 10.0f * (c / 7); });
    m.history = {"PROB", " 1-Jan-2026 00:00:00", "MASK: beamstop.msk"};
    m.descriptors = sans({{2, 1.7f}, {3, 1.1f}, {18, 5.0f}, {19, 7.0f}, {5, 3.0f}, {6, 8.0f}},
                         0.0f);
    if (auto r = write_nxcansas(m, argv[2]); !r) return fail(r.error());
    json_map(m, "");
    return 0;
  }
  if (what == "tmap") {
    Map m = map_of("suite map", 9, 4, [](int c) { return 1.5f * c + 0.25f; },
                   [](int c) { return 0.1f * c + 0.01f; });
    const bool bare = argc > 3 && std::string(argv[3]) == "bare";
    m.descriptors = sans(bare ? std::vector<std::pair<int, float>>{{5, 2.0f}}
                              : std::vector<std::pair<int, float>>{{2, 2.3f}, {3, 0.9f}, {18, 5.0f},
                                                                   {19, 5.0f}, {5, 2.0f}, {6, 5.0f}},
                         0.0f);
    WriteOptions w;
    w.directory = argv[2];
    auto p = write_map(m, w);
    if (!p) return fail(p.error());
    auto back = read_map(*p);
    if (!back) return fail(back.error());
    json_map(*back, " \"path\": \"" + *p + "\",");
    return 0;
  }
  if (what == "qdev" && argc >= 13) {
    Curve c;
    c.descriptors = sans({{7, std::strtof(argv[2], nullptr)}, {5, std::strtof(argv[3], nullptr)},
                          {6, std::strtof(argv[4], nullptr)}, {13, std::strtof(argv[5], nullptr)},
                          {14, std::strtof(argv[6], nullptr)}, {15, std::strtof(argv[7], nullptr)},
                          {16, std::strtof(argv[8], nullptr)}, {17, std::strtof(argv[9], nullptr)},
                          {18, std::strtof(argv[10], nullptr)}, {19, std::strtof(argv[11], nullptr)}},
                         0.0f);
    for (int k = 12; k < argc; ++k) c.q.push_back(std::strtof(argv[k], nullptr));
    for (float s : pinhole_qdev(c)) std::printf("%.9g\n", static_cast<double>(s));
    return 0;
  }
  return 2;
}
