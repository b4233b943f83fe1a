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

extern char** environ;

namespace reducelib::formats {

namespace {

// Lengths and values in the machine's own layout (the worker is built with
// the library).
struct Out {
  std::string b;
  void n(uint64_t v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void s(const std::string& v) { n(v.size()); b += v; }
  void f(const std::vector<float>& v) {
    n(v.size());
    if (!v.empty()) b.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
  }
  void strings(const std::vector<std::string>& v) {
    n(v.size());
    for (const auto& x : v) s(x);
  }
};

struct In {
  std::string_view b;
  bool ok = true;
  uint64_t n() {
    uint64_t v = 0;
    if (b.size() < sizeof v) { ok = false; return 0; }
    std::memcpy(&v, b.data(), sizeof v);
    b.remove_prefix(sizeof v);
    return v;
  }
  std::string s() {
    const uint64_t k = n();
    if (k > b.size()) { ok = false; return {}; }
    std::string v(b.substr(0, k));
    b.remove_prefix(k);
    return v;
  }
  std::vector<float> f() {
    const uint64_t k = n();
    if (k > b.size() / sizeof(float)) { ok = false; return {}; }
    std::vector<float> v(k);
    if (k) std::memcpy(v.data(), b.data(), k * sizeof(float));
    b.remove_prefix(k * sizeof(float));
    return v;
  }
  std::vector<std::string> strings() {
    const uint64_t k = n();
    std::vector<std::string> v;
    for (uint64_t i = 0; i < k && ok; ++i) v.push_back(s());
    return v;
  }
};

void put_error(Out& o, const Error& e) {
  o.s(e.path);
  o.s(e.step);
  o.s(e.message);
}

Error get_error(In& in) {
  Error e;
  e.path = in.s();
  e.step = in.s();
  e.message = in.s();
  return e;
}

}  // namespace

std::string encode(const Result<std::vector<std::string>>& r,
                   const std::vector<std::string>& notes) {
  Out o;
  o.strings(notes);
  o.n(r.ok());
  if (!r) put_error(o, r.error());
  else o.strings(*r);
  return o.b;
}

bool decode(std::string_view bytes, Result<std::vector<std::string>>& r,
            std::vector<std::string>& notes) {
  In in{bytes};
  notes = in.strings();
  if (!in.n()) r = get_error(in);
  else r = in.strings();
  return in.ok && in.b.empty();
}

std::string encode(const Result<std::vector<Curve>>& r, const std::vector<std::string>& notes) {
  Out o;
  o.strings(notes);
  o.n(r.ok());
  if (!r) {
    put_error(o, r.error());
    return o.b;
  }
  o.n(r->size());
  for (const auto& c : *r) {
    o.s(c.title);
    o.n(static_cast<uint32_t>(c.run));
    o.n(static_cast<uint32_t>(c.ext));
    o.n(c.reflectometry);
    o.s(c.instrument);
    o.n(c.descriptors.size());
    for (const auto& d : c.descriptors) {
      o.s(d.name);
      o.f({d.value});
    }
    o.s(c.history.program);
    o.s(c.history.date);
    o.s(c.history.mask);
    o.strings(c.extra_lines);
    o.f(c.extra_params);
    o.f(c.q);
    o.f(c.i);
    o.f(c.di);
  }
  return o.b;
}

bool decode(std::string_view bytes, Result<std::vector<Curve>>& r,
            std::vector<std::string>& notes) {
  In in{bytes};
  notes = in.strings();
  if (!in.n()) {
    r = get_error(in);
    return in.ok && in.b.empty();
  }
  std::vector<Curve> curves;
  const uint64_t n = in.n();
  for (uint64_t k = 0; k < n && in.ok; ++k) {
    Curve c;
    c.title = in.s();
    c.run = static_cast<int32_t>(in.n());
    c.ext = static_cast<int32_t>(in.n());
    c.reflectometry = in.n() != 0;
    c.instrument = in.s();
    const uint64_t nd = in.n();
    for (uint64_t i = 0; i < nd && in.ok; ++i) {
      Descriptor d;
      d.name = in.s();
      const auto v = in.f();
      d.value = v.empty() ? 0.0f : v[0];
      c.descriptors.push_back(std::move(d));
    }
    c.history.program = in.s();
    c.history.date = in.s();
    c.history.mask = in.s();
    c.extra_lines = in.strings();
    c.extra_params = in.f();
    c.q = in.f();
    c.i = in.f();
    c.di = in.f();
    curves.push_back(std::move(c));
  }
  r = std::move(curves);
  return in.ok && in.b.empty();
}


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

// ---- Both sides of the socket ---------------------------------------------

bool send_all(int fd, std::string_view b) {
  while (!b.empty()) {
    // MSG_NOSIGNAL: a worker gone is an error here, not a SIGPIPE that
    // would end the caller's program.
    const ssize_t n = ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    b.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string framed(std::string_view payload) {
  const uint64_t n = payload.size();
  std::string b(reinterpret_cast<const char*>(&n), sizeof n);
  b += payload;
  return b;
}

// Reads exactly n bytes; deadline_ms < 0 waits for ever. 1: done, 0: end of
// stream or error, -1: time out.
int recv_all(int fd, char* p, size_t n, std::chrono::steady_clock::time_point deadline,
             bool timed) {
  while (n > 0) {
    int wait = -1;
    if (timed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return -1;
      wait = static_cast<int>(std::min<long long>(left, 1000));
    }
    pollfd q{fd, POLLIN, 0};
    const int k = ::poll(&q, 1, wait);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return 0;
    if (k == 0) continue;
    const ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return 1;
}

std::string current_folder() {
  std::string b(4096, '\0');
  while (!::getcwd(b.data(), b.size())) {
    if (errno != ERANGE || b.size() > (1u << 20)) return "";
    b.resize(b.size() * 2);
  }
  b.resize(std::strlen(b.c_str()));
  return b;
}

// Requests and answers larger than this are damaged.
constexpr uint64_t kMostMessage = uint64_t{1} << 34;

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

}  // namespace

Result<std::string> ask_worker(Job job, const std::string& path, const std::string& options,
                               int seconds) {
  auto taken = pool().take(path);
  if (!taken) return taken.error();
  Worker w = *taken;
  Out req;
  req.n(static_cast<uint64_t>(job));
  req.s(path);
  req.s(options);
  // Relative names mean what they mean to the caller now, whatever folder
  // the worker was started in.
  req.s(current_folder());
  if (!send_all(w.fd, framed(req.b))) {
    // A worker kept idle may have died since: one new start.
    retire(w, true);
    taken = start(path);
    if (!taken) return taken.error();
    w = *taken;
    if (!send_all(w.fd, framed(req.b))) {
      retire(w, true);
      return file_error(path, "cannot be read: the HDF5 reader ended at once");
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  uint64_t size = 0;
  int got = recv_all(w.fd, reinterpret_cast<char*>(&size), sizeof size, deadline, true);
  std::string bytes;
  if (got == 1 && size <= kMostMessage) {
    bytes.resize(static_cast<size_t>(size));
    got = recv_all(w.fd, bytes.data(), bytes.size(), deadline, true);
  } else if (got == 1) {
    got = 0;
  }
  if (got != 1) {
    const bool reading = job != Job::Export;
    if (got < 0) {
      retire(w, true);
      if (!reading)
        return file_error(path, "the conversion did not finish in " + std::to_string(seconds) +
                                    " s");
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
    if (!reading)
      return file_error(path, "the converting process failed on it" +
                                  (WIFSIGNALED(status) ? " (signal " +
                                                             std::to_string(WTERMSIG(status)) + ")"
                                                       : std::string()));
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
      return file_error(path, "the HDF5 library failed on it (signal " +
                                  std::to_string(WTERMSIG(status)) + "): a damaged HDF5 file");
    return file_error(path, "the reading process failed on it (damaged file?)");
  }
  pool().give(w);
  return bytes;
}

Result<std::vector<Curve>> read_in_worker(Job job, const std::string& path,
                                          std::vector<std::string>* notes, int seconds) {
  auto bytes = ask_worker(job, path, "", seconds);
  if (!bytes) return bytes.error();
  Result<std::vector<Curve>> r = Error{};
  std::vector<std::string> found;
  if (!decode(*bytes, r, found))
    return file_error(path, "the reading process failed on it (damaged file?)");
  if (notes) notes->insert(notes->end(), found.begin(), found.end());
  return r;
}

// ---- The worker's side ------------------------------------------------------

namespace {
bool worker_process = false;
}  // namespace

bool in_worker() { return worker_process; }

int serve_worker(int fd, long parent) {
  worker_process = true;
  // The worker ends with the process that started it, also while libhdf5
  // is busy (a hang on a damaged file): it is never left to PID 1.
  std::thread([parent] {
    for (;;) {
      if (parent > 0 && ::getppid() != parent) ::_exit(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }).detach();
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
