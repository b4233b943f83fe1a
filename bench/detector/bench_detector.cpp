// A 320 x 320 map with errors written and read by detmap and by the
// runtime's own formatted I/O with the same formats, side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "reducelib/curve.h"
#include "reducelib/detector.h"

extern "C" {
void peer_write_(const char* fname, const int* nx, const int* ny, const int* np, const char* title,
                 const float* par, const char* names, const float* data, const float* derr,
                 const char* stamp, size_t, size_t, size_t, size_t);
void peer_read_(const char* fname, int* ierr, int* nxy, char* title, float* par, char* names,
                float* data, float* derr, size_t, size_t, size_t);
}

namespace {

constexpr int kN = 320, kCells = kN * kN, kPars = 32;

struct Map {
  std::vector<float> data = std::vector<float>(kCells), derr = std::vector<float>(kCells);
  float par[128] = {};
  char title[50];
  int32_t isize[6] = {0, kPars, 0, kN, kN, 1};
  Map() {
    for (int i = 0; i < kCells; ++i) {
      data[i] = 1000.0f * std::sin(0.001f * i) + 0.37f * (i % 97);
      derr[i] = std::sqrt(std::fabs(data[i])) + 0.01f;
    }
    for (int i = 0; i < kPars; ++i) par[i] = 1.25f * i;
    std::memset(title, ' ', sizeof title);
    std::memcpy(title, "benchmark map", 13);
  }
};

Map& map() {
  static Map m;
  return m;
}

void lib_write(benchmark::State& state) {
  Map& m = map();
  for (auto _ : state) {
    int32_t ierr = 0, run = 4321, ext = 1;
    detmap_(&ierr, "W", &run, &ext, m.isize, m.title, m.par, m.data.data(), m.derr.data(), "BNCH",
            1, 50, 4);
    if (ierr != 0) state.SkipWithError("detmap write failed");
    ::unlink("t004321.001");
  }
}

void peer_write(benchmark::State& state) {
  Map& m = map();
  const int nx = kN, ny = kN, np = kPars;
  for (auto _ : state) {
    peer_write_("p004321.001", &nx, &ny, &np, m.title, m.par, detmapd_.name[0], m.data.data(),
                m.derr.data(), "21-Dec-2026 10:00:00", 11, 50, 30, 20);
    ::unlink("p004321.001");
  }
}

// The file both readers read, written once by the library.
void ensure_file() {
  if (::access("t004321.001", F_OK) == 0) return;
  Map& m = map();
  int32_t ierr = 0, run = 4321, ext = 1;
  detmap_(&ierr, "W", &run, &ext, m.isize, m.title, m.par, m.data.data(), m.derr.data(), "BNCH", 1,
          50, 4);
}

void lib_read(benchmark::State& state) {
  ensure_file();
  int32_t ierr = 0, run = 4321, ext = 1;
  std::vector<float> data(kCells), derr(kCells);
  float par[128];
  char title[50];
  int32_t isize[6];
  for (auto _ : state) {
    detmap_(&ierr, "R", &run, &ext, isize, title, par, data.data(), derr.data(), "BNCH", 1, 50, 4);
    if (ierr != 0 || isize[3] != kN) state.SkipWithError("detmap read failed");
    benchmark::DoNotOptimize(data.data());
  }
}

void peer_read(benchmark::State& state) {
  ensure_file();
  std::vector<float> data(kCells), derr(kCells);
  float par[128];
  char title[50], names[128 * 30];
  for (auto _ : state) {
    int ierr = 0, nxy = 0;
    peer_read_("t004321.001", &ierr, &nxy, title, par, names, data.data(), derr.data(), 11, 50, 30);
    if (ierr != 0 || nxy != kCells) state.SkipWithError("peer read failed");
    benchmark::DoNotOptimize(data.data());
  }
}

}  // namespace

BENCHMARK(lib_write)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_write)->Unit(benchmark::kMillisecond);
BENCHMARK(lib_read)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_read)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
