// trimmd, nowstr, fldate: the text and clock helpers of every unit.
#include <cstring>
#include <ctime>

#include "reducelib/text.h"
#include "platform/platform.h"
#include "text/clock.h"
#include "text/field.h"

extern "C" void trimmd_(const char* txt, int32_t* ntrim, int txt_len) {
  *ntrim = rl::used_length(rl::text(txt, txt_len));
}

extern "C" void nowstr_(char* stamp, int stamp_len) {
  rl::Field(stamp, stamp_len).set(rl::date_text(std::time(nullptr)));
}

extern "C" void fldate_(const char* fname, char* fdate, int fname_len, int fdate_len) {
  rl::Field out(fdate, fdate_len);
  out.blank();
  // The name buffer holds 99 characters and the zero byte: a longer name is
  // not cut (that could name another file); it is simply not examined.
  if (fname_len < 0 || fname_len > 99) return;
  char name[100] = {};
  std::memcpy(name, fname, static_cast<size_t>(fname_len));
  std::time_t t = 0;
  if (!rl::platform::modified(name, t)) return;
  out.set(rl::date_text(t));
}
