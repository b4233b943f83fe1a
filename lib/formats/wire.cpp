// Requests and results as bytes, and the socket both sides speak over.
#include "formats/wire.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "formats/isolate.h"

namespace reducelib::formats {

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


namespace {


// What curves and maps both hold, in the same order both ways.
template <class T>
void put_records(Out& o, const T& x) {
  o.s(x.title);
  o.n(static_cast<uint32_t>(x.run));
  o.n(static_cast<uint32_t>(x.ext));
  o.s(x.instrument);
  o.n(x.descriptors.size());
  for (const auto& d : x.descriptors) {
    o.s(d.name);
    o.f({d.value});
  }
  o.s(x.history.program);
  o.s(x.history.date);
  o.s(x.history.mask);
  o.strings(x.extra_lines);
  o.f(x.extra_params);
}

template <class T>
void get_records(In& in, T& x) {
  x.title = in.s();
  x.run = static_cast<int32_t>(in.n());
  x.ext = static_cast<int32_t>(in.n());
  x.instrument = in.s();
  const uint64_t nd = in.n();
  for (uint64_t i = 0; i < nd && in.ok; ++i) {
    Descriptor d;
    d.name = in.s();
    const auto v = in.f();
    d.value = v.empty() ? 0.0f : v[0];
    x.descriptors.push_back(std::move(d));
  }
  x.history.program = in.s();
  x.history.date = in.s();
  x.history.mask = in.s();
  x.extra_lines = in.strings();
  x.extra_params = in.f();
}

void put_values(Out& o, const Curve& c) {
  o.n(c.reflectometry);
  o.f(c.q);
  o.f(c.i);
  o.f(c.di);
}
void get_values(In& in, Curve& c) {
  c.reflectometry = in.n() != 0;
  c.q = in.f();
  c.i = in.f();
  c.di = in.f();
}
void put_values(Out& o, const Map& m) {
  o.n(static_cast<uint32_t>(m.nx));
  o.n(static_cast<uint32_t>(m.ny));
  o.f(m.data);
  o.f(m.errors);
}
void get_values(In& in, Map& m) {
  m.nx = static_cast<int32_t>(in.n());
  m.ny = static_cast<int32_t>(in.n());
  m.data = in.f();
  m.errors = in.f();
}

template <class T>
std::string encode_all(const Result<std::vector<T>>& r, const std::vector<std::string>& notes) {
  Out o;
  o.strings(notes);
  o.n(r.ok());
  if (!r) {
    put_error(o, r.error());
    return o.b;
  }
  o.n(r->size());
  for (const auto& x : *r) {
    put_records(o, x);
    put_values(o, x);
  }
  return o.b;
}

template <class T>
bool decode_all(std::string_view bytes, Result<std::vector<T>>& r,
                std::vector<std::string>& notes) {
  In in{bytes};
  notes = in.strings();
  if (!in.n()) {
    r = get_error(in);
    return in.ok && in.b.empty();
  }
  std::vector<T> all;
  const uint64_t n = in.n();
  for (uint64_t k = 0; k < n && in.ok; ++k) {
    T x;
    get_records(in, x);
    get_values(in, x);
    all.push_back(std::move(x));
  }
  r = std::move(all);
  return in.ok && in.b.empty();
}

}  // namespace

std::string encode(const Result<std::vector<Curve>>& r, const std::vector<std::string>& notes) {
  return encode_all(r, notes);
}
bool decode(std::string_view bytes, Result<std::vector<Curve>>& r,
            std::vector<std::string>& notes) {
  return decode_all(bytes, r, notes);
}
std::string encode(const Result<std::vector<Map>>& r, const std::vector<std::string>& notes) {
  return encode_all(r, notes);
}
bool decode(std::string_view bytes, Result<std::vector<Map>>& r, std::vector<std::string>& notes) {
  return decode_all(bytes, r, notes);
}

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

}  // namespace reducelib::formats
