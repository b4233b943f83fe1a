// The child process of a reader and the way its results come back.
#include "formats/isolate.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "formats/publish.h"

namespace reducelib::formats {

namespace {

// Results as bytes: lengths and values in the machine's own layout (the
// child is a copy of the same program).
struct Out {
  // Bytes in the order they were appended, with no tags or field names. In must take them back in
  // exactly the same order.
  std::string b;
  // Every count, flag and integer takes eight bytes, whatever its type was.
  void n(uint64_t v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); }
  // The length goes first, so text may hold newlines or zero bytes. "abc" takes 8 + 3 = 11 bytes.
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
  // The part not yet read. It is a view, so the bytes it was made from must outlive the In.
  std::string_view b;
  // Goes false at the first short or impossible field and is not set back. Later calls may still
  // return values, so results count only while this is true.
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
    // The length is checked against what is left before anything is allocated, so a bad count
    // cannot ask for huge memory.
    if (k > b.size()) { ok = false; return {}; }
    std::string v(b.substr(0, k));
    b.remove_prefix(k);
    return v;
  }
  std::vector<float> f() {
    const uint64_t k = n();
    // Dividing the bytes left avoids the overflow that k * sizeof(float) could have. With 10 bytes
    // left two floats fit, so a count of 3 is refused.
    if (k > b.size() / sizeof(float)) { ok = false; return {}; }
    std::vector<float> v(k);
    if (k) std::memcpy(v.data(), b.data(), k * sizeof(float));
    b.remove_prefix(k * sizeof(float));
    return v;
  }
  std::vector<std::string> strings() {
    const uint64_t k = n();
    std::vector<std::string> v;
    // Testing ok in the loop ends it at the first string that fails, however large the count was.
    for (uint64_t i = 0; i < k && ok; ++i) v.push_back(s());
    return v;
  }
};

// Writes the notes, a success flag, then either the three error texts or the curves. decode()
// mirrors this field by field, so a field added or moved here must change there too.
std::string encode(const Result<std::vector<Curve>>& r, const std::vector<std::string>& notes) {
  Out o;
  o.strings(notes);
  o.n(r.ok());
  if (!r) {
    o.s(r.error().path);
    o.s(r.error().step);
    o.s(r.error().message);
    return o.b;
  }
  o.n(r->size());
  for (const auto& c : *r) {
    o.s(c.title);
    // Through uint32_t and back through int32_t a negative number survives: -1 travels as
    // 4294967295 and returns as -1.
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

bool decode(std::string_view bytes, Result<std::vector<Curve>>& r, std::vector<std::string>& notes) {
  In in{bytes};
  notes = in.strings();
  // A missing flag also reads as 0 and takes this branch, but ok is then false and the result is
  // rejected.
  if (!in.n()) {
    Error e;
    e.path = in.s();
    e.step = in.s();
    e.message = in.s();
    r = e;
    return in.ok;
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
  // Bytes left over are as wrong as bytes missing: either means the two sides disagree about the
  // layout.
  return in.ok && in.b.empty();
}

}  // namespace

Result<std::vector<Curve>> isolated(const std::string& name, const CurveReader& read,
                                    std::vector<std::string>* notes, int seconds) {
  int fd[2];
  if (::pipe(fd) != 0) return file_error(name, std::string("no pipe: ") + std::strerror(errno));
  // The child gets a copy of the whole process, so read can use whatever it captured. What it
  // changes there is lost, except for the bytes sent through the pipe.
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fd[0]);
    ::close(fd[1]);
    return file_error(name, std::string("no child process: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // A crash of the child is a signal its parent sees, whatever handlers
    // the program (or a sanitizer) set.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, SIG_DFL);
    ::close(fd[0]);
    std::vector<std::string> found;
    // found is passed by reference, so encode() sees the notes that read added while its first
    // argument was computed.
    const std::string bytes = encode(read(found), found);
    size_t done = 0;
    // A pipe may take only part of the bytes at a time, so writing goes on from done. The child
    // leaves by _exit, which runs no exit handlers and does not flush stdio buffers copied from
    // the parent.
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd[1], bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ::_exit(3);
      done += static_cast<size_t>(w);
    }
    ::_exit(0);
  }
  ::close(fd[1]);
  std::string bytes;
  bool timed_out = false;
  // One limit for the whole reading: data that arrives does not extend it. The steady clock keeps
  // it unaffected by changes of the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) { timed_out = true; break; }
    pollfd p{fd[0], POLLIN, 0};
    // Waits at most a second per turn, then works out the time left again. The cap also keeps the
    // value within an int.
    const int k = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (k < 0 && errno == EINTR) continue;
    if (k == 0) continue;
    char buf[65536];
    const ssize_t n = ::read(fd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is the end of the data, which comes once no write end is open. That is why the
    // parent closes its own copy before this loop.
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd[0]);
  // Must come before waitpid, which would otherwise wait for a child that may never end. waitpid
  // then collects it, so no zombie remains.
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out)
    return file_error(name, "the HDF5 library did not finish reading it in " +
                                std::to_string(seconds) + " s (damaged file?)");
  // A crash of the library, not a refusal it gave (a hang is killed above).
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGABRT)
    return file_error(name, "the HDF5 library failed on it (signal " +
                                std::to_string(WTERMSIG(status)) + "): a damaged HDF5 file");
  // Only a start value: decode() replaces it with the curves or with the error the reader gave.
  Result<std::vector<Curve>> r = Error{};
  std::vector<std::string> found;
  // The bytes are decoded only after a normal exit with status 0. A child ended by SIGABRT also
  // lands here, since the signal test above leaves it out.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decode(bytes, r, found))
    return file_error(name, "the reading process failed on it (damaged file?)");
  // Notes are passed on even when r holds the reader's own error.
  if (notes) notes->insert(notes->end(), found.begin(), found.end());
  return r;
}

}  // namespace reducelib::formats
