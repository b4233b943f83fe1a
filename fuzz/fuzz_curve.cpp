// The 1-D curve reader on any file: the input is the curve file of run 1,
// extension 1, read once with the default limits and once with small ones.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_common.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/files.hpp"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("SAS_MODE");
  unsetenv("SAS_DEBUG");
  unsetenv("SAS_EXTRA_G");
  rlfuzz::private_dir("curve");
  return 0;
}

namespace {

// The Fortran read; true when it took the file.
bool read_once(int32_t maxpts, int32_t maxtxt, int32_t maxpar, int title_len) {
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
  if (ierr != 0) return false;

  // The typed read of the same file, with larger limits, takes what qcurv
  // takes and gives the same values.
  auto c = reducelib::read_curve("g000001.001");
  RL_FUZZ_CHECK(c.ok());
  RL_FUZZ_CHECK(c->run == 1 && c->ext == 1);
  RL_FUZZ_CHECK(c->q.size() == static_cast<size_t>(npts) && c->i.size() == c->q.size() &&
                c->di.size() == c->q.size());
  RL_FUZZ_CHECK(std::memcmp(c->q.data(), xq.data(), c->q.size() * sizeof(float)) == 0 &&
                std::memcmp(c->i.data(), sq.data(), c->q.size() * sizeof(float)) == 0 &&
                std::memcmp(c->di.data(), esq.data(), c->q.size() * sizeof(float)) == 0);
  RL_FUZZ_CHECK(c->descriptors.size() >= 1 && c->descriptors.size() <= 40);
  for (size_t k = 0; k < c->descriptors.size(); ++k)
    RL_FUZZ_CHECK(std::memcmp(&c->descriptors[k].value, &par.data()[k], sizeof(float)) == 0);
  RL_FUZZ_CHECK(c->extra_lines.size() == static_cast<size_t>(qcurvx_.ntext) &&
                c->extra_params.size() == static_cast<size_t>(qcurvx_.npar));
  RL_FUZZ_CHECK(c->title.size() <= 50 && c->instrument.size() <= 3);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::put_file("g000001.001", data, size);
  if (!read_once(180, 10, 20, 80)) {
    // What qcurv refuses under its default limits, the typed read may take
    // (more points): then within its own limits.
    auto c = reducelib::read_curve("g000001.001");
    RL_FUZZ_CHECK(c.ok() || !c.error().message.empty());
    if (c.ok()) RL_FUZZ_CHECK(c->q.size() <= 1000000 && c->extra_lines.size() <= 10);
  }
  read_once(3, 2, 4, 20);
  rlfuzz::check_unchanged("g000001.001", data, size);
  return 0;
}
