// The platform services on Linux and the other POSIX systems.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Carries out the platform services through POSIX calls, with the results passed back as
// descriptors, booleans or sizes. Command lines go through the shell, while the move and copy
// helpers start their program directly from an argument vector, so names there need no quoting.
// Reads, writes and waits cut short by a signal are resumed, which matters because the interrupt
// handler installed here returns to the running program.
extern char** environ;

namespace rl::platform {

int shell(const std::string& command) { return std::system(command.c_str()); }

// In single quotes, each quote written as '\''.
std::string shell_quote(std::string_view s) {
  // For example, it's becomes 'it'\''s': the quoted text closes, an escaped quote follows, and
  // quoting opens again.
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  q += '\'';
  return q;
}

std::string_view dir_command() { return "ls -1       "; }

// O_CLOEXEC keeps the descriptor out of the programs that shell and run start.
int open_read(const std::string& name) { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

int create_new(const std::string& name) {
  // O_EXCL joins the existence test and the creation in one step, so an existing file is never
  // truncated; the umask narrows the 0666.
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool regular_size(int fd, long long& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = st.st_size;
  return true;
}

bool regular_file(const std::string& name, long long& size) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = st.st_size;
  return true;
}

bool is_directory(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long read_some(int fd, char* buf, std::size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, buf, n);
    if (r < 0 && errno == EINTR) continue;
    return r < 0 ? -1 : static_cast<long>(r);
  }
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take part of the text: if 4 of 10 bytes go out, the loop goes round again with
    // the other 6.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool close_fd(int fd) { return ::close(fd) == 0; }

bool modified(const std::string& name, std::time_t& t) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return false;
  t = st.st_mtime;
  return true;
}

bool local_time(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

void error_text(std::string_view text) {
  ssize_t r = ::write(2, text.data(), text.size());
  (void)r;
}

namespace {
void (*volatile g_handler)(int) = nullptr;

// Signal context: only the disposition and what the handler touches.
extern "C" void rl_platform_sigint(int sig) {
  // A further Ctrl-C while the handler runs is dropped instead of nesting; the last line arms the
  // signal again.
  std::signal(SIGINT, SIG_IGN);
  g_handler(sig);
  std::signal(SIGINT, rl_platform_sigint);
}
}  // namespace

bool arm_interrupt(void (*handler)(int)) {
  // Stored before the signal is armed, since an interrupt arriving in between would call a null
  // pointer.
  g_handler = handler;
  return std::signal(SIGINT, rl_platform_sigint) != SIG_ERR;
}

void sleep_seconds(unsigned s) {
  if (s > 0) ::sleep(s);
}

void sleep_ms(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // The remaining time is written back to left, so an interrupted pause resumes where it stopped;
  // 1500 ms starts as 1 s and 500000000 ns.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool list_matching(const std::string& pattern, const std::string& list) {
  shell("ls -1 " + pattern + " > " + shell_quote(list));
  return true;
}

namespace {
// Runs a program from an argument vector to completion; its status is not
// looked at.
std::string run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The vector must end in a null pointer; the others borrow the strings of args, which outlive
  // the call.
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) return "cannot run " + args[0] + ": " + std::strerror(rc);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {};
}
}  // namespace

std::string move_replace(const std::string& from, const std::string& to) {
  // The -- ends the options, so a name starting with a dash is still taken as a file.
  return run({"mv", "-f", "--", from, to});
}

std::string copy_into(const std::string& from, const std::string& dir) { return run({"cp", "--", from, dir}); }

}  // namespace rl::platform
