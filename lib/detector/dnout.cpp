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
    std::string lines = write_failure(label, name);
    lines.pop_back();
    rl::unit::write(out, lines);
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
  // Record 1 gives the title 50 columns whatever the caller's length: a
  // shorter title padded on the right, a longer one cut, so that the line
  // count stays in columns 51-55.
  char title50[50];
  rl::Field(title50, 50).set(rl::text(title, title_len));
  Records m{{title50, 50}, rl::view(rginst_.name).substr(0, 3),
            *irun, *irunx, isize[3], isize[4], nt, np, qcurvx_.npar, isize[5],
            rl::view(prnam_.text), {}, {}, qcurvc_.line,
            par, detmapd_.name, kNames, qcurvp_.value, data, derr};

  label = label16("Run record");
  std::string buf;
  format_first(m, buf);
  if (!file.put(buf)) return fail();

  // Records 2 to the end, written in pieces as they are edited.
  label = label16("Key record");
  char date[20];
  nowstr_(date, 20);
  if (rl::view(newmask_.text) == "NEW MASK") {
    std::string mask("MASK: ");
    mask.append(rl::view(mskflc_.text).substr(0, 24));
    rl::assign(maname_.text, mask);
  }
  m.date = {date, 20};
  m.mask = rl::view(maname_.text);
  buf.clear();
  auto put = [&](std::string_view piece) { return file.put(piece); };
  if (!format_rest(m, buf, put) || !file.close()) return fail();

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
