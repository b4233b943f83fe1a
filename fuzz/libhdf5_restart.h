// A fault inside libhdf5 in the target's own process (a read of the image
// in memory can fault where the worker's read of the file did not): the
// input is kept apart as libhdf5's finding, never read again, and the
// target starts afresh from its corpus for the time that is left, so that
// a fault of the library never ends the run. A fault anywhere else goes on
// to the sanitizer's handler as before: a finding in our code.
#pragma once

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace rlfuzz::hdf5 {

struct Range {
  uintptr_t from, to;
};

// All fixed before any input, so that the handler only reads them.
inline std::vector<Range> library_code;      // libhdf5's executable segments
inline std::vector<Range> libc_code;         // the C library's
inline std::vector<std::string> restart_argv;
inline std::vector<char*> restart_ptrs;
inline std::vector<std::string> restart_env;  // the environment as the run began
inline std::vector<char*> restart_envp;
inline char start_dir[4096];                  // the folder the run began in
inline char time_flag[64];                   // -max_total_time=<left>
inline long deadline = 0;                    // CLOCK_REALTIME seconds
inline char input_name[512];                 // the read's input, in the working folder
inline char kept_name[4096];                 // where it goes when libhdf5 faults on it
inline volatile sig_atomic_t reading = 0;
inline struct sigaction previous[2];
inline std::set<std::string> kept;           // inputs kept apart by earlier starts

inline int code_of(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  std::vector<Range>* into = nullptr;
  if (std::strstr(name, "libhdf5")) into = &library_code;
  else if (std::strstr(name, "/libc.so")) into = &libc_code;
  if (!into) return 0;
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    const auto& ph = info->dlpi_phdr[k];
    if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X))
      into->push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
  }
  return 0;
}

inline bool in(const std::vector<Range>& code, uintptr_t pc) {
  for (const auto& r : code)
    if (pc >= r.from && pc < r.to) return true;
  return false;
}

inline void say(const char* s) {
  if (::write(2, s, std::strlen(s)) < 0) {
  }
}

// Decimal digits of v into out (no allocation: called in the handler).
inline void digits(long v, char* out) {
  char b[24];
  int n = 0;
  do {
    b[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 23);
  while (n > 0) *out++ = b[--n];
  *out = '\0';
}

inline void copy_input() {
  const int in = ::open(input_name, O_RDONLY);
  const int out = ::open(kept_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char b[65536];
  ssize_t n;
  while (in >= 0 && out >= 0 && (n = ::read(in, b, sizeof b)) > 0)
    if (::write(out, b, static_cast<size_t>(n)) != n) break;
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
}

inline void on_fault(int sig, siginfo_t* info, void* context) {
  bool library = false;
  if (reading) {
    // From the faulting frame outwards: libhdf5's fault when a frame of it
    // comes before any of ours, the C library's frames and one of the
    // sanitizer's (its memcpy, which every caller's memcpy is) aside. A
    // callback of ours that libhdf5 calls is ours.
    void* frames[32];
    const int n = ::backtrace(frames, 32);
    const auto* uc = static_cast<ucontext_t*>(context);
    const uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    int k = 0;
    while (k < n && reinterpret_cast<uintptr_t>(frames[k]) != pc) ++k;
    for (int binary = 0; k < n; ++k) {
      const auto f = reinterpret_cast<uintptr_t>(frames[k]);
      if (in(library_code, f)) {
        library = true;
        break;
      }
      if (!in(libc_code, f) && ++binary > 1) break;
    }
  }
  if (!library) {
    const struct sigaction& p = previous[sig == SIGBUS];
    ::sigaction(sig, &p, nullptr);
    if ((p.sa_flags & SA_SIGINFO) && p.sa_sigaction) p.sa_sigaction(sig, info, context);
    else ::raise(sig);
    return;
  }
  copy_input();
  say("libhdf5 faulted in this process (kept apart as ");
  say(kept_name);
  say("): the target starts again\n");
  if (deadline > 0) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long left = deadline - now.tv_sec;
    if (left < 1) ::_exit(0);
    std::strcpy(time_flag, "-max_total_time=");
    digits(left, time_flag + std::strlen(time_flag));
  }
  // The new start must not inherit the signal blocked while handled.
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGSEGV);
  sigaddset(&both, SIGBUS);
  ::sigprocmask(SIG_UNBLOCK, &both, nullptr);
  if (::chdir(start_dir) != 0) ::_exit(71);
  ::execve("/proc/self/exe", restart_ptrs.data(), restart_envp.data());
  ::_exit(70);
}

// Called from LLVMFuzzerInitialize with the arguments as given, before it
// changes the environment for the workers; findings is the folder of
// libhdf5's findings.
inline void prepare(int argc, char** argv, const std::string& findings) {
  if (!::getcwd(start_dir, sizeof start_dir)) std::strcpy(start_dir, ".");
  long seconds = 0;
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], "-max_total_time=", 16) == 0) seconds = std::atol(argv[k] + 16);
  // The end of the whole run, the same for every start of it.
  if (const char* d = std::getenv("RL_FUZZ_DEADLINE"); d && *d) {
    deadline = std::atol(d);
  } else if (seconds > 0) {
    deadline = static_cast<long>(std::time(nullptr)) + seconds;
    ::setenv("RL_FUZZ_DEADLINE", std::to_string(deadline).c_str(), 1);
  }
  for (int k = 0; k < argc; ++k)
    if (std::strncmp(argv[k], "-max_total_time=", 16) != 0) restart_argv.push_back(argv[k]);
  for (auto& a : restart_argv) restart_ptrs.push_back(a.data());
  if (deadline > 0) restart_ptrs.push_back(time_flag);
  restart_ptrs.push_back(nullptr);
  for (char** e = environ; *e; ++e) restart_env.push_back(*e);
  for (auto& e : restart_env) restart_envp.push_back(e.data());
  restart_envp.push_back(nullptr);
  if (DIR* d = ::opendir(findings.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strncmp(e->d_name, "here-", 5) == 0) kept.insert(e->d_name);
    ::closedir(d);
  }
}

// Called before the first input, when libFuzzer and the sanitizer have set
// their handlers.
inline void arm() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  ::dl_iterate_phdr(code_of, nullptr);
  void* warm[2];
  ::backtrace(warm, 2);  // loads the unwinder now, not in the handler
  struct sigaction sa {};
  sa.sa_sigaction = on_fault;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGSEGV, &sa, &previous[0]);
  ::sigaction(SIGBUS, &sa, &previous[1]);
}

// Around a read in this process of the input written to `input` in the
// working folder; `kept_as` is its name among libhdf5's findings.
inline void begin(const std::string& input, const std::string& findings,
                  const std::string& kept_as) {
  arm();
  std::snprintf(input_name, sizeof input_name, "%s", input.c_str());
  std::snprintf(kept_name, sizeof kept_name, "%s/%s", findings.c_str(), kept_as.c_str());
  reading = 1;
}

inline void end() { reading = 0; }

}  // namespace rlfuzz::hdf5
