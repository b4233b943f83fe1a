// detmap: the 2-D unit's entry point. Prepares the shared state, then reads
// a 2-D file (dnin), writes one (dnout) or turns a raw run into a map.
// Misuse that no status can report ends the program with exit code 1.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "detector/mapfile.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/resolution.h"
#include "text/field.h"

namespace {

bool g_called = false;  // first-call set-up done
constexpr int kRsxtClear = 50;
constexpr int kStopCode = 1;

// Map dimensions of the raw detectors, by the number of cells loaded.
void raw_dimensions(int32_t n, int32_t& nx, int32_t& ny) {
  switch (n) {
    case 16384:
      nx = ny = 128;
      break;
    case 102400:
      nx = ny = 320;
      break;
    case 1024:
      nx = 64;
      ny = 16;
      break;
    case 0:
      nx = ny = 0;
      break;
    default:
      nx = ny = 64;
      break;
  }
}

void raw_load(int32_t* ierr, const int32_t* irun, int32_t* isize, rl::Field title, float* par,
              float* data, float* derr) {
  int32_t aux1 = 0, aux2 = 0, n = 0;
  sasas_(ierr, irun, rginst_.name, rsx_.text, rsx_.text + 10, &aux1, rsxt_.text, &aux2,
         detmapp_.value, &n, data, 4, 10, 20, 1);
  if (*ierr != 0) return;
  isize[0] = 0;
  // The raw text starts with the identification when it matches rsx.
  char t[50];
  std::memcpy(t, rsxt_.text + 60, 20);
  const bool same = std::memcmp(rsxt_.text, rsx_.text, 10) == 0;
  std::memcpy(t + 20, rsxt_.text + (same ? 10 : 0), 30);
  title.set(std::string_view(t, 50));
  isize[1] = 32;
  std::fill(par, par + 32, 0.0f);
  repar_(par, detmapp_.value);
  isize[2] = 0;
  raw_dimensions(n, isize[3], isize[4]);
  isize[5] = n == 0 ? 0 : 1;
  const int cells = isize[3] * isize[4];
  for (int i = 0; i < cells; ++i) {
    int32_t count;
    std::memcpy(&count, &data[i], sizeof count);  // counts come as integers
    data[i] = static_cast<float>(count);
    derr[i] = std::sqrt(data[i]);
  }
  qcurvx_.ntext = 0;
  qcurvx_.npar = 0;
}

}  // namespace

extern "C" void detmap_(int32_t* ierr, const char* opt, const int32_t* irun, int32_t* irunx,
                        int32_t* isize, char* title, float* par, float* data, float* derr,
                        const char* prog, int opt_len, int title_len, int prog_len) {
  using namespace rl::detector;
  if (ttyio_.lunout <= 0) ttyio_.lunout = 6;
  rl::assign(prnam_.text, rl::text(prog, prog_len));
  *ierr = 0;
  if (rsunit_.unit == 0) rsunit_.unit = 31;
  version_.word[1] = 5.3f;
  if (*irunx < 0 || *irunx > 999) {
    rl::rec::write_unit(ttyio_.lunout, "(' ? DETMAP-ERROR EXTENSION  0<=>999')", {});
    *ierr = -1;
    return;
  }
  if (!g_called) {
    g_called = true;
    rl::assign(maname_.text, "");
    userlog_(prnam_.text, "sasuse.use", 4, 10);
    if (maxarr_.ntext == 0) maxarr_.ntext = 512;
    if (maxarr_.npar == 0) maxarr_.npar = 128;
    if (maxarr_.ncell == 0) maxarr_.ncell = 102400;
  }

  // The title is 50 characters; a shorter argument is never written past.
  const int tlen = std::min(title_len, 50);
  const char op = opt_len > 0 ? opt[0] : ' ';
  if (op == 'W' || op == 'w') {
    if (*irunx == 0) rl::unit::stop(" ? DETMAP-IRUNX=0 ON OUTPUT", kStopCode);
    dnout_(ierr, irun, irunx, isize, title, par, data, derr, tlen);
    return;
  }
  if (op != 'R' && op != 'r') rl::unit::stop("Detmap - NOT READ/WRITE OPTION", kStopCode);

  // Cleared before every read, whatever its outcome; the shared tables only
  // as far as they reach.
  std::memset(rsxt_.text, ' ', kRsxtClear);
  std::fill_n(detmapp_.value, std::clamp(maxarr_.npar, 0, kRawPars), 0.0f);
  std::fill_n(qcurvp_.value, std::clamp(maxarr_.nextra, 0, kExtraPars), 0.0f);
  if (maxarr_.ncell > 0) {
    std::fill_n(data, maxarr_.ncell, 0.0f);
    std::fill_n(derr, maxarr_.ncell, 0.0f);
  }
  if (*irunx != 0) {
    dnin_(ierr, irun, irunx, isize, title, par, data, derr, tlen);
    return;
  }
  raw_load(ierr, irun, isize, rl::Field(title, tlen), par, data, derr);
}
