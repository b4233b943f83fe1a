// Maps with errors, 64 x 64 to 1024 x 1024, written and read by detmap,
// by the runtime's own formatted I/O with the same formats, and by a bare
// C++ loop over the same bytes, side by side. Items are values (data and
// errors), so the time per value shows beside each time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/bare.h"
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

constexpr int kPars = 32;
constexpr int kWriteRuns = 10000;  // written files: run numbers from here
const char kStamp[] = "21-Dec-2026 10:00:00";

struct Map {
  int n, cells;
  std::vector<float> data, derr;
  float par[128] = {};
  char title[50];
  int32_t isize[6];
  explicit Map(int side)
      : n(side), cells(side * side), data(cells), derr(cells), isize{0, kPars, 0, side, side, 1} {
    for (int i = 0; i < cells; ++i) {
      data[i] = 1000.0f * std::sin(0.001f * i) + 0.37f * (i % 97);
      derr[i] = std::sqrt(std::fabs(data[i])) + 0.01f;
    }
    for (int i = 0; i < kPars; ++i) par[i] = 1.25f * i;
    std::memset(title, ' ', sizeof title);
    std::memcpy(title, "benchmark map", 13);
  }
};

// One map per size, built once; the run number is the side.
Map& map(int side) {
  static std::vector<Map*> maps;
  for (Map* m : maps)
    if (m->n == side) return *m;
  maps.push_back(new Map(side));
  return *maps.back();
}

struct Name {
  char text[12];
  Name(char letter, int run) { std::snprintf(text, sizeof text, "%c%06d.001", letter, run); }
};

int side(const benchmark::State& st) { return static_cast<int>(st.range(0)); }
void per_value(benchmark::State& st, const Map& m) {
  st.SetItemsProcessed(st.iterations() * 2 * m.cells);
}

// The library's reads clear the caller's arrays as far as the limit reaches.
void limit_to(const Map& m) { maxarr_.ncell = m.cells; }

void lib_write(benchmark::State& st, Map& m) {
  int32_t ierr = 0, run = kWriteRuns + m.n;
  const Name name('t', run);
  ::unlink(name.text);
  for (auto _ : st) {
    int32_t ext = 1;
    detmap_(&ierr, "W", &run, &ext, m.isize, m.title, m.par, m.data.data(), m.derr.data(), "BNCH",
            1, 50, 4);
    if (ierr != 0 || ext != 1) st.SkipWithError("detmap write failed");
    ::unlink(name.text);
  }
}

// The file the readers read, written by the library when it is missing;
// its run number is the side (writes take other numbers).
Name ensure_file(Map& m) {
  int32_t ierr = 0, run = m.n, ext = 1;
  const Name name('t', run);
  if (::access(name.text, F_OK) != 0)
    detmap_(&ierr, "W", &run, &ext, m.isize, m.title, m.par, m.data.data(), m.derr.data(), "BNCH",
            1, 50, 4);
  return name;
}

void MapWrite_Library(benchmark::State& st) {
  Map& m = map(side(st));
  lib_write(st, m);
  per_value(st, m);
}

void MapWrite_Fortran(benchmark::State& st) {
  Map& m = map(side(st));
  const int np = kPars;
  const Name name('p', kWriteRuns + m.n);
  ::unlink(name.text);
  for (auto _ : st) {
    peer_write_(name.text, &m.n, &m.n, &np, m.title, m.par, detmapd_.name[0], m.data.data(),
                m.derr.data(), kStamp, 11, 50, 30, 20);
    ::unlink(name.text);
  }
  per_value(st, m);
}

// The records of the library's file: title, key, run and version records,
// program record, one record a parameter, then "(8(1x,1PE10.3))" twice.
// A cell of 10 columns (no lambda inside bare_write: its name would match
// the pattern that bench/instructions.py counts one call of bare_write by).
inline void put_cell(bare::Output& out, float v) { out.real_e(v, 10, 3); }

// Out of line (as bare_read), so that bench/instructions.py counts one call.
[[gnu::noinline]] void bare_write(const Map& m, const char* name, bool& ok) {
  const int nlines = kPars + 5;
  const size_t bytes = 6 * 100 + kPars * 50 + 2 * (static_cast<size_t>(m.cells) / 8 + 1) * 90;
  bare::Output o(bytes);
  o.text(std::string_view(m.title, 50));
  o.integer(nlines, 5);
  o.text(" lines+ I(x,y)//errI(x,y)");
  o.end();
  o.text("OKR  SANS SA2   ");
  o.end();
  for (int32_t v : {m.n, 1, m.n, m.n, nlines - 2, 0}) o.integer(v, 10);
  o.end();
  for (int32_t v : {2, 0, kPars, 0, 0, 1}) o.integer(v, 10);
  o.end();
  o.text("BNCH", 6);
  o.text(kStamp, 24);
  o.text("", 30);
  o.end();
  for (int i = 0; i < kPars; ++i) {
    o.real_f(m.par[i], 10, i == 8 || i == 9 ? 0 : 4);
    o.text(" ! ");
    o.text(std::string_view(detmapd_.name[i], 30));
    o.end();
  }
  bare::records(o, m.data.data(), m.cells, 8, 1, put_cell);
  bare::records(o, m.derr.data(), m.cells, 8, 1, put_cell);
  ok = o.write_new(name);
}

