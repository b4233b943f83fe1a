// dnout: writes a map as a new 2-D detector file, never over an existing
// one: the first free extension at or after the one asked for is taken.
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
#include "reducelib/text.h"
#include "text/field.h"

namespace {

namespace rec = rl::rec;

// One parameter record. A value that the four-decimal field cannot hold
// (-99999 to -10000) is given three decimals, which the reader takes back.
void parameter_record(int i, float v, std::string_view name, std::string& out) {
  const bool whole = i == 9 || i == 10;
  const size_t at = out.size();
  rec::write(whole ? "(F10.0,' ! ',A30)" : "(F10.4,' ! ',A30)", {rec::R(float{v}), rec::A(name)},
             out);
  if (!whole && out[at] == '*') {
    out.resize(at);
    rec::write("(F10.3,' ! ',A30)", {rec::R(float{v}), rec::A(name)}, out);
  }
}

// Values bounded for their fields.
float bounded(int i, const float* par) {
  if (i == 9 || i == 10) {
    float v = par[i - 1];
    if (i == 9 && v < 0.0f) v = 0.0f;
    if (i == 10 && v < -9999999.0f) v = 0.0f;
    if (v > 9999999.0f) v = 9999999.0f;
    return v;
  }
  float v = par[i - 1];
  if (v > 99999.0f) v = 99999.99f;
  if (v < -99999.0f) v = -9999.99f;
  return v;
}

}  // namespace

extern "C" void dnout_(int32_t* ierr, const int32_t* irun, int32_t* irunx, int32_t* isize,
                       char* title, float* par, float* data, float* derr, int title_len) {
  using namespace rl::detector;
  const int unit = rsunit_.unit;
  const int out = ttyio_.lunout;
  std::string label = label16("Opening file");
  std::string name;
  // Written by the system calls: the runtime's WRITE drops the errors of a
  // full disk, and a map lost without a message must not happen.
  rl::file::NewFile file;

  auto fail = [&]() {
    file.close();
    rl::unit::close(unit);
    rec::write_unit(out, "(' ERROR ',a/' WRITING', a)", {rec::A(label), rec::A(name)});
    *ierr = -1;
  };

  if (rserr_.no_errors == 1) isize[5] = 0;

  // Extension search: at most 1000 names, wrapping from 999 to 1.
  for (int tried = 0;;) {
    name = file_name(*irun, *irunx);
    // A run or extension without its digits has no file name of its own.
    if (name.find('*') != std::string::npos) return fail();
    if (!rl::unit::exists(name)) break;
    ++*irunx;
    if (++tried > 999) return fail();
    if (*irunx > 999) *irunx = 1;
  }

  // Counts above the tables' capacity are refused before anything is
  // created: the tables hold no more lines or values to write.
  const int32_t nt = isize[0], np = isize[1], ne = isize[2];
  if (nt > kTextLines || ne > kExtraPars) {
    label = label16("Key record");
    return fail();
  }

  // The unit is left as a create on it would leave it: closed; a unit the
  // runtime cannot open fails as the create would.
  if (rl::unit::connected(unit)) rl::unit::close(unit);
  if (unit < 0 || !file.create(name)) return fail();

  qcurvx_.npar = ne;
  const int64_t lines = int64_t{nt} + np + (int64_t{ne} + 4) / 5 + 5;
  const int32_t nlines = static_cast<int32_t>(std::clamp<int64_t>(lines, INT32_MIN, INT32_MAX));

  label = label16("Run record");
  std::string buf;
  rec::write("(A,I5,' lines+ I(x,y)//errI(x,y)')",
             {rec::A(rl::text(title, title_len)), rec::I(int32_t{nlines})}, buf);
  if (!file.put(buf)) return fail();

  // Records 2 to the end are edited into one text and written in one call.
  label = label16("Key record");
  buf.clear();
  rec::write("('OKR  SANS ',a3,'   ')", {rec::A(rl::view(rginst_.name).substr(0, 3))}, buf);
  const int32_t run[6] = {*irun, *irunx, isize[3], isize[4], nlines - 2, 0};
  const int32_t ver[6] = {2, nt, np, qcurvx_.npar, 0, isize[5]};
  rec::write("(8I10)", {rec::Is(run, 6)}, buf);
  rec::write("(8I10)", {rec::Is(ver, 6)}, buf);
  char date[20];
  nowstr_(date, 20);
  if (rl::view(newmask_.text) == "NEW MASK") {
    std::string m("MASK: ");
    m.append(rl::view(mskflc_.text).substr(0, 24));
    rl::assign(maname_.text, m);
  }
  rec::write("(A4,2X,A20,4X,A30)",
             {rec::A(rl::view(prnam_.text)), rec::A({date, 20}), rec::A(rl::view(maname_.text))},
             buf);
  if (nt > 0)
    rec::write("(A80)", {rec::As(static_cast<const char*>(qcurvc_.line[0]), 80, nt)}, buf);
  // Names past the table are blank; the values are all written.
  static const std::string kBlankName(30, ' ');
  for (int i = 1; i <= np; ++i)
    parameter_record(i, bounded(i, par),
                     i <= kNames ? std::string_view(detmapd_.name[i - 1], 30) : kBlankName, buf);
  if (ne > 0) rec::write("(5E16.8)", {rec::Rs(static_cast<const float*>(qcurvp_.value), ne)}, buf);
  const int64_t nxy = int64_t{isize[3]} * isize[4];
  const int ncell = static_cast<int>(std::clamp<int64_t>(nxy, 0, INT32_MAX));
  if (isize[4] > 0)
    rec::write("(8(1x,1PE10.3))", {rec::Rs(static_cast<const float*>(data), ncell)}, buf);
  if (isize[5] > 0)
    rec::write("(8(1x,1PE10.3))", {rec::Rs(static_cast<const float*>(derr), ncell)}, buf);
  if (!file.put(buf) || !file.close()) return fail();

  const char* cmd = std::getenv("SAS_EXTRA_T");
  if (cmd) {
    char value[80];
    rl::assign(value, cmd);
    int n = rl::used_length(rl::view(value));
    if (n != 0) {
      std::string line(value, static_cast<size_t>(n));
      line += ' ';
      line += name;
      line.resize(100, ' ');
      rl::unit::shell(line);
    }
  }
}
