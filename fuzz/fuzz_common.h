// Shared by the fuzz targets: a private working directory, the input
// written as the file a reader opens, and caller arrays with guard cells.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rlfuzz {

[[noreturn]] inline void fault(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
#define RL_FUZZ_CHECK(c) \
  do {                   \
    if (!(c)) ::rlfuzz::fault(#c); \
  } while (0)

// Readers open fixed names in the working directory: each target works in
// a directory of its own.
inline void private_dir(const char* tag) {
  std::string d = std::string("/tmp/rlfuzz-") + tag + "-XXXXXX";
  if (!mkdtemp(d.data()) || chdir(d.c_str()) != 0) fault("private working directory");
}

inline void put_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) fault("cannot write the input file");
  if (size && std::fwrite(data, 1, size, f) != size) fault("short write of the input file");
  std::fclose(f);
}

// A reader never changes or removes the file it reads.
inline void check_unchanged(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "rb");
  if (!f) fault("the file read is gone");
  std::vector<uint8_t> back(size + 1);
  size_t got = std::fread(back.data(), 1, back.size(), f);
  std::fclose(f);
  if (got != size || (size && std::memcmp(back.data(), data, size) != 0))
    fault("the file read was changed");
}

// n cells of T that the caller owns, with guard bytes on both sides; a
// routine that writes outside its cells changes a guard.
template <class T>
class Guarded {
 public:
  static constexpr size_t kGuard = 64;
  explicit Guarded(size_t n) : n_(n), bytes_(n * sizeof(T) + 2 * kGuard) { reset(); }
  // Fills the cells with a marker and re-arms the guards.
  void reset(unsigned char fill = 0x5c) {
    std::memset(bytes_.data(), kMark, kGuard);
    std::memset(bytes_.data() + kGuard, fill, n_ * sizeof(T));
    std::memset(bytes_.data() + kGuard + n_ * sizeof(T), kMark, kGuard);
  }
  T* data() { return reinterpret_cast<T*>(bytes_.data() + kGuard); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.data() + kGuard); }
  size_t size() const { return n_; }
  void check(const char* what) const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes_[i] != kMark || bytes_[kGuard + n_ * sizeof(T) + i] != kMark) {
        std::fprintf(stderr, "fuzz check failed: %s written outside its %zu cells\n", what, n_);
        std::abort();
      }
  }

 private:
  static constexpr unsigned char kMark = 0xa7;
  size_t n_;
  std::vector<unsigned char> bytes_;  // new[] alignment suits every T here
};

}  // namespace rlfuzz
