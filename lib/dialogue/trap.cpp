// The interrupt trap: while armed, SIGINT (the console's Ctrl-C) only
// counts in stopcy and the dialogue gives up its current request.
#include <csignal>
#include <cstdlib>

#include "dialogue/dialogue.h"
#include "platform/platform.h"

static_assert(__atomic_always_lock_free(sizeof(int32_t), nullptr));

// Signal context: only the counter is touched.
extern "C" void cattrap(int) { __atomic_fetch_add(&stopcy_.nstop, 1, __ATOMIC_RELAXED); }

extern "C" void trapcy_() {
  __atomic_store_n(&stopcy_.nstop, 0, __ATOMIC_RELAXED);
  if (!rl::platform::arm_interrupt(cattrap)) {
    rl::platform::error_text(" Cannot set SIGINT \n");
    std::exit(1);
  }
}
