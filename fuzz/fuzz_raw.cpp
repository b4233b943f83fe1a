// The raw run reader on any file: the input is raw run 1 in the working
// directory. Each input is read by numrd (the whole-file path) and by the
// record-by-record path through the unit, under the same limits, and the
// two must give the same results; then once more under small limits and a
// block count taken from the input, and once as a body handed to intf on
// the unit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_common.h"
#include "raw/reader.h"
#include "records/unit.h"
#include "reducelib/files.hpp"
#include "reducelib/raw.h"

using rlfuzz::Guarded;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QEV_DATA_PATH");
  unsetenv("QEV_DEBUG");
  setenv("QEV_INSTRUMENT", "QX1", 1);
  rlfuzz::private_dir("raw");
  return 0;
}

namespace {

struct Out {
  int32_t lim[4];
  int32_t ierr = 7, ntext = -5, nrp[3] = {-5, -5, -5}, nipar = -5, nlast = -5, ncount = -5;
  char inst[4], id10[10], id20[20];
  Guarded<char> text;
  Guarded<float> rpar[3];
  Guarded<int32_t> ipar, counts;
  explicit Out(const int32_t (&l)[4])
      : lim{l[0], l[1], l[2], l[3]},
        text(static_cast<size_t>(l[0])),
        rpar{Guarded<float>(static_cast<size_t>(l[1])), Guarded<float>(static_cast<size_t>(l[1])),
             Guarded<float>(static_cast<size_t>(l[1]))},
        ipar(static_cast<size_t>(l[1])),
        counts(static_cast<size_t>(l[3])) {
    std::memset(inst, '#', 4);
    std::memset(id10, '#', 10);
    std::memset(id20, '#', 20);
  }
  rl::raw::Results results() {
    return {&ntext, text.data(), {&nrp[0], &nrp[1], &nrp[2]},
            {rpar[0].data(), rpar[1].data(), rpar[2].data()},
            &nipar, ipar.data(), &nlast, &ncount, counts.data()};
  }
  void check() {
    text.check("text");
    for (auto& r : rpar) r.check("rpar");
    ipar.check("ipar");
    counts.check("counts");
    RL_FUZZ_CHECK(ierr == 0 || ierr == -1);
    RL_FUZZ_CHECK(!rl::unit::connected(tofofc_.unit));
    if (ierr == 0) {
      // A count the reader accepts is never negative; -5 is a block the
      // block limit left unread.
      RL_FUZZ_CHECK(ntext >= 0 && ntext <= lim[0]);
      for (int32_t n : nrp) RL_FUZZ_CHECK(n == -5 || (n >= 0 && n <= lim[1]));
      RL_FUZZ_CHECK(nipar == -5 || (nipar >= 0 && nipar <= lim[1]));
      RL_FUZZ_CHECK(nlast == -5 || (nlast >= 0 && nlast <= lim[3]));
      RL_FUZZ_CHECK(ncount == -5 || (ncount >= 0 && ncount <= lim[3]));
    }
  }
};

void set_limits(const int32_t (&l)[4], int32_t nblk) {
  std::copy(l, l + 4, maxtof_.lim);
  lmminp_.nblk = nblk;
}

void by_numrd(Out& o, int32_t nblk) {
  set_limits(o.lim, nblk);
  const int32_t run = 1;
  auto r = o.results();
  numrd_(&o.ierr, &run, o.inst, o.id10, o.id20, r.ntext, r.text, r.nrp[0], r.rpar[0], r.nrp[1],
         r.rpar[1], r.nrp[2], r.rpar[2], r.nipar, r.ipar, r.nlast, r.ncount, r.counts, 4, 10, 20,
         1);
  o.check();
}

void by_unit(Out& o, int32_t nblk) {
  set_limits(o.lim, nblk);
  rl::raw::read_run(rl::raw::Path::Unit, &o.ierr, 1, o.inst, 4, o.id10, 10, o.id20, 20,
                    o.results());
  o.check();
}

template <class T>
bool same_cells(const Guarded<T>& a, const Guarded<T>& b) {
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rlfuzz::put_file("000001", data, size);

  const int32_t wide[4] = {512, 512, 20, 4096};
  Out a(wide), b(wide);
  by_numrd(a, -1);
  by_unit(b, -1);
  RL_FUZZ_CHECK(a.ierr == b.ierr);
  RL_FUZZ_CHECK(std::memcmp(a.inst, b.inst, 4) == 0 && std::memcmp(a.id10, b.id10, 10) == 0 &&
                std::memcmp(a.id20, b.id20, 20) == 0);
  RL_FUZZ_CHECK(a.ntext == b.ntext && a.nipar == b.nipar && a.nlast == b.nlast &&
                a.ncount == b.ncount && std::memcmp(a.nrp, b.nrp, sizeof a.nrp) == 0);
  RL_FUZZ_CHECK(same_cells(a.text, b.text) && same_cells(a.ipar, b.ipar) &&
                same_cells(a.counts, b.counts));
  for (int k = 0; k < 3; ++k) RL_FUZZ_CHECK(same_cells(a.rpar[k], b.rpar[k]));

  // The typed read takes what numrd takes under the same limits (any
  // instrument, though) and gives the same values.
  auto t = reducelib::read_raw("000001", {.counts = 4096});
  if (a.ierr == 0) {
    RL_FUZZ_CHECK(t.ok());
    RL_FUZZ_CHECK(t->text.size() == static_cast<size_t>(a.ntext) &&
                  std::memcmp(t->text.data(), a.text.data(), t->text.size()) == 0);
    for (int k = 0; k < 3; ++k)
      RL_FUZZ_CHECK(t->rpar[k].size() == static_cast<size_t>(a.nrp[k]) &&
                    std::memcmp(t->rpar[k].data(), a.rpar[k].data(),
                                t->rpar[k].size() * sizeof(float)) == 0);
    RL_FUZZ_CHECK(t->ipar.size() == static_cast<size_t>(a.nipar));
    RL_FUZZ_CHECK(t->counts.size() == static_cast<size_t>(a.ncount) &&
                  std::memcmp(t->counts.data(), a.counts.data(),
                              t->counts.size() * sizeof(int32_t)) == 0);
  }
  if (t.ok()) {
    size_t sum = 0;
    for (int32_t n : t->spectrum_sizes) sum += static_cast<size_t>(n);
    RL_FUZZ_CHECK(sum == t->counts.size() && t->counts.size() <= 4096);
  }

  const int32_t small[4] = {40, 6, 20, 30};
  Out c(small);
  by_numrd(c, static_cast<int32_t>(size % 9) - 1);

  // The same bytes as a body, on the unit, after the head.
  Out d(wide);
  set_limits(wide, -1);
  if (rl::unit::open(tofofc_.unit, "000001", rl::unit::Open::Old) == 0) {
    const int32_t idebug = 1;
    int32_t nblk = -1;
    d.ierr = -1;
    intf_(&d.ierr, &idebug, &nblk, &d.ntext, d.text.data(), &d.nrp[0], d.rpar[0].data(),
          &d.nrp[1], d.rpar[1].data(), &d.nrp[2], d.rpar[2].data(), &d.nipar, d.ipar.data(),
          &d.nlast, &d.ncount, d.counts.data(), 1);
    d.check();
  }
  rlfuzz::check_unchanged("000001", data, size);
  return 0;
}
