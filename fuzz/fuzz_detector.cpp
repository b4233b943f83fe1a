// The 2-D reader through the dispatcher, on any file: the input is the map
// file of run 1, extension 1. Each input is read whole, header only
// (through the unit, the file left connected) and whole under small limits;
// the header-only read must agree with the whole read on everything the
// header gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_common.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/files.hpp"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("SAS_DEBUG");
  unsetenv("SAS_EXTRA_T");
  rlfuzz::private_dir("detector");
  return 0;
}

namespace {

struct Limits {
  int32_t ntext, npar, nextra, ncell;
};

struct Result {
  int32_t ierr;
  int32_t isize[6];
  char title[50];
  float par[128];
  char text[10][80];
  float extra[20];
};

Result read_once(const Limits& lim, bool header_only) {
  maxarr_ = {lim.ntext, lim.npar, lim.nextra, lim.ncell};
  liminp_.header_only = header_only ? 1 : 0;
  std::memcpy(newmask_.text, "        ", 8);
  std::memset(mskflc_.text, ' ', 30);
  const size_t npar = static_cast<size_t>(std::max(lim.npar, 40));
  Guarded<char> title(50);
  Guarded<float> par(npar), map(static_cast<size_t>(lim.ncell)), err(map.size());
  Guarded<int32_t> isize(6);
  std::memset(isize.data(), 0, 6 * sizeof(int32_t));
  int32_t ierr = 7, irun = 1, irunx = 1;
  detmap_(&ierr, "R", &irun, &irunx, isize.data(), title.data(), par.data(), map.data(),
          err.data(), "FUZZ", 1, 50, 4);
  title.check("title");
  par.check("par");
  map.check("data");
  err.check("derr");
  isize.check("isize");
  RL_FUZZ_CHECK(ierr == 0 || ierr == -1);
  RL_FUZZ_CHECK(irunx == 1);
  const bool left_open = rl::unit::connected(rsunit_.unit);
  RL_FUZZ_CHECK(left_open == (header_only && ierr == 0));
  if (left_open) rl::unit::close(rsunit_.unit);

  Result r{};
  r.ierr = ierr;
  std::memcpy(r.isize, isize.data(), sizeof r.isize);
  std::memcpy(r.title, title.data(), 50);
  std::memcpy(r.par, par.data(), std::min<size_t>(npar, 128) * sizeof(float));
  std::memcpy(r.text, qcurvc_.line, sizeof r.text);
  std::memcpy(r.extra, qcurvp_.value, sizeof r.extra);
  if (ierr == 0) {
    // A count the reader accepts is never negative.
    RL_FUZZ_CHECK(r.isize[0] >= 0 && r.isize[0] <= 10);
    RL_FUZZ_CHECK(r.isize[1] >= 0 && r.isize[1] <= lim.npar);
    RL_FUZZ_CHECK(r.isize[2] >= 0 && r.isize[2] <= 20);
    RL_FUZZ_CHECK(r.isize[3] >= 0 && r.isize[4] >= 0);
    RL_FUZZ_CHECK(int64_t{r.isize[3]} * r.isize[4] <= lim.ncell);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::put_file("t000001.001", data, size);
  const Limits wide{512, 128, 25, 4096};
  Result whole = read_once(wide, false);
  Result head = read_once(wide, true);
  // A header the header-only read accepts is read the same by the whole
  // read, which may still fail later, in the data block.
  if (head.ierr == 0) {
    RL_FUZZ_CHECK(std::memcmp(head.title, whole.title, 50) == 0);
    RL_FUZZ_CHECK(std::memcmp(head.isize, whole.isize, 3 * sizeof(int32_t)) == 0);
    const int np = std::clamp(head.isize[1], 0, 128);
    RL_FUZZ_CHECK(std::memcmp(head.par, whole.par, static_cast<size_t>(np) * sizeof(float)) == 0);
    RL_FUZZ_CHECK(std::memcmp(head.text, whole.text, sizeof head.text) == 0);
    RL_FUZZ_CHECK(std::memcmp(head.extra, whole.extra, sizeof head.extra) == 0);
  } else {
    RL_FUZZ_CHECK(whole.ierr == -1);
  }
  // The typed read of the same file takes what the whole Fortran read takes
  // and gives the same values, where the two keep the same: the Fortran
  // tables hold 10 lines and 20 extra parameters (the typed value keeps
  // every line and refuses more than 20 extra parameters).
  auto m = reducelib::read_map("t000001.001", {.cells = 4096});
  if (whole.ierr == 0 && whole.isize[2] < 20 && whole.isize[0] < 10) {
    RL_FUZZ_CHECK(m.ok());
    RL_FUZZ_CHECK(m->nx == whole.isize[3] && m->ny == whole.isize[4]);
    RL_FUZZ_CHECK(m->descriptors.size() == static_cast<size_t>(whole.isize[1]));
    for (size_t k = 0; k < m->descriptors.size() && k < 128; ++k)
      RL_FUZZ_CHECK(std::memcmp(&m->descriptors[k].value, &whole.par[k], sizeof(float)) == 0);
    RL_FUZZ_CHECK(m->extra_lines.size() == static_cast<size_t>(whole.isize[0]));
    RL_FUZZ_CHECK(m->extra_params.size() == static_cast<size_t>(whole.isize[2]));
    RL_FUZZ_CHECK(m->errors.empty() == (whole.isize[5] <= 0 || m->data.empty()));
  }
  if (m.ok())
    RL_FUZZ_CHECK(m->nx >= 0 && m->ny >= 0 &&
                  m->data.size() == static_cast<size_t>(m->nx) * static_cast<size_t>(m->ny) &&
                  (m->errors.empty() || m->errors.size() == m->data.size()));
  read_once(Limits{3, 40, 5, 64}, false);
  rlfuzz::check_unchanged("t000001.001", data, size);
  return 0;
}
