// The record engine against gfortran's own formatted I/O on the same
// records: 102400 reals with "(8(1x,1PE10.3))" and 262100 integers with
// "(10i8)", written and read in memory (engine text / internal file) and on
// a real file (gateway units / OPEN, WRITE, READ, CLOSE in Fortran).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "records/format.h"
#include "records/unit.h"

namespace rec = rl::rec;

extern "C" {
// Sixteen benchmarks pair the record engine with Fortran peers: reals and integers, written and
// read, in memory and on a file. They share the values and the temporary directory held by data(),
// which is built on first use and removed at normal exit. Write benchmarks format those values in
// the timed loop; read benchmarks prepare their text or file before it and then parse it again and
// again. Format objects are also fetched before the loop, and a failed engine call or nonzero ios
// marks the benchmark as skipped with an error.
void peer_write_reals_(const char* name, const float* x, const int* n, size_t len);
void peer_read_reals_(const char* name, float* x, const int* n, int* ios, size_t len);
void peer_write_ints_(const char* name, const int32_t* v, const int* n, size_t len);
void peer_read_ints_(const char* name, int32_t* v, const int* n, int* ios, size_t len);
// For the internal-file routines the hidden length is that of one record, 88 or 80, and not of the
// whole buffer; nrec tells how many such records buf holds.
void peer_iwrite_reals_(char* buf, const int* nrec, const float* x, const int* n, size_t len);
void peer_iread_reals_(const char* buf, const int* nrec, float* x, const int* n, int* ios, size_t len);
void peer_iwrite_ints_(char* buf, const int* nrec, const int32_t* v, const int* n, size_t len);
void peer_iread_ints_(const char* buf, const int* nrec, int32_t* v, const int* n, int* ios, size_t len);
}

