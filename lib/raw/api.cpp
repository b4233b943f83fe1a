// The typed face of the raw unit: reducelib::read_raw, over the reader of
// numrd and intf. No shared block, unit, environment variable or terminal
// is used: calls on different files may run on several threads at once.
#include <algorithm>
#include <string>

#include "curve/report.h"
#include "curve/typed.h"
#include "curve/words.h"
#include "raw/reader.h"
#include "records/file.h"
#include "reducelib/files.hpp"

namespace reducelib {

namespace {

using rl::files::Kept;
using rl::files::trimmed_text;

// The Fortran reader's limits of the text and of each parameter block
// (maxtof words 1 and 2).
constexpr int32_t kText = 512, kParameters = 512;

Result<RawRun> read(const std::string& path, const ReadLimits& limits) {
  Kept st(16);
  // The name as numrd shows it: one blank after it.
  auto said = [&] {
    st.say(rl::raw::failure_lines(st.step(), path + " "));
    return st.lines();
  };
  st.at("opening file");
  rl::file::Records src;
  if (path.find('\0') != std::string::npos || !src.open(path))
    return rl::files::unopened(path, st.step_text(), said());

  RawRun run;
  char inst[4], id10[10], id20[20];
  std::string text(kText, ' ');
  for (auto& b : run.rpar) b.assign(kParameters, 0.0f);
  run.ipar.assign(kParameters, 0);
  run.medpar.assign(156, 0);
  int32_t ntext = 0, nrp[3] = {}, nipar = 0, nlast = 0, ncount = 0, nblk = -1, ierr = -1;
  rl::raw::Results r{&ntext, text.data(), {&nrp[0], &nrp[1], &nrp[2]},
                     {run.rpar[0].data(), run.rpar[1].data(), run.rpar[2].data()},
                     &nipar, run.ipar.data(), &nlast, &ncount, nullptr};
  r.medpar = run.medpar.data();
  r.grow = &run.counts;
  r.room = static_cast<size_t>(10 * (src.left() + 1));
  r.sizes = &run.spectrum_sizes;
  const int32_t lim[4] = {kText, kParameters, 0, std::max(limits.counts, 0)};
  // Any instrument: a typed read has no configured one.
  if (!rl::raw::read_head(src, st, nullptr, run.run, inst, 4, id10, 10, id20, 20) ||
      !rl::raw::read_body(src, &ierr, &nblk, r, lim, st)) {
    rl::files::Over over;
    if (st.step_text() == "too many data") over = {int64_t{ncount} + nlast, lim[3]};
    return rl::files::refused(rl::files::Kind::Raw, path, rl::files::file_head(path), st.step_text(),
                              said(), over);
  }

  run.instrument = trimmed_text({inst, 4});
  run.id10 = trimmed_text({id10, 10});
  run.id20 = trimmed_text({id20, 20});
  run.text = text.substr(0, static_cast<size_t>(ntext));
  for (int k = 0; k < 3; ++k) run.rpar[k].resize(static_cast<size_t>(nrp[k]));
  run.ipar.resize(static_cast<size_t>(nipar));
  run.counts.resize(static_cast<size_t>(ncount));
  return run;
}

}  // namespace

Result<RawRun> read_raw(const std::string& path, const ReadLimits& limits) {
  return rl::files::guarded(path, [&] { return read(path, limits); });
}

}  // namespace reducelib
