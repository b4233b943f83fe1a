// Curve files of 180 and 10,000 points written and read by qcurv, by the
// compiler's own formatted WRITE and READ of the same records, and by a
// bare C++ loop over the same bytes, side by side in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/bare.h"
#include "reducelib/curve.h"

extern "C" {
// Every argument is passed by address, the scalars too, and no string length goes with the names.
void peer_write(const char* name, const int* irun, const int* irunx, const int* npts,
                const float* par, const char* names, const float* xq, const float* sq,
                const float* esq, const float* pdr, const int* pdi);
void peer_read(const char* name, int* npts, float* par, float* xq, float* sq, float* esq,
               float* pdr, int* pdi, int* ierr);
}

namespace {

// The PDF reals the peers write (the library fills its own from the values).
float kPdr[10] = {0.75f, 1250.0f, 0.0f, 1.0f, 0.6f, 293.0f, 0, 0, 0, 0};
// Must stay the name qcurv gives run 1, extension 1: bare_read opens this name after lib_write,
// and the runs remove it between writes.
const char kFile[] = "g000001.001";

// Smooth, repeatable values: sq falls from 10000 at i = 0 to 5000 at i = 10, where 0.01 * 10 * 10
// adds 1 to the divisor, and esq there is 150.001. par holds 40 values, though bare_write puts out
// the first 32.
struct Curve {
  std::vector<float> par, xq, sq, esq;
  explicit Curve(int n) : par(40), xq(n), sq(n), esq(n) {
    for (int k = 0; k < 40; ++k) par[k] = 0.37f * k - 3.1f;
    for (int i = 0; i < n; ++i) {
      xq[i] = 0.0005f * (i + 1);
      sq[i] = 1.0e4f / (1.0f + 0.01f * i * i);
      esq[i] = 0.03f * sq[i] + 1.0e-3f;
    }
  }
};

int points(const benchmark::State& st) { return static_cast<int>(st.range(0)); }
// A point counts once per iteration, even in the runs that both write and read it.
void per_point(benchmark::State& st) { st.SetItemsProcessed(st.iterations() * st.range(0)); }

// ---- the library (the calls of each peer out of line, so that
// bench/instructions.py counts one call)
[[gnu::noinline]] void lib_write(const Curve& c, int n) {
  int32_t ierr = 0, irun = 1, irunx = 1, npts = n;
  char title[50] = "benchmark curve";
  // The trailing 1, 50 and 4 are the lengths of "W", title and "BNCH", in argument order; a change
  // to one of those strings needs its length changed too.
  qcurv_(&ierr, "W", &irun, &irunx, title, const_cast<float*>(c.par.data()), &npts,
         const_cast<float*>(c.xq.data()), const_cast<float*>(c.sq.data()),
         const_cast<float*>(c.esq.data()), "BNCH", 1, 50, 4);
  // irunx is passed by address, so it is checked as well: another extension would mean a file
  // other than kFile. The comma keeps the abort under the if.
  if (ierr != 0 || irunx != 1) std::fprintf(stderr, "qcurv write failed\n"), std::abort();
}
// nread starts at 0, so a call that leaves it alone counts as a failure.
[[gnu::noinline]] bool lib_read(Curve& back, int n) {
  int32_t ierr = 0, irun = 1, irunx = 1, nread = 0;
  char title[80];
  qcurv_(&ierr, "R", &irun, &irunx, title, back.par.data(), &nread, back.xq.data(),
         back.sq.data(), back.esq.data(), "BNCH", 1, 80, 4);
  return ierr == 0 && nread == n;
}
// Runs before any write: it sets the library's shared state, with maxpts equal to the length of
// the curve's arrays, and removes a leftover file, which bare_write would refuse to replace.
void lib_setup(int n) {
  logus_.sw = 1.0f;
  qcurvl_.maxpts = n;
  ::unlink(kFile);
}

// ---- the compiler's own I/O
void fortran_write(const Curve& c, int n) {
  int pdi[8] = {n, 0, 0, 0, 0, 0, 0, 6};
  int irun = 1, irunx = 1;
  peer_write(kFile, &irun, &irunx, &n, c.par.data(), &qcurvs_.name[0][0], c.xq.data(),
             c.sq.data(), c.esq.data(), kPdr, pdi);
}
bool fortran_read(Curve& back, int n) {
  // These values are converted like the rest and then dropped.
  float rpdr[10];
  int rpdi[8], nread = 0, ierr = 0;
  peer_read(kFile, &nread, back.par.data(), back.xq.data(), back.sq.data(), back.esq.data(), rpdr,
            rpdi, &ierr);
  return ierr == 0 && nread == n;
}

// ---- the bare loop: the records of the library's file.
[[gnu::noinline]] void bare_write(const Curve& c, int n) {
  // Header records: 5 ahead of the parameters, 32 parameters, then one of integers and two of
  // reals, 40 in all.
  const int h = 5 + 32 + 3;
  // Output does not check its capacity, so this must cover every byte. The longest header record
  // is 81 bytes with its line end, and a point takes 3 * 14 + 2 + 1 = 45. For 180 points that
  // reserves 42 * 90 + 180 * 46 = 12060.
  bare::Output o(static_cast<size_t>(h + 2) * 90 + static_cast<size_t>(n) * 46);
  o.text("benchmark curve", 50);
  o.integer(h, 5);
  o.text(" lines+(Q, I(Q), errI(Q))");
  o.end();
  o.text("OKR  SANS SA2  ");
  o.end();
  // bare_read relies on these places: the first two must be 1, the third is the point count, and
  // the last, 34 here, must exceed 2 for the PDF records to be read.
  for (int32_t v : {1, 1, n, 1, h - 2, 2 + 32}) o.integer(v, 10);
  o.end();
  // The second, third and fourth values tell bare_read how many records to skip, how many
  // parameters follow, and how many further values to pass over.
  for (int32_t v : {1, 0, 32, 0, 3, 1}) o.integer(v, 10);
  o.end();
  o.text("BNCH", 6);
  o.text(" 5-Mar-2009 14:03:22", 24);
  o.text("", 30);
  o.end();
  for (int k = 0; k < 32; ++k) {
    // Parameters 8 and 9 get no decimals, so -0.14 comes out as "-0", while 0.6 at k = 10 becomes
    // "0.6000".
    o.real_f(c.par[k], 10, k == 8 || k == 9 ? 0 : 4);
    o.text(" ! ");
    o.text(std::string_view(qcurvs_.name[k], 30));
    o.end();
  }
  const int32_t pdi[8] = {n, 0, 0, 0, 0, 0, 0, 6};
  for (int j = 0; j < 8; ++j) {
    // Blanks go between fields only, so field j starts at column 10 * j, the stride bare_read
    // uses.
    if (j) o.blanks(1);
    o.integer(pdi[j], 9);
  }
  o.end();
  for (int j = 0; j < 10; ++j) {
    if (j == 5) o.end();
    if (j % 5) o.blanks(1);
    o.real_e(kPdr[j], 14, 5);
  }
  o.end();
  for (int i = 0; i < n; ++i) {
    o.real_e(c.xq[i], 14, 6);
    o.blanks(1);
    o.real_e(c.sq[i], 14, 6);
    o.blanks(1);
    o.real_e(c.esq[i], 14, 6);
    o.end();
  }
  if (!o.write_new(kFile)) std::fprintf(stderr, "bare write failed\n"), std::abort();
}
[[gnu::noinline]] bool bare_read(Curve& back, int n) {
  bare::Input in;
  if (!in.read(kFile)) return false;
  char title[80];
  std::string_view rec = in.line();
  // The copy is bounded by both the record and the array, and title gets no terminator.
  std::memcpy(title, rec.data(), std::min<size_t>(rec.size(), sizeof title));
  if (in.line().substr(0, 4) != "OKR ") return false;
  int32_t r3[6], r4[6], pdi[8];
  // The layout allows 8 fields, but n = 6 ends the loop within one record.
  bare::integers(in, r3, 6, {8, 10, 0, 10});
  bare::integers(in, r4, 6, {8, 10, 0, 10});
  if (r3[0] != 1 || r3[1] != 1) return false;
  in.line();
  for (int i = 0; i < r4[1]; ++i) in.line();
  for (int k = 0; k < r4[2]; ++k) {
    rec = in.line();
    back.par[k] = bare::real(bare::field(rec, 0, 10));
  }
  // Five values lie on a record, so a count of 7 skips two records and 0 skips none.
  for (int i = 0; i < r4[3]; i += 5) in.line();
  float pdr[10];
  if (r3[5] > 2) {
    bare::integers(in, pdi, 8, {8, 10, 0, 9});
    bare::reals(in, pdr, 10, {5, 15, 0, 14});
  }
  // The fields start at columns 0, 15 and 30, matching the 14 wide fields and single blanks of
  // bare_write.
  for (int i = 0; i < r3[2]; ++i) {
    rec = in.line();
    back.xq[i] = bare::real(bare::field(rec, 0, 14));
    back.sq[i] = bare::real(bare::field(rec, 15, 14));
    back.esq[i] = bare::real(bare::field(rec, 30, 14));
  }
  return r3[2] == n;
}

// ---- the runs: write alone (the file removed after each), read alone (of
// one file written before the loop by the same writer), and both.
template <void (*Write)(const Curve&, int)>
void run_write(benchmark::State& st) {
  const int n = points(st);
  Curve c(n);
  lib_setup(n);
  for (auto _ : st) {
    // The removal below is inside the timed loop, so its cost is part of every writer's figure;
    // without it the next write would meet an existing file.
    Write(c, n);
    ::unlink(kFile);
  }
  per_point(st);
}

template <void (*Write)(const Curve&, int), bool (*Read)(Curve&, int)>
void run_read(benchmark::State& st) {
  const int n = points(st);
  Curve c(n), back(n);
  lib_setup(n);
  // One write outside the timing serves every iteration, so Read must leave the file in place.
  Write(c, n);
  for (auto _ : st)
    if (!Read(back, n)) st.SkipWithError("read failed");
  ::unlink(kFile);
  per_point(st);
}

template <void (*Write)(const Curve&, int), bool (*Read)(Curve&, int)>
void run_write_read(benchmark::State& st) {
  const int n = points(st);
  Curve c(n), back(n);
  lib_setup(n);
  for (auto _ : st) {
    Write(c, n);
    if (!Read(back, n)) st.SkipWithError("read failed");
    ::unlink(kFile);
  }
  per_point(st);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(180)->Arg(10000)->Unit(benchmark::kMicrosecond); }

}  // namespace

BENCHMARK(run_write<lib_write>)->Name("CurveWrite_Library")->Apply(sizes);
BENCHMARK(run_write<fortran_write>)->Name("CurveWrite_Fortran")->Apply(sizes);
BENCHMARK(run_write<bare_write>)->Name("CurveWrite_Bare")->Apply(sizes);
BENCHMARK(run_read<lib_write, lib_read>)->Name("CurveRead_Library")->Apply(sizes);
BENCHMARK(run_read<fortran_write, fortran_read>)->Name("CurveRead_Fortran")->Apply(sizes);
// Reads the library's file, not one from bare_write, so both readers convert the same bytes.
BENCHMARK(run_read<lib_write, bare_read>)->Name("CurveRead_Bare")->Apply(sizes);
BENCHMARK(run_write_read<lib_write, lib_read>)->Name("CurveWriteRead_Library")->Apply(sizes);
BENCHMARK(run_write_read<fortran_write, fortran_read>)->Name("CurveWriteRead_Fortran")->Apply(sizes);
BENCHMARK(run_write_read<bare_write, bare_read>)->Name("CurveWriteRead_Bare")->Apply(sizes);
BENCHMARK_MAIN();
