// The 1-D curve reader on any file: the input is the curve file of run 1,
// extension 1, read once with the default limits and once with small ones.
#include <cstdint>
#include <cstdlib>

#include "fuzz_common.h"
#include "records/unit.h"
#include "reducelib/curve.h"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("SAS_MODE");
  unsetenv("SAS_DEBUG");
  unsetenv("SAS_EXTRA_G");
  rlfuzz::private_dir("curve");
  return 0;
}

namespace {

void read_once(int32_t maxpts, int32_t maxtxt, int32_t maxpar, int title_len) {
  qcurvl_.maxpts = maxpts;
  qcurvl_.maxtxt = maxtxt;
  qcurvl_.maxpar = maxpar;
  Guarded<char> title(static_cast<size_t>(title_len));
  Guarded<float> par(40), xq(static_cast<size_t>(maxpts)), sq(xq.size()), esq(xq.size());
  int32_t ierr = 7, irun = 1, irunx = 1, npts = -12345;
  qcurv_(&ierr, "R", &irun, &irunx, title.data(), par.data(), &npts, xq.data(), sq.data(),
         esq.data(), "FUZZ", 1, title_len, 4);
  title.check("title");
  par.check("par");
  xq.check("xq");
  sq.check("sq");
  esq.check("esq");
  RL_FUZZ_CHECK(ierr == 0 || ierr == -1);
  RL_FUZZ_CHECK(irunx == 1);
  // A count the reader accepts is never negative.
  RL_FUZZ_CHECK(ierr == -1 || (npts >= 0 && npts <= maxpts));
  RL_FUZZ_CHECK(ierr == 0 || npts == -12345);
  RL_FUZZ_CHECK(ierr == -1 || (qcurvx_.ntext >= 0 && qcurvx_.ntext <= maxtxt));
  RL_FUZZ_CHECK(ierr == -1 || (qcurvx_.npar >= 0 && qcurvx_.npar <= maxpar));
  RL_FUZZ_CHECK(!rl::unit::connected(qcurvy_.lun));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::put_file("g000001.001", data, size);
  read_once(180, 10, 20, 80);
  read_once(3, 2, 4, 20);
  rlfuzz::check_unchanged("g000001.001", data, size);
  return 0;
}
