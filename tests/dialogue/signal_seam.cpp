// Test seam: a signal() that cannot install a SIGINT handler. Other
// signals are installed for real, so the runtime works as usual.
#include <signal.h>

extern "C" sighandler_t signal(int sig, sighandler_t handler) {
  if (sig == SIGINT) return SIG_ERR;
  struct sigaction sa = {}, old = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(sig, &sa, &old) != 0) return SIG_ERR;
  return old.sa_handler;
}
