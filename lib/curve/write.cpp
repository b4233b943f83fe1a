// Writing a curve file under the first free extension at or after the one
// proposed; an existing file is never overwritten.
#include <algorithm>
#include <ctime>
#include <string>

#include "curve/curvefile.h"
#include "curve/qcurv.h"
#include "records/file.h"
#include "records/format.h"
#include "records/unit.h"
#include "text/clock.h"
#include "text/field.h"

namespace rl::curve {

namespace {

// The new file, created so that it fails when the name exists (also when
// another program made it since the existence test). The runtime's own
// write, flush and close report no error on a full disk, so the bytes go out
// here and every write and the close are checked. The unit ends closed, as
// after an open and a close on it.
class NewFile {
 public:
  NewFile(int lun, std::string_view name) : lun_(lun), by_unit_(lun < 0) {
    if (by_unit_) {  // not a unit the runtime opens: it refuses, as before
      ok_ = unit::open(lun, name, unit::Open::New) == 0;
      return;
    }
    unit::close(lun);
    ok_ = file_.create(name);
  }
  bool created() const { return ok_; }
  // Writes the records (each ended by a line end) and closes: false on failure.
  bool write_and_close(std::string_view text) {
    if (by_unit_) {
      if (!text.empty()) text.remove_suffix(1);  // the unit ends the last record
      bool good = unit::write(lun_, text) == 0;
      return unit::close(lun_) == 0 && good;
    }
    bool good = file_.put(text);
    return file_.close() && good;
  }

 private:
  int lun_;
  bool by_unit_;
  file::NewFile file_;
  bool ok_ = false;
};

}  // namespace

int32_t write_curve(Call& c, const char* title, int title_len, const float* par,
                    const int32_t* npts, const float* xq, const float* sq,
                    const float* esq, const char* prog, int prog_len) {
  const int p = settings.mode;
  const char letter = p > 1 ? 'r' : 'g';

  c.at("EXTENSIONS 1-999 USED UP");
  for (int tries = 1;; ++tries) {
    if (tries > 1000) {
      c.fail();
      return -1;
    }
    c.build_name(letter);
    if (!unit::exists(std::string_view(c.name, 11))) break;
    if (++*c.irunx > 999) *c.irunx = 1;
  }

  // History: the caller's tag over "NOOP", printable characters only.
  history_tag(text(prog, prog_len), qcurvi_.text);
  Field(qcurvi_.text + 4, 20).set(date_text(std::time(nullptr)));

  // The blocks hold 10 lines and 20 values whatever limits the caller set.
  const int32_t nx = std::max(0, std::min({qcurvx_.ntext, qcurvl_.maxtxt, 10}));
  const int32_t ne = std::max(0, std::min({qcurvx_.npar, qcurvl_.maxpar, 20}));
  qcurvx_.ntext = nx;
  qcurvx_.npar = ne;
  settings.pdf = pdf_position(nx, ne, p <= 1);
  rgpdh_ = pdf_of(par, *npts);

  const std::string_view name(c.name, 11);
  c.at("OPENING OUTPUT");
  NewFile file(qcurvy_.lun, name);
  if (!file.created()) {
    c.fail();
    return -1;
  }
  c.at("WRITING FILE");

  if (std::string_view(newmask_.text + 4, 4) == "MASK") {
    Field m(mrname_.text);
    m.set("MASK: ");
    m.sub(7, 29).set(std::string_view(mskflc_.text, 23));
  }
  // Every record edited into one text, written in one go.
  std::string out;
  format(Records{text(title, title_len), p != 1, p <= 1, std::string_view(rginst_.name, 3),
                 c.irun, *c.irunx, *npts, nx, ne, std::string_view(qcurvi_.text, 4),
                 std::string_view(qcurvi_.text + 4, 20), view(mrname_.text), qcurvc_.line, par,
                 qcurvd_.name, qcurvp_.value, &rgpdh_, xq, sq, esq},
         out);
  if (!file.write_and_close(out)) {
    c.fail();
    return -1;
  }

  const int cmd_len = std::min(rgiex_.len, 80);
  if (cmd_len > 0) {
    std::string cmd(rgiec_.text, static_cast<size_t>(cmd_len));
    cmd += ' ';
    cmd.append(name);
    unit::shell(cmd);
  }
  return 0;
}

}  // namespace rl::curve
