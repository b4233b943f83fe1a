// dnin: reads a 2-D detector file into the caller's arrays and the shared
// blocks. The dispatcher has set ierr to 0, defaulted the limits and
// cleared data and derr.
#include <algorithm>
#include <cstdlib>
#include <cstring>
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

struct Reader {
  int unit;
  bool trace;
  std::string label;

  void stage(const char* l, bool traced = true) {
    label = label16(l);
    if (trace && traced)
      rec::write_unit(6, "(' DNIN - debug reached test for ',a)", {rec::A(label)});
  }
};

}  // namespace

extern "C" void dnin_(int32_t* ierr, const int32_t* irun, const int32_t* irunx, int32_t* isize,
                      char* title, float* par, float* data, float* derr, int title_len) {
  using namespace rl::detector;
  Reader r{rsunit_.unit, debug_on(), label16("")};
  const std::string name = file_name(*irun, *irunx);
  const bool header_only = liminp_.header_only > 0;
  const int out = ttyio_.lunout;

  // The header-only read goes through the runtime's unit so that the caller
  // can go on reading the data block; other reads take the file in one go.
  // Either way the unit ends as the runtime would leave it: closed. A unit
  // still connected (a header-only read not closed) is closed first, so
  // every read starts at record 1.
  if (rl::unit::connected(r.unit)) rl::unit::close(r.unit);
  std::string whole;
  int how = !header_only && rl::file::read_whole(name, whole) ? 0 : 1;
  if (how == 1 && rl::unit::open(r.unit, name, rl::unit::Open::Old) != 0) how = -1;
  if (how < 0) {
    rec::write_unit(out, "(' No data found for run ',i6,' ext. ',i4)",
                    {rec::I(int32_t{*irun}), rec::I(int32_t{*irunx})});
    *ierr = -1;
    rl::unit::close(r.unit);
    return;
  }
  const bool on_unit = how == 1;
  rec::TextSource mem(whole);
  rec::UnitSource file(r.unit);
  rec::Source& src = on_unit ? static_cast<rec::Source&>(file) : mem;

  auto fail = [&]() {
    if (on_unit) rl::unit::close(r.unit);
    rec::write_unit(out, "(' ERROR ',A/' Currently reading : ',a)",
                    {rec::A(r.label), rec::A(name)});
    *ierr = -1;
  };

  r.stage("Title record");
  rl::Field ttl(title, title_len);
  ttl.blank();
  rl::assign(rginst_.name, "");
  if (rec::read("(A)", {rec::A(title, ttl.len)}, src) != rec::kOk) return fail();

  r.stage(" Key record");
  char key[4];
  if (rec::read("(A4,6X,A3)", {rec::A(key, 4), rec::A(rginst_.name, 3)}, src) != rec::kOk ||
      std::memcmp(key, "OKR ", 4) != 0)
    return fail();

  r.stage("Run/ext...");
  int32_t run[6] = {};
  if (rec::read("(8I10)", {rec::Is(run, 6)}, src) != rec::kOk || run[0] != *irun ||
      run[1] != *irunx)
    return fail();

  r.stage("Internal structu");
  isize[3] = run[2];
  isize[4] = run[3];
  // A negative dimension comes only from a damaged file: refused with the
  // cell count below, and never taken as the limit.
  const bool negative = run[2] < 0 || run[3] < 0;
  const int64_t nxy = int64_t{run[2]} * run[3];
  if (maxarr_.ncell <= 0 && !negative && nxy <= INT32_MAX)
    maxarr_.ncell = static_cast<int32_t>(nxy);

  r.stage("Too much data");
  if (negative || nxy > maxarr_.ncell) return fail();
  int32_t ver[6] = {};
  if (rec::read("(8I10)", {rec::Is(ver, 6)}, src) != rec::kOk) return fail();
  const int32_t nt = ver[1], np = ver[2], ne = ver[3], eflag = ver[5];

  r.stage("Data version>prg");
  if (ver[0] > 2) return fail();

  r.stage("Internal date");
  rl::assign(maname_.text, "");
  char prog[4], date[20];
  if (rec::read("(A4,2X,A20,4X,A30)", {rec::A(prog, 4), rec::A(date, 20), rec::A(maname_.text, 30)},
                src) != rec::kOk)
    return fail();

  // A new mask set up by the program survives the read; otherwise the
  // file's mask becomes the current one, marked as taken from a file.
  const bool new_mask = rl::view(newmask_.text) == "NEW MASK";
  if (!new_mask) rl::assign(mskflc_.text, rl::view(maname_.text).substr(6, 23));
  if (!rl::is_blank(rl::view(mskflc_.text)) && !new_mask) rl::assign(newmask_.text, "OLD MASK");

  // Counts above a table's capacity: every record is read, the table keeps
  // what it holds, and isize says how much that is.
  isize[0] = std::min(nt, kTextLines);
  isize[1] = np;
  isize[2] = std::min(ne, kExtraPars);
  isize[5] = eflag;

  // Negative counts come only from damaged files: refused where a count
  // above its limit is.
  if (nt != 0) {
    r.stage("Extra text", false);
    if (nt < 0 || nt > maxarr_.ntext) return fail();
    char spare[80];
    for (int i = 0; i < nt; ++i) {
      char* line = i < kTextLines ? qcurvc_.line[i] : spare;
      if (rec::read("(A80)", {rec::A(line, 80)}, src) != rec::kOk) return fail();
    }
  }

  r.stage("Parameters");
  if (np < 0 || np > maxarr_.npar) return fail();
  for (int i = 0; i < np; ++i) {
    char spare[30];
    std::memset(spare, ' ', sizeof spare);
    char* nm = i < kNames ? detmapd_.name[i] : spare;
    int st = rec::read("(F10.4,3x,A30)", {rec::Rs(&par[i], 1), rec::A(nm, 30)}, src);
    if (st == rec::kEnd) return fail();
    if (st != rec::kOk) {
      rec::write_unit(out, "(' Error reading parameter ',i3,2x,a)",
                      {rec::I(i + 1), rec::A(std::string_view(nm, 30))});
      return fail();
    }
  }

  r.stage("Extra parameters");
  if (ne < 0 || ne > maxarr_.nextra) return fail();
  // Five values a record; what lies past the table is read and dropped.
  for (int64_t at = 0; at < ne; at += 5) {
    float spare[5];
    float* to = at < kExtraPars ? qcurvp_.value + at : spare;
    if (rec::read("(5E16.8)", {rec::Rs(to, static_cast<int>(std::min<int64_t>(5, ne - at)))},
                  src) != rec::kOk)
      return fail();
  }

  if (header_only) {
    // Left connected at the first data record, for the caller's own READ.
    isize[3] = isize[4] = isize[5] = 0;
    return;
  }

  r.stage("READING DATA");
  if (nxy > 0 &&
      rec::read("(8(1x,E10.3))", {rec::Rs(data, static_cast<int>(nxy))}, src) != rec::kOk)
    return fail();

  r.stage("READING ERRORS");
  if (nxy > 0 && isize[5] > 0 &&
      rec::read("(8(1x,E10.3))", {rec::Rs(derr, static_cast<int>(nxy))}, src) != rec::kOk)
    return fail();

  if (on_unit) rl::unit::close(r.unit);
}
