// numrd against a Fortran-runtime peer reading the same raw runs with the
// same formats and a bare C++ loop over the same bytes, side by side in one
// run; the unit path of the library shows what reading the whole file at
// once gains.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/bare.h"
#include "rawwrite.h"
#include "raw/reader.h"
#include "reducelib/raw.h"

// Four benchmarks decode the same two raw runs: numrd_, the library's read_run on Path::Unit, the
// Fortran peerrd_ and the hand-written bare_read. main first writes the runs into a temporary
// directory and leaves its name in dir and in QEV_DATA_PATH, so this must come before the
// benchmarks start. A benchmark's argument is a count size, which run_of turns into the run
// number. The decoded fields land in one Args reused over the iterations, and check looks at its
// status and count once the timed loop is over.
extern "C" void peerrd_(int32_t* ierr, const char* fname, char* inst, char* idnt10, char* idnt20,
                        int32_t* ntext, char* text, int32_t* nrp1, float* rpar1, int32_t* nrp2,
                        float* rpar2, int32_t* nrp3, float* rpar3, int32_t* nipar,
                        int32_t* ipar, int32_t* nlast, int32_t* ncount, int32_t* counts,
                        size_t fname_len, size_t inst_len, size_t id10_len, size_t id20_len,
                        size_t text_len);

