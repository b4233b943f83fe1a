// Internal pieces shared by the dialogue routines.
#pragma once
#include <cstdint>

#include "reducelib/dialogue.h"
#include "text/field.h"  // brings the shared blocks in (platform/link.h)

// Supplied by the linking program, or the library's default.
extern "C" void flusht_(const int32_t* lun);

namespace rl::dialogue {

// The counter is bumped in signal context: one fresh, lock-free load.
inline bool interrupted() {
  return __atomic_load_n(&stopcy_.nstop, __ATOMIC_RELAXED) != 0;
}

// Makes pending terminal output visible before a read. The program's
// flusht gets a copy: nothing is read back.
inline void flush_before_read(int32_t lun) { flusht_(&lun); }

}  // namespace rl::dialogue
