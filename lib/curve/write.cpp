// Writing a curve file under the first free extension at or after the one
// proposed; an existing file is never overwritten.
#include <algorithm>
#include <ctime>
#include <string>

#include "curve/qcurv.h"
#include "records/file.h"
#include "records/format.h"
#include "records/unit.h"
#include "text/clock.h"
#include "text/field.h"

namespace rl::curve {

namespace {

using rec::A;

// Drops the line end the engine puts after a record.
void edit_field(const rec::Format& f, float v, std::string& out) {
  out.clear();
  rec::write(f, {put_r(v)}, out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
}

// The 10 columns of descriptor k (from 1), read back as F10.4. Values that
// overflow their field after the replacements are written in a form that
// fits and reads back to the same value:
// - F10.4 fields (only -99999.0 .. -9999.99995 can overflow): the F11.4
//   digits without the point, which the reader takes with 4 implied
//   decimals ("-123456789" is -12345.6789);
// - F10.0 fields (only 1.0e9 and -1.0e8 can overflow): 1PE10.3.
void descriptor_field(int k, float v, std::string& field) {
  const bool counts = k == 9 || k == 10;
  edit_field(rec::format(counts ? "(F10.0)" : "(F10.4)"), v, field);
  if (field.empty() || field[0] != '*') return;
  if (!counts) {
    std::string wide;
    edit_field(rec::format("(F11.4)"), v, wide);
    wide.erase(std::remove(wide.begin(), wide.end(), '.'), wide.end());
    if (wide.size() <= 10 && wide.find('*') == std::string::npos) {
      field.assign(10 - wide.size(), ' ');
      field += wide;
      return;
    }
  }
  edit_field(rec::format("(1PE10.3)"), v, field);
}

// Replacements for values that cannot stand in their columns.
float clamp_descriptor(int k, float v) {
  if (k == 9) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0e9f) return 1.0e9f;
  } else if (k == 10) {
    if (v < -1.0e8f) return 0.0f;
    if (v > 1.0e9f) return 1.0e9f;
  } else {
    if (v > 99999.0f) return 99999.99f;
    if (v < -99999.0f) return -9999.99f;
  }
  return v;
}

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
  assign(qcurvi_.text, "NOOP");
  for (int i = 0; i < 4 && i < prog_len; ++i) {
    unsigned char ch = static_cast<unsigned char>(prog[i]);
    if (ch >= 32 && ch <= 122) qcurvi_.text[i] = static_cast<char>(ch);
  }
  Field(qcurvi_.text + 4, 20).set(date_text(std::time(nullptr)));

  // The blocks hold 10 lines and 20 values whatever limits the caller set.
  const int32_t nx = std::max(0, std::min({qcurvx_.ntext, qcurvl_.maxtxt, 10}));
  const int32_t ne = std::max(0, std::min({qcurvx_.npar, qcurvl_.maxpar, 20}));
  qcurvx_.ntext = nx;
  qcurvx_.npar = ne;
  const int32_t nlx = (ne + 4) / 5;
  const int32_t npl = p > 1 ? 0 : 3;
  const int32_t h = 5 + nx + 32 + nlx + npl;
  const int32_t pdf = p > 1 ? 0 : 2 + nx + 32 + nlx;
  settings.pdf = pdf;

  rgpdh_ = rgpdh_block{};
  rgpdh_.i[0] = *npts;
  rgpdh_.i[7] = 6;
  rgpdh_.r[0] = par[7];
  rgpdh_.r[1] = 100.0f * par[4];
  rgpdh_.r[3] = 1.0f;
  rgpdh_.r[4] = 0.1f * par[5];
  rgpdh_.r[5] = par[20];

  const std::string_view name(c.name, 11);
  c.at("OPENING OUTPUT");
  NewFile file(qcurvy_.lun, name);
  if (!file.created()) {
    c.fail();
    return -1;
  }
  c.at("WRITING FILE");

  // Every record edited into one text, written in one go.
  std::string out;
  const int32_t n = *npts;
  out.reserve(static_cast<size_t>(h + 1) * 82 + static_cast<size_t>(std::max(n, 0)) * 46);
  rec::write("(A50,I5,' lines+(Q, I(Q), errI(Q))' )", {A(text(title, title_len)), put_i(h)}, out);
  rec::write(p == 1 ? "(A4,' SANS',1X,A3,'  ')" : "(A4,' REFX',1X,A3,'  ')",
             {A("OKR "), A(std::string_view(rginst_.name, 3))}, out);
  rec::write("(8I10)", {put_i(c.irun), put_i(*c.irunx), put_i(n), put_i(1), put_i(h - 2), put_i(pdf)}, out);
  rec::write("(8I10)", {put_i(1), put_i(nx), put_i(32), put_i(ne), put_i(npl), put_i(1)}, out);
  if (std::string_view(newmask_.text + 4, 4) == "MASK") {
    Field m(mrname_.text);
    m.set("MASK: ");
    m.sub(7, 29).set(std::string_view(mskflc_.text, 23));
  }
  rec::write("(A4,2X,A20,4X,A30)", {A(std::string_view(qcurvi_.text, 4)),
                                    A(std::string_view(qcurvi_.text + 4, 20)),
                                    A(view(mrname_.text))}, out);
  for (int i = 0; i < nx; ++i) rec::write("(A)", {A(view(qcurvc_.line[i]))}, out);
  std::string field;
  for (int k = 1; k <= 32; ++k) {
    descriptor_field(k, clamp_descriptor(k, par[k - 1]), field);
    out += field;
    out += " ! ";
    out.append(qcurvd_.name[k - 1], 30);
    out += '\n';
  }
  if (ne > 0) rec::write("(5E16.8)", {put_rs(qcurvp_.value, ne)}, out);
  if (npl > 0) {
    rec::write("(8(I9,1X))", {put_is(rgpdh_.i, 8)}, out);
    rec::write("(5(E14.6,1X))", {put_rs(rgpdh_.r, 10)}, out);
  }
  const rec::Format& fdata = rec::format("(3(1PE14.6,1X))");
  for (int32_t i = 0; i < n; ++i) rec::write(fdata, {put_r(xq[i]), put_r(sq[i]), put_r(esq[i])}, out);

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
