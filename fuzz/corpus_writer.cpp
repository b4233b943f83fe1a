// Writes the starting inputs of the fuzz targets with the project's own
// writers (qcurv "W", detmap "W", the raw fixture writer) into the current
// directory, under the names the targets use. Run by make-corpus.sh.
//   rl_fuzz_corpus curve|map|raw
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rawwrite.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"

namespace {

// Builds small but varied inputs and leaves them in the current directory. main picks one of three
// builders by its argument and returns the builder's result as exit status, 0 for success. The
// curve and map builders fill the shared global blocks, call the project's Fortran-style writers
// and rename the fixed output name before the next variant reuses it; the raw builder writes under
// the final names directly. Text fields are padded with blanks to their full width and get no
// terminating null; longer text is cut.
void blank(char* p, size_t n, const char* s) {
  std::memset(p, ' ', n);
  std::memcpy(p, s, std::min(n, std::strlen(s)));
}

int curve() {
  // Two curves of run 1: one with extra text and parameters, one plain.
  for (int variant = 0; variant < 2; ++variant) {
    float par[40] = {};
    for (int k = 0; k < 40; ++k) par[k] = 0.5f * static_cast<float>(k + 1);
    par[8] = 12345.0f;
    par[9] = 987654.0f;
    const int32_t n = variant == 0 ? 6 : 2;
    std::vector<float> q(n), s(n), e(n);
    for (int i = 0; i < n; ++i) {
      q[i] = 0.01f * static_cast<float>(i + 1);
      s[i] = 100.0f / static_cast<float>(i + 1);
      e[i] = 0.1f * s[i];
    }
    // The globals keep their values between variants, so both counts are set each time. With zero
    // counts the plain curve is written although the lines below are still filled.
    qcurvx_.ntext = variant == 0 ? 2 : 0;
    qcurvx_.npar = variant == 0 ? 7 : 0;
    blank(qcurvc_.line[0], 80, "first extra line");
    blank(qcurvc_.line[1], 80, "second, with a comma");
    for (int k = 0; k < 20; ++k) qcurvp_.value[k] = -1.5e-3f * static_cast<float>(k);
    blank(rginst_.name, 4, "QX1");
    char title[80];
    blank(title, 80, variant == 0 ? "curve with extras" : "plain curve");
    int32_t ierr = 0, run = 1, ext = 1, npts = n;
    qcurv_(&ierr, "W", &run, &ext, title, par, &npts, q.data(), s.data(), e.data(), "FUZZ", 1,
           80, 4);
    if (ierr != 0) return 1;
    const std::string out = "curve-" + std::to_string(variant);
    // The curve file may begin with g or r; the second name is tried when the first rename fails.
    if (std::rename("g000001.001", out.c_str()) != 0 && std::rename("r000001.001", out.c_str()) != 0)
      return 1;
  }
  return 0;
}

int map() {
  struct Variant {
    int32_t nt, np, ne, nx, ny, eflag;
    bool mask;
  };
  const Variant vs[] = {{2, 32, 7, 4, 3, 1, true}, {0, 10, 0, 2, 2, 0, false}, {1, 3, 0, 0, 3, 1, false}};
  int i = 0;
  for (const Variant& v : vs) {
    int32_t isize[6] = {v.nt, v.np, v.ne, v.nx, v.ny, v.eflag};
    float par[128] = {};
    for (int k = 0; k < 128; ++k) par[k] = 1.25f * static_cast<float>(k) - 3.0f;
    // The third variant has nx = 0, so nx * ny is 0; one cell is kept so that the vectors are not
    // empty.
    std::vector<float> d(static_cast<size_t>(std::max(v.nx * v.ny, 1))), e(d.size());
    for (size_t c = 0; c < d.size(); ++c) {
      d[c] = 10.0f * static_cast<float>(c) + 0.5f;
      e[c] = 0.25f * static_cast<float>(c);
    }
    blank(qcurvc_.line[0], 80, "map text line");
    blank(qcurvc_.line[1], 80, "another line");
    for (int k = 0; k < 20; ++k) qcurvp_.value[k] = 2.5e4f * static_cast<float>(k);
    blank(rginst_.name, 4, "QX1");
    // A variant without a mask has to blank both fields, or the names set by the first variant
    // would carry over.
    blank(newmask_.text, 8, v.mask ? "NEW MASK" : "");
    blank(mskflc_.text, 30, v.mask ? "mask000017.msk" : "");
    // The flag is inverted: eflag 1 means errors are present, so no_errors becomes 0.
    rserr_.no_errors = v.eflag ? 0 : 1;
    char title[50];
    blank(title, 50, "fuzz starting map");
    int32_t ierr = 0, run = 1, ext = 1;
    detmap_(&ierr, "W", &run, &ext, isize, title, par, d.data(), e.data(), "FUZZ", 1, 50, 4);
    if (ierr != 0) return 1;
    if (std::rename("t000001.001", ("map-" + std::to_string(i++)).c_str()) != 0) return 1;
  }
  return 0;
}

int raw() {
  using namespace rl::fixture;
  const int32_t nrp[3] = {7, 3, 0};
  RawRun a = pattern_run(1, 100, nrp, 12, {25, 10});
  RawRun b = pattern_run(1, 0, {0, 0, 0}, 0, {3});
  // Seven S characters fall one short of the spectrum marker, so a reader has to pass over this
  // line and keep searching.
  b.spectra[0].before = {"free line", "SSSSSSS short marker"};
  b.spectra[0].header_skip = {"skipped after the header"};
  RawRun c = pattern_run(1, 170, {2, 0, 5}, 3, {4, 4, 4});
  c.version = 0;
  if (!write_raw("raw-0", a) || !write_raw("raw-1", b) || !write_raw("raw-2", c)) return 1;
  // A body alone, as intf meets it after the head.
  std::vector<Line> lines = raw_lines(a);
  // Drops everything ahead of the line found for B1; raw-0 was already written, so it keeps its
  // head.
  lines.erase(lines.begin(), lines.begin() + find(lines, "B1"));
  return write_lines("raw-body", lines) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string what = argv[1];
  if (what == "curve") return curve();
  if (what == "map") return map();
  if (what == "raw") return raw();
  return 2;
}
