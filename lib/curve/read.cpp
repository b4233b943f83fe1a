// qcurv "R": the curve file of the run and extension asked for, read into
// the caller's arrays and the shared blocks.
#include <algorithm>
#include <string>

#include "curve/curvefile.h"
#include "curve/qcurv.h"
#include "records/file.h"
#include "records/format.h"
#include "records/unit.h"
#include "text/field.h"

namespace rl::curve {

namespace {

int32_t parse(Call& c, rec::Source& src, char* title, int title_len, float* par,
              int32_t* npts, float* xq, float* sq, float* esq) {
  char mode[4];
  const Places p{title,         title_len,      mode,          rginst_.name,
                 &qcurvx_.ntext, &qcurvx_.npar, qcurvi_.text,  mrname_.text,
                 qcurvc_.line,  par,            qcurvd_.name,  qcurvp_.value,
                 rgpdh_.i,      rgpdh_.r,       &settings.pdf, &qcurvl_.count};
  // The blocks hold 10 lines and 20 values whatever limits the caller set.
  const Limits lim{std::min(qcurvl_.maxtxt, 10), std::min(qcurvl_.maxpar, 20), qcurvl_.maxpts};
  Head h;
  if (!read_head(src, p, lim, rl::files::Want{true, c.irun, *c.irunx}, c, h) ||
      !read_points(src, h.n, xq, sq, esq, c)) {
    c.fail();
    return -1;
  }
  *npts = h.n;
  return 0;
}

}  // namespace

int32_t read_curve(Call& c, char* title, int title_len, float* par, int32_t* npts,
                   float* xq, float* sq, float* esq) {
  c.build_name(settings.mode != 1 ? 'r' : 'g');
  c.at(" opening file");
  const int lun = qcurvy_.lun;
  file::Records whole;
  // Regular-file path: the unit ends closed, as after an open and a close.
  if (lun >= 0 && whole.open(std::string_view(c.name, 11))) {
    unit::close(lun);
    return parse(c, whole, title, title_len, par, npts, xq, sq, esq);
  }
  if (unit::open(lun, std::string_view(c.name, 11), unit::Open::Old) != 0) {
    c.not_found();
    return -1;
  }
  rec::UnitSource src(lun, true);
  int32_t st = parse(c, src, title, title_len, par, npts, xq, sq, esq);
  if (st == 0) unit::close(lun);
  return st;
}

}  // namespace rl::curve
