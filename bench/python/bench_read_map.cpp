// read_map of one map file through the C++ interface, the peer of the
// Python module's read_map (bench_read_map.py runs both).
//   bench_python_cpp --file=t000001.001 [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reducelib/files.hpp"

namespace {

std::string g_file;

void BM_ReadMap(benchmark::State& state) {
  size_t cells = 0;
  for (auto _ : state) {
    auto m = reducelib::read_map(g_file);
    if (!m) {
      state.SkipWithError(m.error().message.c_str());
      return;
    }
    cells = m->data.size();
    benchmark::DoNotOptimize(m->data.data());
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_ReadMap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k) {
    if (std::strncmp(argv[k], "--file=", 7) == 0)
      g_file = argv[k] + 7;
    else
      rest.push_back(argv[k]);
  }
  if (g_file.empty()) {
    std::fprintf(stderr, "usage: bench_python_cpp --file=MAP [benchmark options]\n");
    return 2;
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
