// Library-side reads and writes of units 5 and 6, called from the Fortran
// main program of the gateway test.
#include <cstring>
#include <string>

#include "records/unit.h"
#include "text/field.h"

extern "C" void libread_(char* buf, int* ios, int len) {
  std::string rec;
  *ios = rl::unit::read(5, rec);
  rl::Field(buf, len).set(rec);
}

extern "C" void libwrite_(const char* s, int len) { rl::unit::write(6, rl::text(s, len)); }

extern "C" void libprompt_(const char* s, int len) { rl::unit::write(6, rl::text(s, len), false); }
