// kbline: a short prompt, one typed line into the line block and, when
// values are wanted, the line decoded; a refused line is asked for again.
#include <string>

#include "dialogue/dialogue.h"
#include "records/format.h"
#include "records/unit.h"
#include "text/field.h"

extern "C" void kbline_() {
  if (rl::dialogue::interrupted()) {
    tin_.lstat = -1;
    return;
  }
  rl::Field line(tinc_.tline);
  std::string rec;
  for (;;) {
    line.blank();
    tin_.lstat = 0;
    // Only printable characters up to 'z' reach the terminal.
    for (char& c : tinc_.tprompt) {
      auto u = static_cast<unsigned char>(c);
      if (u < 32 || u > 122) c = ' ';
    }
    if (!rl::is_blank(rl::view(tinc_.tprompt)))
      rl::rec::write_unit(tin_.lunout, "(1x,A4,'>',$)", {rl::rec::A(rl::view(tinc_.tprompt))});
    rl::dialogue::flush_before_read(tin_.lunin);
    // A read error ends the request like the end of input: retrying a
    // unit that fails would never end.
    if (rl::unit::read(tin_.lunin, rec) != 0) {
      tin_.lstat = -1;
      return;
    }
    line.set(rec);
    if (tin_.nwant <= 0) return;
    int32_t ierr = 0;
    numpar_(&ierr);
    if (ierr >= 0) return;
  }
}