void MapWrite_Bare(benchmark::State& st) {
  Map& m = map(side(st));
  const Name name('b', kWriteRuns + m.n);
  ::unlink(name.text);
  for (auto _ : st) {
    bool ok = false;
    bare_write(m, name.text, ok);
    if (!ok) st.SkipWithError("bare write failed");
    ::unlink(name.text);
  }
  per_value(st, m);
}

void MapRead_Library(benchmark::State& st) {
  Map& m = map(side(st));
  ensure_file(m);
  limit_to(m);
  int32_t ierr = 0, run = m.n, ext = 1;
  std::vector<float> data(m.cells), derr(m.cells);
  float par[128];
  char title[50];
  int32_t isize[6];
  for (auto _ : st) {
    detmap_(&ierr, "R", &run, &ext, isize, title, par, data.data(), derr.data(), "BNCH", 1, 50, 4);
    if (ierr != 0 || isize[3] != m.n) st.SkipWithError("detmap read failed");
    benchmark::DoNotOptimize(data.data());
  }
  per_value(st, m);
}

void MapRead_Fortran(benchmark::State& st) {
  Map& m = map(side(st));
  const Name name = ensure_file(m);
  std::vector<float> data(m.cells), derr(m.cells);
  float par[128];
  char title[50], names[128 * 30];
  for (auto _ : st) {
    int ierr = 0, nxy = 0;
    peer_read_(name.text, &ierr, &nxy, title, par, names, data.data(), derr.data(), 11, 50, 30);
    if (ierr != 0 || nxy != m.cells) st.SkipWithError("peer read failed");
    benchmark::DoNotOptimize(data.data());
  }
  per_value(st, m);
}

// The same records and checks as the library's read, field by field.
[[gnu::noinline]] bool bare_read(const char* file, char* title, float* par, char (*names)[30], float* data,
               float* derr) {
  bare::Input in;
  if (!in.read(file)) return false;
  std::string_view rec = in.line();
  std::memcpy(title, rec.data(), std::min<size_t>(rec.size(), 50));
  if (in.line().substr(0, 4) != "OKR ") return false;
  int32_t run[6], ver[6];
  bare::integers(in, run, 6, {8, 10, 0, 10});
  bare::integers(in, ver, 6, {8, 10, 0, 10});
  in.line();
  for (int i = 0; i < ver[1]; ++i) in.line();
  for (int i = 0; i < ver[2]; ++i) {
    rec = in.line();
    par[i] = bare::real(bare::field(rec, 0, 10));
    std::string_view nm = bare::field(rec, 13, 30);
    std::memcpy(names[i], nm.data(), nm.size());
  }
  for (int i = 0; i < ver[3]; i += 5) in.line();
  const int64_t nxy = int64_t{run[2]} * run[3];
  bare::reals(in, data, nxy, {8, 11, 1, 10});
  if (ver[5] > 0) bare::reals(in, derr, nxy, {8, 11, 1, 10});
  return true;
}

void MapRead_Bare(benchmark::State& st) {
  Map& m = map(side(st));
  const Name name = ensure_file(m);
  std::vector<float> data(m.cells), derr(m.cells);
  float par[128];
  char title[50], names[128][30];
  for (auto _ : st) {
    if (!bare_read(name.text, title, par, names, data.data(), derr.data()))
      st.SkipWithError("bare read failed");
    benchmark::DoNotOptimize(data.data());
  }
  per_value(st, m);
}

void sides(benchmark::internal::Benchmark* b) {
  for (int n : {64, 128, 256, 320, 512, 1024}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(MapWrite_Library)->Apply(sides);
BENCHMARK(MapWrite_Fortran)->Apply(sides);
BENCHMARK(MapWrite_Bare)->Apply(sides);
BENCHMARK(MapRead_Library)->Apply(sides);
BENCHMARK(MapRead_Fortran)->Apply(sides);
BENCHMARK(MapRead_Bare)->Apply(sides);
BENCHMARK_MAIN();
