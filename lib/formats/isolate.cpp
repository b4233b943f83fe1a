// The worker processes of the NXcanSAS reader: where the program is, how
// it is started and kept, and the way requests and results cross.
#include "formats/isolate.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "formats/nxcansas.h"
#include "formats/publish.h"
#include "formats/wire.h"

extern char** environ;

namespace reducelib::formats {

namespace {

// ---- Finding the program --------------------------------------------------

bool runnable(const std::string& p) {
  struct stat st{};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(p.c_str(), X_OK) == 0;
}

std::string folder_of(const std::string& p) {
  const size_t s = p.find_last_of('/');
  return s == std::string::npos ? "." : p.substr(0, s);
}

}  // namespace

std::string worker_program() {
  if (const char* e = std::getenv("REDUCELIB_WORKER"); e && *e) return runnable(e) ? e : "";
  // Beside the library that holds this code (the shared library, or the
  // program a static one is linked into), as installed: the tree may have
  // been moved since.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&worker_program), &info) && info.dli_fname) {
    const std::string from = folder_of(info.dli_fname);
    for (const char* rel : {RL_WORKER_FROM_LIBDIR, RL_WORKER_FROM_BINDIR})
      if (std::string p = from + "/" + rel; runnable(p)) return p;
  }
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    if (std::string p = folder_of(self) + "/" + RL_WORKER_FROM_BINDIR; runnable(p)) return p;
  }
  if (runnable(RL_WORKER_INSTALLED)) return RL_WORKER_INSTALLED;
  return "";
}

namespace {

std::string current_folder() {
  std::string b(4096, '\0');
  while (!::getcwd(b.data(), b.size())) {
    if (errno != ERANGE || b.size() > (1u << 20)) return "";
    b.resize(b.size() * 2);
  }
  b.resize(std::strlen(b.c_str()));
  return b;
}

// ---- The caller's side ------------------------------------------------------

struct Worker {
  pid_t pid = -1;
  int fd = -1;
};

void retire(Worker& w, bool kill) {
  if (w.fd >= 0) ::close(w.fd);
  if (w.pid > 0) {
    if (kill) ::kill(w.pid, SIGKILL);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  w = Worker{};
}

Result<Worker> start(const std::string& name) {
  const std::string program = worker_program();
  if (program.empty())
    return file_error(name, "cannot be read: the HDF5 reader program reducelib-worker is not "
                            "installed (or REDUCELIB_WORKER names no program)");
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return file_error(name, std::string("no socket for the HDF5 reader: ") + std::strerror(errno));
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_init(&attr);
  // The worker's end as fd 3; its standard input empty, its output on
  // standard error, so that nothing of it mixes with the caller's records.
  posix_spawn_file_actions_adddup2(&fa, sv[1], 3);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, 2, 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string parent = std::to_string(::getpid());
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
  Worker w;
  const int e = ::posix_spawn(&w.pid, program.c_str(), &fa, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(sv[1]);
  if (e != 0) {
    ::close(sv[0]);
    return file_error(name, "cannot be read: the HDF5 reader " + program +
                                " does not start: " + std::strerror(e));
  }
  w.fd = sv[0];
  return w;
}

// Idle workers, one per thread at a time. A forked copy of the caller
// starts its own: the workers it inherited answer its parent.
class Pool {
 public:
  Result<Worker> take(const std::string& name) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (owner_ != ::getpid()) {
        for (auto& w : idle_)
          if (w.fd >= 0) ::close(w.fd);
        idle_.clear();
        owner_ = ::getpid();
      }
      if (!idle_.empty()) {
        Worker w = idle_.back();
        idle_.pop_back();
        return w;
      }
    }
    return start(name);
  }
  void give(Worker w) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (owner_ == ::getpid() && idle_.size() < kMostIdle) {
        idle_.push_back(w);
        return;
      }
    }
    retire(w, false);
  }
  // At the caller's exit the workers see their socket close and end.
  ~Pool() {
    std::lock_guard<std::mutex> lock(mu_);
    if (owner_ == ::getpid())
      for (auto& w : idle_) retire(w, false);
  }

 private:
  static constexpr size_t kMostIdle = 64;
  std::mutex mu_;
  std::vector<Worker> idle_;
  pid_t owner_ = ::getpid();
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: threads may still read at exit
  return *p;
}

