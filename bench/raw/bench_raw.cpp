// numrd against a Fortran-runtime peer reading the same raw runs with the
// same formats, side by side in one run; the unit path of the library
// shows what reading the whole file at once gains.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rawwrite.h"
#include "raw/reader.h"
#include "reducelib/raw.h"

extern "C" void peerrd_(int32_t* ierr, const char* fname, char* inst, char* idnt10, char* idnt20,
                        int32_t* ntext, char* text, int32_t* nrp1, float* rpar1, int32_t* nrp2,
                        float* rpar2, int32_t* nrp3, float* rpar3, int32_t* nipar,
                        int32_t* ipar, int32_t* nlast, int32_t* ncount, int32_t* counts,
                        size_t fname_len, size_t inst_len, size_t id10_len, size_t id20_len,
                        size_t text_len);

namespace {

std::string dir;

struct Args {
  int32_t ierr = 0, ntext = 0, nrp[3] = {}, nipar = 0, nlast = 0, ncount = 0;
  char inst[4], id10[10], id20[20];
  std::vector<char> text = std::vector<char>(512);
  std::vector<float> rp[3] = {std::vector<float>(512), std::vector<float>(512),
                              std::vector<float>(512)};
  std::vector<int32_t> ipar = std::vector<int32_t>(512), counts = std::vector<int32_t>(262100);
  rl::raw::Results results() {
    return {&ntext, text.data(), {&nrp[0], &nrp[1], &nrp[2]},
            {rp[0].data(), rp[1].data(), rp[2].data()}, &nipar, ipar.data(), &nlast, &ncount,
            counts.data()};
  }
};

int32_t run_of(int64_t ncounts) { return ncounts == 262100 ? 1 : 2; }

void check(benchmark::State& st, const Args& a, int64_t n) {
  if (a.ierr != 0 || a.ncount != n) st.SkipWithError("read failed");
}

void BM_numrd(benchmark::State& st) {
  Args a;
  const int32_t run = run_of(st.range(0));
  for (auto _ : st) {
    numrd_(&a.ierr, &run, a.inst, a.id10, a.id20, &a.ntext, a.text.data(), &a.nrp[0],
           a.rp[0].data(), &a.nrp[1], a.rp[1].data(), &a.nrp[2], a.rp[2].data(), &a.nipar,
           a.ipar.data(), &a.nlast, &a.ncount, a.counts.data(), 4, 10, 20, 1);
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

void BM_numrd_unit_path(benchmark::State& st) {
  Args a;
  const int32_t run = run_of(st.range(0));
  for (auto _ : st) {
    rl::raw::read_run(rl::raw::Path::Unit, &a.ierr, run, a.inst, 4, a.id10, 10, a.id20, 20,
                      a.results());
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

void BM_fortran_peer(benchmark::State& st) {
  Args a;
  const std::string name = rl::fixture::run_path(dir, run_of(st.range(0)));
  for (auto _ : st) {
    peerrd_(&a.ierr, name.data(), a.inst, a.id10, a.id20, &a.ntext, a.text.data(), &a.nrp[0],
            a.rp[0].data(), &a.nrp[1], a.rp[1].data(), &a.nrp[2], a.rp[2].data(), &a.nipar,
            a.ipar.data(), &a.nlast, &a.ncount, a.counts.data(), name.size(), 4, 10, 20, 1);
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

BENCHMARK(BM_numrd)->Arg(262100)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fortran_peer)->Arg(262100)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_numrd_unit_path)->Arg(262100)->Arg(16384)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/rl_bench_raw_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  dir = std::string(tmpl) + "/";
  // A run as an instrument writes it: full text, three parameter blocks,
  // one spectrum of the given size.
  for (int64_t n : {int64_t{262100}, int64_t{16384}}) {
    auto r = rl::fixture::pattern_run(run_of(n), 512, {128, 128, 128}, 128,
                                     {static_cast<int32_t>(n)});
    if (!rl::fixture::write_raw(rl::fixture::run_path(dir, run_of(n)), r)) return 1;
  }
  setenv("QEV_DATA_PATH", dir.c_str(), 1);
  setenv("QEV_INSTRUMENT", "QX1", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int32_t run : {1, 2}) std::remove(rl::fixture::run_path(dir, run).c_str());
  std::remove(tmpl);
  return 0;
}