namespace {

constexpr int kReals = 102400, kInts = 262100;
// Eight fields of one blank plus ten characters make 8 * 11 = 88, and ten fields of eight make 80.
// Change these with the formats below.
constexpr int kRealRec = 88, kIntRec = 80;  // record lengths of the two layouts
// Reals divide evenly, 102400 / 8 = 12800, and kReals must stay a multiple of 8 because this
// division drops a remainder. The integer form rounds up: 262100 gives 26210, and 262101 would
// give 26211.
constexpr int kRealRecs = kReals / 8, kIntRecs = (kInts + 9) / 10;
// The gateway benchmarks share this unit number, so each pass closes it before the next open.
constexpr int kUnit = 42;
const char* const kRealFmt = "(8(1x,1PE10.3))";
const char* const kIntFmt = "(10i8)";

// Input values for both sides of every comparison. The fixed seed repeats the same sequence in
// each run of one build, so timings can be compared between runs.
struct Data {
  std::vector<float> x;
  std::vector<int32_t> iv;
  std::string dir;
  Data() : x(kReals), iv(kInts) {
    std::mt19937 g(7);
    // Used as a power of ten, so magnitudes spread from about 0.001 to 10000 and the exponent
    // field varies. A negative value such as -1.234E+03 just fills the ten columns.
    std::uniform_real_distribution<float> e(-3, 4);
    for (auto& v : x) v = (g() & 1 ? -1.0f : 1.0f) * std::pow(10.0f, e(g));
    // Both ends take seven characters, -999999 and 9999999, so an eight-column field keeps a blank
    // in front and does not overflow.
    std::uniform_int_distribution<int32_t> d(-999999, 9999999);
    for (auto& v : iv) v = d(g);
    // The process id keeps two simultaneous runs out of each other's files.
    dir = (std::filesystem::temp_directory_path() / ("rl_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
  }
  ~Data() { std::filesystem::remove_all(dir); }
  std::string file(const char* n) const { return dir + "/" + n; }
};
// The static is built at the first call. The benchmarks call this ahead of their loops, so
// generating the values is not timed.
Data& data() {
  static Data d;
  return d;
}

// ---- reals, in memory
void RealsWriteEngine(benchmark::State& st) {
  auto& d = data();
  std::string out;
  const rec::Format& f = rec::format(kRealFmt);
  for (auto _ : st) {
    // Empties the string while its storage normally stays, so passes after the first mostly
    // measure formatting and not memory growth.
    out.clear();
    if (rec::write(f, {rec::Rs(d.x.data(), kReals)}, out) != rec::kOk) st.SkipWithError("write");
    benchmark::DoNotOptimize(out.data());
  }
}
void RealsWritePeer(benchmark::State& st) {
  auto& d = data();
  // 12800 records of 88 characters, 1126400 bytes, with no line ends between them: an internal
  // file is an array of fixed-length records.
  std::vector<char> buf(static_cast<size_t>(kRealRecs) * kRealRec);
  int nrec = kRealRecs, n = kReals;
  for (auto _ : st) {
    peer_iwrite_reals_(buf.data(), &nrec, d.x.data(), &n, kRealRec);
    benchmark::DoNotOptimize(buf.data());
  }
}
void RealsReadEngine(benchmark::State& st) {
  auto& d = data();
  std::string text;
  // Untimed: the engine writes the text that it then reads back in the loop.
  rec::write(kRealFmt, {rec::Rs(d.x.data(), kReals)}, text);
  std::vector<float> y(kReals);
  const rec::Format& f = rec::format(kRealFmt);
  for (auto _ : st) {
    // A new source for each pass starts again at the beginning of the text.
    rec::TextSource src(text);
    if (rec::read(f, {rec::Rs(y.data(), kReals)}, src) != rec::kOk) st.SkipWithError("read");
    benchmark::DoNotOptimize(y.data());
  }
}
void RealsReadPeer(benchmark::State& st) {
  auto& d = data();
  std::vector<char> buf(static_cast<size_t>(kRealRecs) * kRealRec);
  int nrec = kRealRecs, n = kReals, ios = 0;
  // Here the Fortran side fills the buffer itself, again before timing starts.
  peer_iwrite_reals_(buf.data(), &nrec, d.x.data(), &n, kRealRec);
  std::vector<float> y(kReals);
  for (auto _ : st) {
    peer_iread_reals_(buf.data(), &nrec, y.data(), &n, &ios, kRealRec);
    if (ios) st.SkipWithError("read");
    benchmark::DoNotOptimize(y.data());
  }
}

// ---- reals, on a file
void RealsWriteGateway(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("engine_reals.txt");
  const rec::Format& f = rec::format(kRealFmt);
  for (auto _ : st) {
    // The previous pass left this file behind, so it is removed before the unit is opened as New.
    // Removal of a missing file is no error, which covers the first pass. The removal and the
    // close are part of the measured time.
    std::filesystem::remove(name);
    if (rl::unit::open(kUnit, name, rl::unit::Open::New)) st.SkipWithError("open");
    if (rec::write_unit(kUnit, f, {rec::Rs(d.x.data(), kReals)}) != rec::kOk) st.SkipWithError("write");
    rl::unit::close(kUnit);
  }
}
void RealsWritePeerFile(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("peer_reals.txt");
  int n = kReals;
  // The name goes with its length, as Fortran expects, so no terminating null is relied on.
  for (auto _ : st) peer_write_reals_(name.data(), d.x.data(), &n, name.size());
}
void RealsReadGateway(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("peer_reals_in.txt");
  int n = kReals;
  // The Fortran writer makes the input for this benchmark and for RealsReadPeerFile, so both
  // readers parse the same layout. Both write the file themselves, so either can be run alone
  // through a benchmark filter.
  peer_write_reals_(name.data(), d.x.data(), &n, name.size());
  std::vector<float> y(kReals);
  const rec::Format& f = rec::format(kRealFmt);
  for (auto _ : st) {
    if (rl::unit::open(kUnit, name, rl::unit::Open::Old)) st.SkipWithError("open");
    // Built after the open in each pass, since it reads from the unit connected at that moment.
    rec::UnitSource src(kUnit);
    if (rec::read(f, {rec::Rs(y.data(), kReals)}, src) != rec::kOk) st.SkipWithError("read");
    rl::unit::close(kUnit);
    benchmark::DoNotOptimize(y.data());
  }
}
void RealsReadPeerFile(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("peer_reals_in.txt");
  int n = kReals, ios = 0;
  peer_write_reals_(name.data(), d.x.data(), &n, name.size());
  std::vector<float> y(kReals);
  for (auto _ : st) {
    peer_read_reals_(name.data(), y.data(), &n, &ios, name.size());
    if (ios) st.SkipWithError("read");
    benchmark::DoNotOptimize(y.data());
  }
}

// ---- integers, in memory
void IntsWriteEngine(benchmark::State& st) {
  auto& d = data();
  std::string out;
  const rec::Format& f = rec::format(kIntFmt);
  for (auto _ : st) {
    out.clear();
    if (rec::write(f, {rec::Is(d.iv.data(), kInts)}, out) != rec::kOk) st.SkipWithError("write");
    benchmark::DoNotOptimize(out.data());
  }
}
void IntsWritePeer(benchmark::State& st) {
  auto& d = data();
  // 26210 records of 80 characters, 2096800 bytes.
  std::vector<char> buf(static_cast<size_t>(kIntRecs) * kIntRec);
  int nrec = kIntRecs, n = kInts;
  for (auto _ : st) {
    peer_iwrite_ints_(buf.data(), &nrec, d.iv.data(), &n, kIntRec);
    benchmark::DoNotOptimize(buf.data());
  }
}
void IntsReadEngine(benchmark::State& st) {
  auto& d = data();
  std::string text;
  // The text is made once, outside the timed loop; the loop parses it into y, which leaves the
  // source values untouched.
  rec::write(kIntFmt, {rec::Is(d.iv.data(), kInts)}, text);
  std::vector<int32_t> y(kInts);
  const rec::Format& f = rec::format(kIntFmt);
  for (auto _ : st) {
    rec::TextSource src(text);
    if (rec::read(f, {rec::Is(y.data(), kInts)}, src) != rec::kOk) st.SkipWithError("read");
    benchmark::DoNotOptimize(y.data());
  }
}
void IntsReadPeer(benchmark::State& st) {
  auto& d = data();
  std::vector<char> buf(static_cast<size_t>(kIntRecs) * kIntRec);
  int nrec = kIntRecs, n = kInts, ios = 0;
  peer_iwrite_ints_(buf.data(), &nrec, d.iv.data(), &n, kIntRec);
  std::vector<int32_t> y(kInts);
  for (auto _ : st) {
    peer_iread_ints_(buf.data(), &nrec, y.data(), &n, &ios, kIntRec);
    if (ios) st.SkipWithError("read");
    benchmark::DoNotOptimize(y.data());
  }
}

// ---- integers, on a file
void IntsWriteGateway(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("engine_ints.txt");
  const rec::Format& f = rec::format(kIntFmt);
  for (auto _ : st) {
    // Same cycle as for the reals: remove, open as New, write, close, all of it timed.
    std::filesystem::remove(name);
    if (rl::unit::open(kUnit, name, rl::unit::Open::New)) st.SkipWithError("open");
    if (rec::write_unit(kUnit, f, {rec::Is(d.iv.data(), kInts)}) != rec::kOk) st.SkipWithError("write");
    rl::unit::close(kUnit);
  }
}
void IntsWritePeerFile(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("peer_ints.txt");
  int n = kInts;
  for (auto _ : st) peer_write_ints_(name.data(), d.iv.data(), &n, name.size());
}
void IntsReadGateway(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("peer_ints_in.txt");
  int n = kInts;
  // Written by the Fortran side under the name IntsReadPeerFile also uses, so gateway and peer are
  // timed on equal input.
  peer_write_ints_(name.data(), d.iv.data(), &n, name.size());
  std::vector<int32_t> y(kInts);
  const rec::Format& f = rec::format(kIntFmt);
  for (auto _ : st) {
    if (rl::unit::open(kUnit, name, rl::unit::Open::Old)) st.SkipWithError("open");
    rec::UnitSource src(kUnit);
    if (rec::read(f, {rec::Is(y.data(), kInts)}, src) != rec::kOk) st.SkipWithError("read");
    // Without this the next pass would open a unit that is still connected.
    rl::unit::close(kUnit);
    benchmark::DoNotOptimize(y.data());
  }
}
void IntsReadPeerFile(benchmark::State& st) {
  auto& d = data();
  std::string name = d.file("peer_ints_in.txt");
  int n = kInts, ios = 0;
  peer_write_ints_(name.data(), d.iv.data(), &n, name.size());
  std::vector<int32_t> y(kInts);
  for (auto _ : st) {
    peer_read_ints_(name.data(), y.data(), &n, &ios, name.size());
    if (ios) st.SkipWithError("read");
    benchmark::DoNotOptimize(y.data());
  }
}

}  // namespace

// Benchmarks run in the order of registration, so each engine result is printed next to its peer.
BENCHMARK(RealsWriteEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsWritePeer)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsWriteGateway)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsWritePeerFile)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsReadEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsReadPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsReadGateway)->Unit(benchmark::kMillisecond);
BENCHMARK(RealsReadPeerFile)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsWriteEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsWritePeer)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsWriteGateway)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsWritePeerFile)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsReadEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsReadPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsReadGateway)->Unit(benchmark::kMillisecond);
BENCHMARK(IntsReadPeerFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
