#include "records/file.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "records/lines.h"

namespace rl::file {

namespace {

// A regular file opened for reading, or -1 (with nothing left open).
int open_regular(std::string_view name, size_t& size) {
  if (name.find('\0') != std::string_view::npos) return -1;
  // A pipe or a device is never opened here: an open let go at once would
  // take its data from, or release, the writer at the other end before the
  // record-by-record path reads it.
  long long st = 0;
  if (!platform::regular_file(std::string(name), st)) return -1;
  int fd = platform::open_read(std::string(name));
  if (fd < 0) return -1;
  if (!platform::regular_size(fd, st)) {
    platform::close_fd(fd);
    return -1;
  }
  size = static_cast<size_t>(st);
  return fd;
}

// Reads fd to its end into the storage that room(n) provides (n bytes at
// least, what was read before kept): the size the file had when opened,
// and more only for a file that grows while it is read (the end is probed
// aside, so that a full buffer is not grown and copied to find it). The
// bytes read, or -1 on a read error; fd is closed.
template <class Room>
long long read_all(int fd, size_t cap, Room room) {
  char* buf = room(cap);
  size_t got = 0;
  long n;
  for (;;) {
    if (got == cap) {
      char probe[4096];
      n = platform::read_some(fd, probe, sizeof probe);
      if (n <= 0) break;
      buf = room(cap = cap + cap / 2 + sizeof probe);
      std::memcpy(buf + got, probe, static_cast<size_t>(n));
    } else {
      n = platform::read_some(fd, buf + got, cap - got);
      if (n <= 0) break;
    }
    got += static_cast<size_t>(n);
  }
  platform::close_fd(fd);
  return n < 0 ? -1 : static_cast<long long>(got);
}

}  // namespace

bool read_whole(std::string_view name, Bytes& out, size_t max) {
  out.clear();
  size_t size = 0;
  const int fd = open_regular(name, size);
  if (fd < 0) return false;
  if (size > max) {
    platform::close_fd(fd);
    return false;
  }
  std::unique_ptr<char[]> buf;
  size_t held = 0;
  const long long got = read_all(fd, size, [&](size_t n) {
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
  const long long got = read_all(fd, size, [&](size_t n) {
    out.resize(n);
    return out.data();
  });
  out.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return got >= 0;
}

bool Records::open(std::string_view name) {
  close();
  size_t size = 0;
  fd_ = open_regular(name, size);
  if (fd_ < 0) return false;
  size_ = size;
  // A small file in one piece of its own size (and a byte to see its end).
  cap_ = std::min(size + 1, kPiece);
  buf_.reset(new char[cap_]);  // not cleared: about to be read into
  return true;
}

void Records::close() {
  if (fd_ >= 0) platform::close_fd(fd_);
  fd_ = -1;
  buf_.reset();
  cap_ = beg_ = end_ = scanned_ = 0;
  size_ = taken_ = 0;
  eof_ = unended_ = failed_ = false;
}

uint64_t Records::left() const {
  const uint64_t seen = taken_ + (end_ - beg_);
  return std::max(size_, seen) - taken_;
}

int Records::fill() {
  // What is not handed out yet goes to the front; a record longer than the
  // buffer makes it grow.
  if (beg_ > 0) {
    std::memmove(buf_.get(), buf_.get() + beg_, end_ - beg_);
    end_ -= beg_;
    beg_ = 0;
  }
  if (end_ == cap_) {
    const size_t cap = std::max(cap_ * 2, kPiece);
    std::unique_ptr<char[]> b(new char[cap]);
    std::memcpy(b.get(), buf_.get(), end_);
    buf_ = std::move(b);
    cap_ = cap;
  }
  const long n = platform::read_some(fd_, buf_.get() + end_, cap_ - end_);
  if (n < 0) {
    failed_ = true;
    return rec::kError;
  }
  if (n == 0) eof_ = true;
  end_ += static_cast<size_t>(n);
  return rec::kOk;
}

int Records::next(std::string_view& rec) {
  unended_ = false;
  if (failed_ || fd_ < 0) return rec::kError;
  for (;;) {
    char* const b = buf_.get() + beg_;
    const size_t have = end_ - beg_;
    const size_t n = scanned_ + rec::find_line_end(b + scanned_, have - scanned_);
    // A carriage return at the end of what is held may have its line feed
    // in the next piece.
    if (n < have && (b[n] == '\n' || n + 1 < have || eof_)) {
      const size_t skip = b[n] == '\r' && n + 1 < have && b[n + 1] == '\n' ? 2 : 1;
      rec = std::string_view(b, n);
      beg_ += n + skip;
      taken_ += n + skip;
      scanned_ = 0;
      return rec::kOk;
    }
    if (eof_) {
      if (have == 0) return rec::kEnd;
      rec = std::string_view(b, have);
      beg_ = end_;
      taken_ += have;
      scanned_ = 0;
      unended_ = true;
      return rec::kOk;
    }
    scanned_ = n;
    if (int s = fill()) return s;
  }
}

bool NewFile::create(std::string_view name) {
  close();
  if (name.find('\0') != std::string_view::npos) return false;
  fd_ = platform::create_new(std::string(name));
  return fd_ >= 0;
}

bool NewFile::put(std::string_view text) {
  if (fd_ < 0) return false;
  return platform::write_all(fd_, text);
}

bool NewFile::close() {
  if (fd_ < 0) return true;
  bool ok = platform::close_fd(fd_);
  fd_ = -1;
  return ok;
}

}  // namespace rl::file
