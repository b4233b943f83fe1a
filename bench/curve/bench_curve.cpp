// Writing and reading back a curve file: qcurv against the compiler's own
// formatted WRITE and READ of the same records, in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "reducelib/curve.h"

extern "C" {
void peer_write(const char* name, const int* irun, const int* irunx, const int* npts,
                const float* par, const char* names, const float* xq, const float* sq,
                const float* esq, const float* pdr, const int* pdi);
void peer_read(const char* name, int* npts, float* par, float* xq, float* sq, float* esq,
               float* pdr, int* pdi, int* ierr);
}

namespace {

// The PDF reals the peer writes (the library fills its own from the values).
float kPdr[10] = {0.75f, 1250.0f, 0.0f, 1.0f, 0.6f, 293.0f, 0, 0, 0, 0};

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

void lib_write_read(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Curve c(n), back(n);
  logus_.sw = 1.0f;
  qcurvl_.maxpts = n;  // kept by the set-up of the first call
  int32_t ierr = 0, irun = 1, irunx = 1, npts = n, nread = 0;
  char title[80] = "benchmark curve";
  for (auto _ : st) {
    irunx = 1;
    qcurv_(&ierr, "W", &irun, &irunx, title, c.par.data(), &npts, c.xq.data(), c.sq.data(),
           c.esq.data(), "BNCH", 1, 50, 4);
    if (ierr != 0) st.SkipWithError("write failed");
    qcurv_(&ierr, "R", &irun, &irunx, title, back.par.data(), &nread, back.xq.data(),
           back.sq.data(), back.esq.data(), "BNCH", 1, 80, 4);
    if (ierr != 0 || nread != n) st.SkipWithError("read failed");
    ::unlink("g000001.001");
  }
  st.SetItemsProcessed(st.iterations() * n);
}

void peer_write_read(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Curve c(n), back(n);
  int pdi[8] = {n, 0, 0, 0, 0, 0, 0, 6};
  float rpdr[10];
  int rpdi[8];
  int irun = 1, irunx = 1, npts = n, nread = 0, ierr = 0;
  for (auto _ : st) {
    peer_write("g000001.001", &irun, &irunx, &npts, c.par.data(), &qcurvs_.name[0][0],
               c.xq.data(), c.sq.data(), c.esq.data(), kPdr, pdi);
    peer_read("g000001.001", &nread, back.par.data(), back.xq.data(), back.sq.data(),
              back.esq.data(), rpdr, rpdi, &ierr);
    if (ierr != 0 || nread != n) st.SkipWithError("peer read failed");
    ::unlink("g000001.001");
  }
  st.SetItemsProcessed(st.iterations() * n);
}

// Each direction alone: writes (the file removed after each), and reads of
// one file written before the loop.
void lib_write(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Curve c(n);
  logus_.sw = 1.0f;
  int32_t ierr = 0, irun = 1, irunx = 1, npts = n;
  char title[50] = "benchmark curve";
  for (auto _ : st) {
    irunx = 1;
    qcurv_(&ierr, "W", &irun, &irunx, title, c.par.data(), &npts, c.xq.data(), c.sq.data(),
           c.esq.data(), "BNCH", 1, 50, 4);
    if (ierr != 0) st.SkipWithError("write failed");
    ::unlink("g000001.001");
  }
  st.SetItemsProcessed(st.iterations() * n);
}

void lib_read(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Curve c(n), back(n);
  logus_.sw = 1.0f;
  qcurvl_.maxpts = n;
  int32_t ierr = 0, irun = 1, irunx = 1, npts = n, nread = 0;
  char title[80] = "benchmark curve";
  qcurv_(&ierr, "W", &irun, &irunx, title, c.par.data(), &npts, c.xq.data(), c.sq.data(),
         c.esq.data(), "BNCH", 1, 50, 4);
  for (auto _ : st) {
    qcurv_(&ierr, "R", &irun, &irunx, title, back.par.data(), &nread, back.xq.data(),
           back.sq.data(), back.esq.data(), "BNCH", 1, 80, 4);
    if (ierr != 0 || nread != n) st.SkipWithError("read failed");
  }
  ::unlink("g000001.001");
  st.SetItemsProcessed(st.iterations() * n);
}

void peer_write_only(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Curve c(n);
  int pdi[8] = {n, 0, 0, 0, 0, 0, 0, 6};
  int irun = 1, irunx = 1, npts = n;
  for (auto _ : st) {
    peer_write("g000001.001", &irun, &irunx, &npts, c.par.data(), &qcurvs_.name[0][0],
               c.xq.data(), c.sq.data(), c.esq.data(), kPdr, pdi);
    ::unlink("g000001.001");
  }
  st.SetItemsProcessed(st.iterations() * n);
}

void peer_read_only(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Curve c(n), back(n);
  int pdi[8] = {n, 0, 0, 0, 0, 0, 0, 6}, rpdi[8];
  float rpdr[10];
  int irun = 1, irunx = 1, npts = n, nread = 0, ierr = 0;
  peer_write("g000001.001", &irun, &irunx, &npts, c.par.data(), &qcurvs_.name[0][0],
             c.xq.data(), c.sq.data(), c.esq.data(), kPdr, pdi);
  for (auto _ : st) {
    peer_read("g000001.001", &nread, back.par.data(), back.xq.data(), back.sq.data(),
              back.esq.data(), rpdr, rpdi, &ierr);
    if (ierr != 0 || nread != n) st.SkipWithError("peer read failed");
  }
  ::unlink("g000001.001");
  st.SetItemsProcessed(st.iterations() * n);
}

}  // namespace

BENCHMARK(lib_write_read)->Arg(180)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_write_read)->Arg(180)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lib_write)->Arg(180)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_write_only)->Arg(180)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lib_read)->Arg(180)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_read_only)->Arg(180)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