namespace {

// Serves as the larger benchmark size, the capacity of Args::counts and the ceiling bare_read
// enforces, so these change together.
constexpr int32_t kMaxCounts = 262144;
std::string dir;

// The 512-cell vectors match the 512 limits tested in bare_read; raise both or neither. The three
// character fields carry no terminating null, so their lengths 4, 10 and 20 travel beside them in
// the calls.
struct Args {
  int32_t ierr = 0, ntext = 0, nrp[3] = {}, nipar = 0, nlast = 0, ncount = 0;
  char inst[4], id10[10], id20[20];
  std::vector<char> text = std::vector<char>(512);
  std::vector<float> rp[3] = {std::vector<float>(512), std::vector<float>(512),
                              std::vector<float>(512)};
  std::vector<int32_t> ipar = std::vector<int32_t>(512), counts = std::vector<int32_t>(kMaxCounts);
  // Hands out pointers into this object, so the result must not outlive it or a resize of its
  // vectors.
  rl::raw::Results results() {
    return {&ntext, text.data(), {&nrp[0], &nrp[1], &nrp[2]},
            {rp[0].data(), rp[1].data(), rp[2].data()}, &nipar, ipar.data(), &nlast, &ncount,
            counts.data()};
  }
};

// 262144 gives run 1 and any other size run 2. main names the files with the same function, so a
// third size would collide with run 2.
int32_t run_of(int64_t ncounts) { return ncounts == kMaxCounts ? 1 : 2; }

// Called after the loop, so it judges the last iteration. Comparing the count as well as ierr
// catches a read of the wrong run.
void check(benchmark::State& st, const Args& a, int64_t n) {
  if (a.ierr != 0 || a.ncount != n) st.SkipWithError("read failed");
}

void RawRead_Library(benchmark::State& st) {
  Args a;
  const int32_t run = run_of(st.range(0));
  for (auto _ : st) {
    // The trailing 4, 10, 20, 1 are the hidden Fortran lengths of the character arguments in
    // order; text goes as an array of single characters, hence 1.
    numrd_(&a.ierr, &run, a.inst, a.id10, a.id20, &a.ntext, a.text.data(), &a.nrp[0],
           a.rp[0].data(), &a.nrp[1], a.rp[1].data(), &a.nrp[2], a.rp[2].data(), &a.nipar,
           a.ipar.data(), &a.nlast, &a.ncount, a.counts.data(), 4, 10, 20, 1);
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

void RawRead_LibraryUnitPath(benchmark::State& st) {
  Args a;
  const int32_t run = run_of(st.range(0));
  for (auto _ : st) {
    rl::raw::read_run(rl::raw::Path::Unit, &a.ierr, run, a.inst, 4, a.id10, 10, a.id20, 20,
                      a.results());
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

void RawRead_Fortran(benchmark::State& st) {
  Args a;
  const std::string name = rl::fixture::run_path(dir, run_of(st.range(0)));
  for (auto _ : st) {
    // The file name is the first character argument, so its length leads the hidden ones.
    peerrd_(&a.ierr, name.data(), a.inst, a.id10, a.id20, &a.ntext, a.text.data(), &a.nrp[0],
            a.rp[0].data(), &a.nrp[1], a.rp[1].data(), &a.nrp[2], a.rp[2].data(), &a.nipar,
            a.ipar.data(), &a.nlast, &a.ncount, a.counts.data(), name.size(), 4, 10, 20, 1);
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

// The bare loop: the same records and checks, field by field (out of line,
// so that bench/instructions.py counts one call).
bool bare_marker(bare::Input& in, const char* want) {
  // The line is consumed even when it does not match. A line shorter than eight characters yields
  // a shorter view and compares unequal.
  return in.line().substr(0, 8) == std::string_view(want, 8);
}
// The second integer says how many lines to skip: values 156 and 2 give count 156 and drop two
// lines. The result is constantly true so that the call fits into the && chains below.
bool bare_counts(bare::Input& in, int32_t& count) {
  int32_t v[2];
  bare::integers(in, v, 2, {10, 8, 0, 8});
  count = v[0];
  for (int32_t i = 0; i < v[1]; ++i) in.line();
  return true;
}
[[gnu::noinline]] bool bare_read(const std::string& name, Args& a) {
  bare::Input in;
  if (!in.read(name.c_str()) || !bare_marker(in, "RRRRRRRR")) return false;
  int32_t head[3];
  bare::integers(in, head, 3, {10, 8, 0, 8});
  if (head[2] > 1) return false;
  for (int32_t i = 0; i < head[1]; ++i) in.line();
  int32_t n = 0;
  in.line();
  bare_counts(in, n);
  std::string_view id = in.line();
  std::memcpy(a.inst, id.data(), 4);
  std::memcpy(a.id10, id.data() + 4, 10);
  std::memcpy(a.id20, id.data() + 14, 20);
  if (std::memcmp(a.inst, "QX1 ", 4) != 0) return false;
  // Decoded into a local array and dropped, so the loop still pays for parsing these 156 values.
  int32_t medpar[156];
  if (!bare_marker(in, "IIIIIIII") || !bare_counts(in, n) || n != 156) return false;
  bare::integers(in, medpar, 156, {10, 8, 0, 8});
  if (!bare_marker(in, "AAAAAAAA") || !bare_counts(in, a.ntext) || a.ntext > 512) return false;
  // Text comes in 80-character records. For 512 characters that is seven records, and the last one
  // contributes 512 - 480 = 32.
  for (int32_t i = 0; i < a.ntext; i += 80) {
    std::string_view rec = in.line();
    std::memcpy(a.text.data() + i, rec.data(), std::min<size_t>(rec.size(), a.ntext - i));
  }
  for (int k = 0; k < 3; ++k) {
    if (!bare_marker(in, "FFFFFFFF") || !bare_counts(in, a.nrp[k]) || a.nrp[k] > 512) return false;
    bare::reals(in, a.rp[k].data(), a.nrp[k], {5, 16, 0, 16});
  }
  if (!bare_marker(in, "IIIIIIII") || !bare_counts(in, a.nipar) || a.nipar > 512) return false;
  bare::integers(in, a.ipar.data(), a.nipar, {10, 8, 0, 8});
  // Args is reused between iterations, so the running total has to restart here.
  a.ncount = 0;
  for (;;) {
    // Skips free lines until eight S characters open a line; seven are not enough. Input that ends
    // first is a failure.
    for (std::string_view rec;;) {
      if (!in.line(rec)) return false;
      if (rec.substr(0, 8) == "SSSSSSSS") break;
    }
    int32_t h[5];
    bare::integers(in, h, 5, {10, 8, 0, 8});
    for (int32_t i = 0; i < h[4]; ++i) in.line();
    // The sum is tested before the values are stored, so a spectrum may fill counts exactly to
    // 262144 but not pass it.
    if (!bare_marker(in, "IIIIIIII") || !bare_counts(in, a.nlast) || a.nlast < 0 ||
        a.ncount + a.nlast > kMaxCounts)
      return false;
    bare::integers(in, a.counts.data() + a.ncount, a.nlast, {10, 8, 0, 8});
    a.ncount += a.nlast;
    // A zero here marks the last spectrum and is the one way to succeed; otherwise the next
    // spectrum is appended behind this one.
    if (h[1] == 0) return true;
  }
}

void RawRead_Bare(benchmark::State& st) {
  Args a;
  const std::string name = rl::fixture::run_path(dir, run_of(st.range(0)));
  for (auto _ : st) {
    a.ierr = bare_read(name, a) ? 0 : -1;
    benchmark::DoNotOptimize(a.counts.data());
  }
  check(st, a, st.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(kMaxCounts)->Arg(16384)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(RawRead_Library)->Apply(sizes);
BENCHMARK(RawRead_Fortran)->Apply(sizes);
BENCHMARK(RawRead_Bare)->Apply(sizes);
BENCHMARK(RawRead_LibraryUnitPath)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/rl_bench_raw_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  dir = std::string(tmpl) + "/";
  // A run as an instrument writes it: full text, three parameter blocks,
  // one spectrum of the given size.
  for (int64_t n : {int64_t{kMaxCounts}, int64_t{16384}}) {
    auto r = rl::fixture::pattern_run(run_of(n), 512, {128, 128, 128}, 128,
                                     {static_cast<int32_t>(n)});
    if (!rl::fixture::write_raw(rl::fixture::run_path(dir, run_of(n)), r)) return 1;
  }
  // numrd_ receives a run number and no path, so the directory and instrument are supplied through
  // the environment before the first call.
  setenv("QEV_DATA_PATH", dir.c_str(), 1);
  setenv("QEV_INSTRUMENT", "QX1", 1);
  maxtof_.lim[3] = kMaxCounts;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int32_t run : {1, 2}) std::remove(rl::fixture::run_path(dir, run).c_str());
  // A directory can be removed once it is empty, so both run files go first.
  std::remove(tmpl);
  return 0;
}
