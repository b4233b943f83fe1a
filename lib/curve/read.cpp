// Reading a curve file: every record checked against the request and the
// limits, in file order.
#include <algorithm>
#include <string>

#include "curve/qcurv.h"
#include "records/file.h"
#include "records/format.h"
#include "records/unit.h"
#include "text/field.h"

namespace rl::curve {

namespace {

int32_t parse(Call& c, rec::Source& src, char* title, int title_len, float* par,
              int32_t* npts, float* xq, float* sq, float* esq) {
  using rec::kOk;
  auto failed = [&c] { c.fail(); return -1; };

  c.at("TITLE RECORD");
  if (rec::read("(A)", {rec::A(title, title_len)}, src) != kOk) return failed();

  c.at(" KEY RECORD", false);
  char key[4];
  if (rec::read("(A4,6x,A3)", {rec::A(key, 4), rec::A(rginst_.name, 3)}, src) != kOk ||
      std::string_view(key, 4) != "OKR ")
    return failed();

  c.at("RUN/EXT RECORD");
  int32_t r3[6] = {};
  if (rec::read("(8I10)", {rec::Is(r3, 6)}, src) != kOk || r3[0] != c.irun ||
      r3[1] != *c.irunx)
    return failed();
  const int32_t n = r3[2], pdf = r3[5];

  c.at(" DESCRIPTORS");
  int32_t version = 0, nd = 0, ignored[2];
  if (rec::read("(8I10)", {get_i(version), get_i(qcurvx_.ntext), get_i(nd),
                           get_i(qcurvx_.npar), rec::Is(ignored, 2)}, src) != kOk)
    return failed();

  c.at(" VERSION");
  if (version > 1) return failed();

  c.at("HISTORY RECORD");
  if (rec::read("(A4,2X,A20,4X,A30)", {rec::A(qcurvi_.text, 4), rec::A(qcurvi_.text + 4, 20),
                                       rec::A(mrname_.text, 30)}, src) != kOk)
    return failed();

  for (auto& line : qcurvc_.line) assign(line, "");
  if (qcurvx_.ntext != 0) {
    c.at("TOO MUCH EXTRA TEXT");
    // The block holds 10 lines whatever limit the caller has set. A
    // negative count comes only from a damaged file.
    if (qcurvx_.ntext < 0 || qcurvx_.ntext > std::min(qcurvl_.maxtxt, 10)) return failed();
    for (int i = 0; i < qcurvx_.ntext; ++i) {
      c.at("EXTRA TEXT");
      if (rec::read("(A)", {rec::A(qcurvc_.line[i], 80)}, src) != kOk) return failed();
    }
  }

  c.at("PARAMETERS");
  // The name table and the caller's values hold 40 descriptors: a file that
  // announces more is refused here.
  if (nd < 1 || nd > 40) return failed();
  const rec::Format& fdesc = rec::format("(F10.4,3X,A30)");
  for (int k = 0; k < nd; ++k)
    if (rec::read(fdesc, {get_r(par[k]), rec::A(qcurvd_.name[k], 30)}, src) != kOk)
      return failed();

  c.at("TOO MANY EXTRA PARAMETERS");
  if (qcurvx_.npar < 0) return failed();
  if (qcurvx_.npar > 0) {
    if (qcurvx_.npar > std::min(qcurvl_.maxpar, 20) ||
        rec::read("(5E16.8)", {rec::Rs(qcurvp_.value, qcurvx_.npar)}, src) != kOk)
      return failed();
  }

  settings.pdf = pdf;
  if (pdf > 2) {
    c.at("PDF SECTION");
    if (rec::read("(8(I9,1X))", {rec::Is(rgpdh_.i, 8)}, src) != kOk ||
        rec::read("(5(E14.6,1X))", {rec::Rs(rgpdh_.r, 10)}, src) != kOk)
      return failed();
  }

  c.at("TOO MANY S(Q) DATA");
  if (qcurvl_.count < 1) qcurvl_.count = 1;
  if (n < 0 || n > qcurvl_.maxpts) return failed();

  c.at("READING S(Q) DATA");
  const rec::Format& fdata = rec::format("(3(1PE14.6,1X))");
  for (int32_t i = 0; i < n; ++i)
    if (rec::read(fdata, {get_r(xq[i]), get_r(sq[i]), get_r(esq[i])}, src) != kOk)
      return failed();

  *npts = n;
  return 0;
}

}  // namespace

int32_t read_curve(Call& c, char* title, int title_len, float* par, int32_t* npts,
                   float* xq, float* sq, float* esq) {
  c.build_name(settings.mode != 1 ? 'r' : 'g');
  c.at(" opening file");
  const int lun = qcurvy_.lun;
  std::string buf;
  // Whole-file path: the unit ends closed, as after an open and a close.
  if (lun >= 0 && file::read_whole(std::string_view(c.name, 11), buf)) {
    unit::close(lun);
    rec::TextSource src(buf);
    return parse(c, src, title, title_len, par, npts, xq, sq, esq);
  }
  if (unit::open(lun, std::string_view(c.name, 11), unit::Open::Old) != 0) {
    c.not_found();
    return -1;
  }
  rec::UnitSource src(lun);
  int32_t st = parse(c, src, title, title_len, par, npts, xq, sq, esq);
  if (st == 0) unit::close(lun);
  return st;
}

}  // namespace rl::curve
