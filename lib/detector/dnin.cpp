// dnin: reads a 2-D detector file into the caller's arrays and the shared
// blocks. The dispatcher has set ierr to 0, defaulted the limits and
// cleared data and derr.
#include <cstdlib>
#include <string>

#include "detector/mapfile.h"
#include "records/file.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "text/field.h"

namespace {

namespace rec = rl::rec;
using rl::detector::label16;

bool debug_on() {
  const char* v = std::getenv("SAS_DEBUG");
  return v && v[0] != '\0' && v[0] != ' ';
}

// The stage label traced on unit 6 itself, the messages on the output unit.
struct Reader final : rl::files::Report {
  int out;
  bool trace;
  std::string label = label16("");

  Reader(int o, bool t) : out(o), trace(t) {}
  void at(std::string_view l, bool traced) override {
    label = label16(l);
    if (trace && traced)
      rec::write_unit(6, "(' DNIN - debug reached test for ',a)", {rec::A(label)});
  }
  void say(std::string_view lines) override {
    if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
    rl::unit::write(out, lines);
  }
};

// A new mask set up by the program survives the read; otherwise the file's
// mask becomes the current one, marked as taken from a file.
void mask_rules() {
  const bool new_mask = rl::view(newmask_.text) == "NEW MASK";
  if (!new_mask) rl::assign(mskflc_.text, rl::view(maname_.text).substr(6, 23));
  if (!rl::is_blank(rl::view(mskflc_.text)) && !new_mask) rl::assign(newmask_.text, "OLD MASK");
}

}  // namespace

extern "C" void dnin_(int32_t* ierr, const int32_t* irun, const int32_t* irunx, int32_t* isize,
                      char* title, float* par, float* data, float* derr, int title_len) {
  using namespace rl::detector;
  const int unit = rsunit_.unit;
  Reader r(ttyio_.lunout, debug_on());
  const std::string name = file_name(*irun, *irunx);
  const bool header_only = liminp_.header_only > 0;

  // The header-only read goes through the runtime's unit so that the caller
  // can go on reading the data block; other reads take the file in one go.
  // Either way the unit ends as the runtime would leave it: closed. A unit
  // still connected (a header-only read not closed) is closed first, so
  // every read starts at record 1.
  if (rl::unit::connected(unit)) rl::unit::close(unit);
  rl::file::Records whole;
  int how = !header_only && whole.open(name) ? 0 : 1;
  if (how == 1 && rl::unit::open(unit, name, rl::unit::Open::Old) != 0) how = -1;
  if (how < 0) {
    r.say(not_found_line(*irun, *irunx));
    *ierr = -1;
    rl::unit::close(unit);
    return;
  }
  const bool on_unit = how == 1;
  rec::UnitSource file(unit, true);
  rec::Source& src = on_unit ? static_cast<rec::Source&>(file) : whole;

  char prog[4], date[20];
  const Places p{title, title_len,    rginst_.name, isize,  prog,          date,
                 maname_.text, qcurvc_.line, kTextLines, par, detmapd_.name, kNames,
                 qcurvp_.value, kExtraPars};
  const Limits lim{maxarr_.ntext, maxarr_.npar, maxarr_.nextra, &maxarr_.ncell, true};
  Head h;
  const bool good = read_head(src, p, lim, rl::files::Want{true, *irun, *irunx}, r, h);
  if (h.dated) mask_rules();
  if (good && header_only) {
    // Left connected at the first data record, for the caller's own READ.
    isize[3] = isize[4] = isize[5] = 0;
    return;
  }
  if (good && read_cells(src, h.cells, isize[5], data, derr, r)) {
    if (on_unit) rl::unit::close(unit);
    return;
  }
  if (on_unit) rl::unit::close(unit);
  r.say(read_failure(r.label, name));
  *ierr = -1;
}
