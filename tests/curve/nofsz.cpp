// The runtime ends a program on SIGXFSZ; ignoring it lets a write past the
// file size limit fail as on a full disk.
#include <csignal>

extern "C" void nofsz_() { std::signal(SIGXFSZ, SIG_IGN); }
