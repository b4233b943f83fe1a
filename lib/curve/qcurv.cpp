// qcurv: entry of the curve unit. The first call reads the run settings from
// the environment; every call checks the run and extension, then reads or
// writes one curve file.
#include <cstdlib>
#include <cstring>

#include "curve/qcurv.h"
#include "curve/curvefile.h"
#include "records/format.h"
#include "records/unit.h"
#include "text/field.h"

namespace rl::curve {

Settings settings;

namespace {

constexpr int kTerminal = 6;

// An environment value as a field of n characters (blank when unset).
template <size_t N>
void env_field(const char* var, char (&f)[N]) {
  const char* v = std::getenv(var);
  Field(f).set(v ? std::string_view(v) : std::string_view());
}

// Position (from 1) of the first blank, 0 when there is none.
template <size_t N>
int first_blank(const char (&f)[N]) {
  const void* p = std::memchr(f, ' ', N);
  return p ? static_cast<int>(static_cast<const char*>(p) - f) + 1 : 0;
}

void set_up(const char* prog, int prog_len) {
  assign(rgiec_.text, "");
  assign(mrname_.text, "");
  rgiex_.len = 0;
  char mode[50];
  env_field("SAS_MODE", mode);
  settings.mode = first_blank(mode);
  env_field("SAS_EXTRA_G", rgiec_.text);
  rgiex_.len = used_length(view(rgiec_.text));
  qcurvd_ = settings.mode == 1 ? qcurvs_ : qcurvr_;
  char debug[50];
  env_field("SAS_DEBUG", debug);
  settings.debug = first_blank(debug) != 1;
  if (qcurvy_.lunout == 0) qcurvy_.lunout = 6;
  if (qcurvl_.count < 1) qcurvl_.count = 1;
  if (qcurvl_.maxpts < 1) qcurvl_.maxpts = 180;
  if (qcurvl_.maxtxt < 1) qcurvl_.maxtxt = 10;
  if (qcurvl_.maxpar < 1) qcurvl_.maxpar = 20;
  qcurvl_.setup = 1;
  version_.word[1] = 2.3f;
  if (logus_.sw == 0.0f) {
    // The tag is always handed over as 4 characters, whatever the caller passed.
    char tag[4];
    Field(tag).set(text(prog, prog_len < 4 ? prog_len : 4));
    userlog_(tag, "sasuse.use", 4, 10);
  }
}

}  // namespace

void Call::at(std::string_view text, bool traced) {
  Field(step).set(text);
  if (traced && settings.debug)
    rec::write_unit(kTerminal, "(' QCURV - debug reached test for ',a)",
                    {rec::A(view(step))});
}

void Call::say(std::string_view lines) {
  if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
  unit::write(kTerminal, lines);
}

void Call::build_name(char letter) { Field(name).set(file_name(letter, irun, *irunx)); }

void Call::not_found() { say(not_found_line(irun, *irunx)); }

void Call::fail() {
  say(invalid_lines(view(step), view(name)));
  unit::close(qcurvy_.lun);
  not_found();
}

}  // namespace rl::curve

using namespace rl::curve;

extern "C" void qcurv_(int32_t* ierr, const char* opt, const int32_t* irun, int32_t* irunx,
                       char* title, float* par, int32_t* npts, float* xq, float* sq, float* esq,
                       const char* prog, int opt_len, int title_len, int prog_len) {
  if (qcurvl_.setup == 0) set_up(prog, prog_len);
  *ierr = 0;
  if (qcurvy_.lunout < 1) qcurvy_.lunout = 6;
  *ierr = -1;

  Call c;
  c.irun = *irun;
  c.irunx = irunx;
  c.at("run or extension");
  // Run numbers above 999999 fit neither the six digits of the name nor the
  // six columns of the not-found line: refused like any other bad run.
  if (c.irun <= 0 || c.irun > 999999 || *irunx < 0 || *irunx > 999) {
    c.fail();
    return;
  }
  logus_.lun = qcurvy_.lun;
  c.at("INPUT OPTION");
  // An empty operation text counts as an unknown letter.
  char op = opt_len > 0 ? opt[0] : ' ';
  if (op == 'R' || op == 'r')
    *ierr = read_curve(c, title, title_len, par, npts, xq, sq, esq);
  else if (op == 'W' || op == 'w')
    *ierr = write_curve(c, title, title_len, par, npts, xq, sq, esq, prog, prog_len);
  else
    c.fail();
}