// What became of a worker that gave no complete answer to job on path: the
// Error of that file. The worker is ended.
Error worker_fault(Worker& w, Job job, const std::string& path, bool timed_out, int seconds) {
  const bool reading = job != Job::Export;
  if (timed_out) {
    retire(w, true);
    if (!reading)
      return file_error(path, "the conversion did not finish in " + std::to_string(seconds) + " s");
    return file_error(path, "the HDF5 library did not finish reading it in " +
                                std::to_string(seconds) + " s (damaged file?)");
  }
  // The worker is gone or said something else: its status tells which.
  ::close(w.fd);
  int status = 0;
  for (int k = 0; k < 200 && ::waitpid(w.pid, &status, WNOHANG) == 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (::kill(w.pid, SIGKILL) == 0)
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  w = Worker{};
  if (!reading)
    return file_error(path, "the converting process failed on it" +
                                (WIFSIGNALED(status)
                                     ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                     : std::string()));
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    return file_error(path, "the HDF5 library failed on it (signal " +
                                std::to_string(WTERMSIG(status)) + "): a damaged HDF5 file");
  return file_error(path, "the reading process failed on it (damaged file?)");
}

}  // namespace

Lane::~Lane() {
  if (pid_ <= 0) return;
  Worker w{pid_, fd_};
  // Requests left unanswered: the worker is busy with one of them.
  if (out_.empty()) pool().give(w);
  else retire(w, true);
}

void Lane::send(Job job, const std::string& path, const std::string& options, int seconds) {
  Out req;
  req.n(static_cast<uint64_t>(job));
  req.s(path);
  req.s(options);
  // Relative names mean what they mean to the caller now, whatever folder
  // the worker was started in.
  req.s(current_folder());
  if (out_.empty()) since_ = std::chrono::steady_clock::now();
  out_.push_back(Request{job, path, framed(req.b), seconds, false});
  if (pid_ > 0) out_.back().sent = send_all(fd_, out_.back().bytes);
}

Result<void> Lane::hold() {
  const std::string& path = out_.front().path;
  if (pid_ <= 0) {
    auto taken = pool().take(path);
    if (!taken) return taken.error();
    pid_ = taken->pid;
    fd_ = taken->fd;
    for (auto& r : out_) r.sent = false;
  }
  for (size_t k = 0; k < out_.size(); ++k) {
    Request& r = out_[k];
    if (r.sent) continue;
    if (send_all(fd_, r.bytes)) {
      r.sent = true;
      continue;
    }
    // With a request before it in flight, that one's answer tells what
    // became of the worker.
    if (k > 0) break;
    // Else the worker died idle (kept in the pool since): one new start.
    Worker w{pid_, fd_};
    retire(w, true);
    auto again = start(path);
    pid_ = -1;
    if (!again) return again.error();
    pid_ = again->pid;
    fd_ = again->fd;
    if (!send_all(fd_, r.bytes)) return file_error(path, "cannot be read: the HDF5 reader ended at once");
    r.sent = true;
  }
  return {};
}

