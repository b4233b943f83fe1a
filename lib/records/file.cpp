#include "records/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rl::file {

namespace {
std::string c_name(std::string_view name) { return std::string(name); }

// A regular file opened for reading, or -1 (with nothing left open).
int open_regular(std::string_view name, size_t& size) {
  if (name.find('\0') != std::string_view::npos) return -1;
  int fd = ::open(c_name(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<size_t>(st.st_size);
  return fd;
}

ssize_t read_some(int fd, char* to, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, to, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Reads fd to its end into the storage that room(n) provides (n bytes at
// least, what was read before kept): the size the file had when opened,
// and more only for a file that grows while it is read (the end is probed
// aside, so that a full buffer is not grown and copied to find it). The
// bytes read, or -1 on a read error; fd is closed.
template <class Room>
ssize_t read_all(int fd, size_t cap, Room room) {
  char* buf = room(cap);
  size_t got = 0;
  ssize_t n;
  for (;;) {
    if (got == cap) {
      char probe[4096];
      n = read_some(fd, probe, sizeof probe);
      if (n <= 0) break;
      buf = room(cap = cap + cap / 2 + sizeof probe);
      std::memcpy(buf + got, probe, static_cast<size_t>(n));
    } else {
      n = read_some(fd, buf + got, cap - got);
      if (n <= 0) break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return n < 0 ? -1 : static_cast<ssize_t>(got);
}

}  // namespace

bool read_whole(std::string_view name, Bytes& out) {
  out.clear();
  size_t size = 0;
  const int fd = open_regular(name, size);
  if (fd < 0) return false;
  std::unique_ptr<char[]> buf;
  size_t held = 0;
  const ssize_t got = read_all(fd, size, [&](size_t n) {
    std::unique_ptr<char[]> b(new char[n ? n : 1]);  // not cleared: about to be read into
    if (held) std::memcpy(b.get(), buf.get(), held);
    buf = std::move(b);
    held = n;
    return buf.get();
  });
  if (got < 0) return false;
  out.buf_ = std::move(buf);
  out.size_ = static_cast<size_t>(got);
  return true;
}

bool read_whole(std::string_view name, std::string& out) {
  out.clear();
  size_t size = 0;
  const int fd = open_regular(name, size);
  if (fd < 0) return false;
  const ssize_t got = read_all(fd, size, [&](size_t n) {
    out.resize(n);
    return out.data();
  });
  out.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return got >= 0;
}

bool NewFile::create(std::string_view name) {
  close();
  if (name.find('\0') != std::string_view::npos) return false;
  fd_ = ::open(c_name(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool NewFile::put(std::string_view text) {
  if (fd_ < 0) return false;
  while (!text.empty()) {
    ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool NewFile::close() {
  if (fd_ < 0) return true;
  int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

}  // namespace rl::file
