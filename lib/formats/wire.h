// How requests and results cross between the library and its worker
// processes: values in the machine's own layout (the worker is built with
// the library), framed by their length on a stream socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {


// Lengths and values, written and read in the same order.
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

void put_error(Out& o, const Error& e);
Error get_error(In& in);

// Requests and answers larger than this are damaged.
constexpr uint64_t kMostMessage = uint64_t{1} << 34;

// The whole of b, or false when the peer is gone. Never SIGPIPE.
bool send_all(int fd, std::string_view b);

// payload behind its length.
std::string framed(std::string_view payload);

// Reads exactly n bytes, until the deadline when timed. 1: done, 0: end of
// stream or error, -1: time out.
int recv_all(int fd, char* p, size_t n, std::chrono::steady_clock::time_point deadline,
             bool timed);

}  // namespace reducelib::formats
