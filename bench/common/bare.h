// The floor of every benchmark: a bare C++ loop over the same bytes.
// Writing puts each field with std::to_chars into one buffer, sized once,
// and writes the buffer to a new file in one call; reading takes the file
// with one read and converts each field with std::from_chars. Fields have
// the widths of the library's records, so the byte counts match; the digits
// need not (to_chars does not edit as the Fortran runtime does).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace bare {

class Output {
 public:
  explicit Output(size_t capacity) : buf_(new char[capacity]), p_(buf_.get()) {}

  // Aw: the text, cut or blank padded to w columns.
  void text(std::string_view s, size_t w) {
    size_t n = s.size() < w ? s.size() : w;
    std::memcpy(p_, s.data(), n);
    std::memset(p_ + n, ' ', w - n);
    p_ += w;
  }
  void text(std::string_view s) { text(s, s.size()); }
  void blanks(size_t n) {
    std::memset(p_, ' ', n);
    p_ += n;
  }
  void real_e(float v, int w, int digits) { right(w, v, std::chars_format::scientific, digits); }
  void real_f(float v, int w, int digits) { right(w, v, std::chars_format::fixed, digits); }
  void integer(int32_t v, int w) {
    char t[16];
    auto r = std::to_chars(t, t + sizeof t, v);
    place(w, t, r.ptr);
  }
  void end() { *p_++ = '\n'; }

  // A new file (refused when the name exists) with the whole buffer.
  bool write_new(const char* name) const {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const size_t n = static_cast<size_t>(p_ - buf_.get());
    bool ok = ::write(fd, buf_.get(), n) == static_cast<ssize_t>(n);
    return ::close(fd) == 0 && ok;
  }

 private:
  void right(int w, float v, std::chars_format f, int digits) {
    char t[64];
    auto r = std::to_chars(t, t + sizeof t, v, f, digits);
    place(w, t, r.ptr);
  }
  void place(int w, const char* t, const char* e) {
    const size_t n = static_cast<size_t>(e - t);
    const size_t width = static_cast<size_t>(w);
    if (n > width) {
      std::memset(p_, '*', width);
    } else {
      std::memset(p_, ' ', width - n);
      std::memcpy(p_ + width - n, t, n);
    }
    p_ += width;
  }
  std::unique_ptr<char[]> buf_;
  char* p_;
};

class Input {
 public:
  // The whole file, with one read into a buffer that is not cleared first.
  bool read(const char* name) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    buf_.reset(new char[size_]);
    bool ok = ::read(fd, buf_.get(), size_) == static_cast<ssize_t>(size_);
    ::close(fd);
    pos_ = 0;
    return ok;
  }
  // The next record without its line end; false at the end of the file.
  bool line(std::string_view& rec) {
    if (pos_ >= size_) return false;
    const char* b = buf_.get() + pos_;
    const void* nl = std::memchr(b, '\n', size_ - pos_);
    const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - b) : size_ - pos_;
    rec = std::string_view(b, n);
    pos_ += n + 1;
    return true;
  }
  std::string_view line() {
    std::string_view r;
    line(r);
    return r;
  }

 private:
  std::unique_ptr<char[]> buf_;
  size_t size_ = 0, pos_ = 0;
};

// Columns [at, at + w) of a record, as far as the record reaches.
inline std::string_view field(std::string_view rec, size_t at, size_t w) {
  if (at >= rec.size()) return {};
  return rec.substr(at, w);
}

// A number field: leading blanks skipped, then from_chars (a leading '+'
// too, which from_chars does not take).
inline std::string_view number_text(std::string_view f) {
  size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  if (i < f.size() && f[i] == '+') ++i;
  return f.substr(i);
}
inline float real(std::string_view f) {
  f = number_text(f);
  float v = 0;
  std::from_chars(f.data(), f.data() + f.size(), v);
  return v;
}
inline int32_t integer(std::string_view f) {
  f = number_text(f);
  int32_t v = 0;
  std::from_chars(f.data(), f.data() + f.size(), v);
  return v;
}

// Where the fields of a record lie: per fields a record, field j in
// columns [j * stride + at, j * stride + at + width).
struct Layout {
  int per;
  size_t stride, at, width;
};

// n values from records of the layout.
template <class T, class Convert>
void columns(Input& in, T* out, int64_t n, Layout l, Convert conv) {
  for (int64_t i = 0; i < n;) {
    std::string_view rec = in.line();
    for (int j = 0; j < l.per && i < n; ++j, ++i) out[i] = conv(field(rec, j * l.stride + l.at, l.width));
  }
}
inline void reals(Input& in, float* out, int64_t n, Layout l) {
  columns(in, out, n, l, [](std::string_view f) { return real(f); });
}
inline void integers(Input& in, int32_t* out, int64_t n, Layout l) {
  columns(in, out, n, l, [](std::string_view f) { return integer(f); });
}

// n values written per to a record, each after lead blanks.
template <class T, class Put>
void records(Output& o, const T* v, int64_t n, int per, size_t lead, Put put) {
  int k = 0;
  for (int64_t i = 0; i < n; ++i, ++k) {
    if (k == per) {
      o.end();
      k = 0;
    }
    if (lead) o.blanks(lead);
    put(o, v[i]);
  }
  o.end();
}

}  // namespace bare
