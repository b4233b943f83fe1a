// The interrupt trap: while armed, SIGINT only counts in stopcy and the
// dialogue gives up its current request.
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "dialogue/dialogue.h"

static_assert(__atomic_always_lock_free(sizeof(int32_t), nullptr));

// Signal context: only the disposition and the counter are touched.
extern "C" void cattrap(int) {
  std::signal(SIGINT, SIG_IGN);
  __atomic_fetch_add(&stopcy_.nstop, 1, __ATOMIC_RELAXED);
  std::signal(SIGINT, cattrap);
}

extern "C" void trapcy_() {
  __atomic_store_n(&stopcy_.nstop, 0, __ATOMIC_RELAXED);
  if (std::signal(SIGINT, cattrap) == SIG_ERR) {
    static constexpr char msg[] = " Cannot set SIGINT \n";
    ssize_t r = ::write(2, msg, sizeof msg - 1);
    (void)r;
    std::exit(1);
  }
}
