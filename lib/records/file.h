// Regular files outside the runtime's units, for the readers' and writers'
// fast paths. A reader takes the records of a file in pieces of about a
// megabyte, so that a map of any size is read from a buffer that stays
// small. The runtime's own WRITE, FLUSH and CLOSE drop the errors of a full
// disk or a file size limit, so a writer that must never lose data without
// a message writes its bytes here, with every write and the close checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "records/format.h"

namespace rl::file {

// The records of a regular file, read a piece at a time and split where
// the runtime splits them (as rec::TextSource does). A record stays valid
// until the next one is asked for; one longer than a piece is held whole.
class Records final : public rec::Source {
 public:
  static constexpr size_t kPiece = size_t{1} << 20;

  Records() = default;
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  ~Records() override { close(); }

  // False when the file cannot be opened or is not a regular file (a pipe,
  // a directory), so that the caller takes the unit path; a pipe is never
  // opened here, so its data stays for that path.
  bool open(std::string_view name);
  void close();

  int next(std::string_view& rec) override;
  bool unended() const override { return unended_; }
  // Bytes of the file not yet handed out as records: no more records can
  // follow than this, plus one.
  uint64_t left() const;

 private:
  int fill();  // kOk, or kError on a read error

  int fd_ = -1;
  std::unique_ptr<char[]> buf_;
  size_t cap_ = 0, beg_ = 0, end_ = 0, scanned_ = 0;
  uint64_t size_ = 0, taken_ = 0;  // size when opened; bytes handed out
  bool eof_ = false, unended_ = false, failed_ = false;
};

// The bytes of a whole file, read into storage that is not cleared first.
class Bytes {
 public:
  const char* data() const { return buf_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  operator std::string_view() const { return {buf_.get(), size_}; }
  void clear() {
    buf_.reset();
    size_ = 0;
  }

 private:
  friend bool read_whole(std::string_view name, Bytes& out, size_t max);
  std::unique_ptr<char[]> buf_;
  size_t size_ = 0;
};

// The whole of a regular file; false when it cannot be opened, is not a
// regular file (a pipe, a directory) or holds more than max bytes, so that
// the caller takes the unit path. A pipe is never opened here, so its data
// stays for that path.
bool read_whole(std::string_view name, Bytes& out, size_t max = SIZE_MAX);
bool read_whole(std::string_view name, std::string& out);

// A new file, created only when the name is free (also when another program
// made it since an existence test), with the permissions the runtime gives.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() { close(); }

  bool create(std::string_view name);
  // Every byte written, or false (disk full, size limit, ...).
  bool put(std::string_view text);
  // False when the close reports an error.
  bool close();

 private:
  int fd_ = -1;
};

}  // namespace rl::file