Result<std::string> Lane::next() {
  const Job job = out_.front().job;
  const std::string path = out_.front().path;
  const int seconds = out_.front().seconds;
  auto fault = [&](Result<std::string> e) {
    out_.pop_front();
    since_ = std::chrono::steady_clock::now();
    return e;
  };
  if (auto held = hold(); !held) {
    if (pid_ > 0) {
      Worker w{pid_, fd_};
      retire(w, true);
      pid_ = -1;
    }
    return fault(held.error());
  }
  const auto deadline = since_ + std::chrono::seconds(seconds);
  uint64_t size = 0;
  int got = recv_all(fd_, reinterpret_cast<char*>(&size), sizeof size, deadline, true);
  std::string bytes;
  if (got == 1 && size <= kMostMessage) {
    bytes.resize(static_cast<size_t>(size));
    got = recv_all(fd_, bytes.data(), bytes.size(), deadline, true);
  } else if (got == 1) {
    got = 0;
  }
  if (got == 1) return fault(std::move(bytes));
  Worker w{pid_, fd_};
  pid_ = -1;
  return fault(worker_fault(w, job, path, got < 0, seconds));
}

Result<std::string> ask_worker(Job job, const std::string& path, const std::string& options,
                               int seconds) {
  Lane lane;
  lane.send(job, path, options, seconds);
  return lane.next();
}

namespace {

template <class T>
Result<std::vector<T>> read_kind(Job job, const std::string& path,
                                 std::vector<std::string>* notes, int seconds) {
  auto bytes = ask_worker(job, path, "", seconds);
  if (!bytes) return bytes.error();
  Result<std::vector<T>> r = Error{};
  std::vector<std::string> found;
  if (!decode(*bytes, r, found))
    return file_error(path, "the reading process failed on it (damaged file?)");
  if (notes) notes->insert(notes->end(), found.begin(), found.end());
  return r;
}

}  // namespace

Result<std::vector<Curve>> read_in_worker(Job job, const std::string& path,
                                          std::vector<std::string>* notes, int seconds) {
  return read_kind<Curve>(job, path, notes, seconds);
}

Result<std::vector<Map>> read_maps_in_worker(Job job, const std::string& path,
                                             std::vector<std::string>* notes, int seconds) {
  return read_kind<Map>(job, path, notes, seconds);
}

// ---- The worker's side ------------------------------------------------------

namespace {
bool worker_process = false;
pid_t watched_parent = 0;

// The worker ends with the process that started it, also while libhdf5 is
// busy (a hang on a damaged file): it is never left to PID 1. A timer
// rather than a thread, so that the worker stays single-threaded (glibc and
// libhdf5 then take their cheaper paths).
extern "C" void check_parent(int) {
  if (::getppid() != watched_parent) ::_exit(0);
}

void watch_parent(long parent) {
  if (parent <= 0) return;
  watched_parent = static_cast<pid_t>(parent);
  struct sigaction sa {};
  sa.sa_handler = check_parent;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGALRM, &sa, nullptr);
  const itimerval every{{0, 200000}, {0, 200000}};
  ::setitimer(ITIMER_REAL, &every, nullptr);
  check_parent(0);
}
}  // namespace

bool in_worker() { return worker_process; }

int serve_worker(int fd, long parent) {
  worker_process = true;
  watch_parent(parent);
  const auto never = std::chrono::steady_clock::time_point::max();
  for (;;) {
    uint64_t size = 0;
    if (recv_all(fd, reinterpret_cast<char*>(&size), sizeof size, never, false) != 1) return 0;
    if (size > (1u << 20)) return 2;
    std::string b(static_cast<size_t>(size), '\0');
    if (recv_all(fd, b.data(), b.size(), never, false) != 1) return 0;
    In in{b};
    const uint64_t job = in.n();
    const std::string path = in.s();
    const std::string options = in.s();
    const std::string folder = in.s();
    if (!in.ok) return 2;
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      const Error e = file_error(path, "the worker cannot go to the caller's folder " + folder);
      const std::string answer = static_cast<Job>(job) == Job::Export
                                     ? encode(Result<std::vector<std::string>>(e), {})
                                     : encode(Result<std::vector<Curve>>(e), {});
      if (!send_all(fd, framed(answer))) return 3;
      continue;
    }
    if (!send_all(fd, framed(run_job(static_cast<Job>(job), path, options)))) return 3;
  }
}

}  // namespace reducelib::formats
