// The three readers as the fault tests' programs call them, with arrays as
// large as the default limits; each returns the reader's status.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/raw.h"

namespace faults {

// A line of the program's own on unit 6, in order with the library's.
inline void say(const std::string& s) { rl::unit::write(6, s); }

inline int32_t read_curve(int32_t run, int32_t ext, int32_t* npts_read = nullptr) {
  std::vector<float> par(40), q(180), s(180), e(180);
  char title[80];
  int32_t ierr = 0, npts = 0;
  qcurv_(&ierr, "R", &run, &ext, title, par.data(), &npts, q.data(), s.data(), e.data(), "FLT ",
         1, 80, 4);
  if (npts_read) *npts_read = npts;
  return ierr;
}

inline int32_t read_map(int32_t run, int32_t ext, bool header_only = false) {
  liminp_.header_only = header_only ? 1 : 0;
  int32_t isize[6] = {};
  std::vector<float> par(128), d(102400), e(102400);
  char title[50];
  int32_t ierr = 0;
  detmap_(&ierr, "R", &run, &ext, isize, title, par.data(), d.data(), e.data(), "FLT ", 1, 50, 4);
  liminp_.header_only = 0;
  return ierr;
}

inline int32_t read_raw(int32_t run) {
  int32_t ierr = 0, ntext, nrp[3], nipar, nlast, ncount = 0;
  char inst[4], id10[10], id20[20];
  std::vector<char> text(512);
  std::vector<float> rp1(512), rp2(512), rp3(512);
  std::vector<int32_t> ipar(512), counts(262100);
  numrd_(&ierr, &run, inst, id10, id20, &ntext, text.data(), &nrp[0], rp1.data(), &nrp[1],
         rp2.data(), &nrp[2], rp3.data(), &nipar, ipar.data(), &nlast, &ncount, counts.data(), 4,
         10, 20, 1);
  return ierr;
}

}  // namespace faults
