// Defaults of the routines that a linking program may supply itself. They
// are weak: a program that defines its own wins at link time.
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "records/unit.h"

// Makes a pending prompt visible: every output unit is flushed.
extern "C" __attribute__((weak)) void flusht_(const int32_t* lun) {
  if (lun) rl::unit::flush(*lun);
  rl::unit::flush_all();
}

// Upper-cases the text in place.
extern "C" __attribute__((weak)) void toup_(char* txt, size_t len) {
  for (size_t i = 0; i < len; ++i)
    txt[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(txt[i])));
}
