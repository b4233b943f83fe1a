// The record engine: edit-descriptor lists turned into records and back.
// A format text is parsed once (cached by its text) into a small program;
// one walker applies it to a list of values, for every file and message.
//
// Output: A, Aw, Iw, Iw.m, Fw.d, Ew.d, kPEw.d, Gw.d, nX, quoted literals,
// '/', '$' (no line end), repeat counts, nested groups, and re-use of the
// last parenthesised group when values remain. Bytes are those that the
// Fortran runtime writes for the same value and descriptor.
// Input: A, Aw, Iw, Fw.d, Ew.d, nX with the Fortran rules (blanks ignored,
// all-blank field 0, implied decimals, D/E/bare signed exponent, short
// records blank padded). Errors are status values, never exceptions.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rl::rec {

// Status values of every engine call.
constexpr int kOk = 0;
constexpr int kEnd = -1;      // end of file / end of the internal record
constexpr int kError = 1;     // bad field, value of the wrong kind, bad format

enum class Kind : uint8_t { Int, Real, Text };

// A value, or a run of values, to write. Scalars are held by value.
struct Out {
  Kind kind;
  int32_t count;     // number of elements
  const void* p;     // nullptr: the scalar below
  int32_t len;       // text length of one element
  union { int32_t iv; float rv; };
};
// Taken by const reference so that I(x) and R(x) of a variable x pick the
// In forms below without ambiguity; an In is also an Out (see In), so the
// same I(x) writes x in a WRITE list.
inline Out I(const int32_t& v) { Out o{Kind::Int, 1, nullptr, 0, {}}; o.iv = v; return o; }
inline Out R(const float& v) { Out o{Kind::Real, 1, nullptr, 0, {}}; o.rv = v; return o; }
inline Out A(std::string_view s) {
  return Out{Kind::Text, 1, s.data(), static_cast<int32_t>(s.size()), {}};
}
inline Out Is(const int32_t* p, int n) { return Out{Kind::Int, n < 0 ? 0 : n, p, 0, {}}; }
inline Out Rs(const float* p, int n) { return Out{Kind::Real, n < 0 ? 0 : n, p, 0, {}}; }
// n texts of len characters each, one after the other (a CHARACTER*len array).
inline Out As(const char* p, int len, int n) { return Out{Kind::Text, n < 0 ? 0 : n, p, len, {}}; }

// A place, or a run of places, to read into.
struct In {
  Kind kind;
  int32_t count;
  void* p;
  int32_t len;       // text length of one element
  // A place read from is a value written: I(x), Rs(a, n) of variables also
  // serve a WRITE list.
  operator Out() const { return Out{kind, count, p, len, {}}; }
};
inline In I(int32_t& v) { return In{Kind::Int, 1, &v, 0}; }
inline In R(float& v) { return In{Kind::Real, 1, &v, 0}; }
inline In A(char* p, int len) { return In{Kind::Text, 1, p, len}; }
inline In Is(int32_t* p, int n) { return In{Kind::Int, n < 0 ? 0 : n, p, 0}; }
inline In Rs(float* p, int n) { return In{Kind::Real, n < 0 ? 0 : n, p, 0}; }
inline In As(char* p, int len, int n) { return In{Kind::Text, n < 0 ? 0 : n, p, len}; }

// Records for input, one at a time.
class Source {
 public:
  virtual ~Source() = default;
  // Next record (valid until the next call): kOk, kEnd, or an error above 0.
  virtual int next(std::string_view& rec) = 0;
  // The record given last ended the file without its line end: it may
  // have been cut, and a number field it does not hold whole is refused
  // (a short record that did end is read as blank padded).
  virtual bool unended() const { return false; }
  // An internal record (a text field): a comma inside a numeric field is
  // not a field end there, as it is on a file or the terminal.
  virtual bool internal() const { return false; }
};

// Records of a numbered unit, through the gateway. With watch_end (the
// readers of the suite's data files), a last record of a regular file
// without its line end is told apart (unended); other readers of a unit
// take it as a record like any other, as the runtime does.
class UnitSource : public Source {
 public:
  explicit UnitSource(int unit, bool watch_end = false) : unit_(unit), watch_(watch_end) {}
  int next(std::string_view& rec) override;
  bool unended() const override { return unended_; }
 private:
  int unit_;
  bool watch_;
  std::string buf_;
  bool unended_ = false;
};

// Records of a text held in memory (a whole file), split where the runtime
// splits a file: at '\n', "\r\n" and a lone '\r'.
class TextSource : public Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int next(std::string_view& rec) override;
  bool unended() const override { return unended_; }
  size_t records_read() const { return nread_; }
 private:
  std::string_view text_;
  size_t pos_ = 0, nread_ = 0;
  bool unended_ = false;
};

// One internal record (a text field read as a record): given once, then kEnd.
class RecordSource : public Source {
 public:
  explicit RecordSource(std::string_view rec) : rec_(rec) {}
  int next(std::string_view& rec) override;
  bool internal() const override { return true; }
 private:
  std::string_view rec_;
  bool done_ = false;
};

class Format;  // a parsed format text

// Parsed once per distinct text, kept for the program run (the first 4096
// distinct texts; a reference to a later one stays valid for 64 further
// new texts of the same thread). A bad format text gives a Format whose use
// returns kError. The engine may be used from several threads at once.
const Format& format(std::string_view text);

// Appends the records to out, each ended by '\n', except a last record left
// open by '$'. Returns kOk or kError (out then holds what was edited).
int write(const Format& f, std::span<const Out> items, std::string& out);
inline int write(const Format& f, std::initializer_list<Out> items, std::string& out) {
  return write(f, std::span<const Out>(items.begin(), items.size()), out);
}
inline int write(std::string_view f, std::initializer_list<Out> items, std::string& out) {
  return write(format(f), items, out);
}

// Reads one formatted READ: takes as many records from src as the format
// and the items need (at least one). Returns kOk, kEnd or kError; values
// read before a refused field are stored, as the runtime stores them.
int read(const Format& f, std::span<const In> items, Source& src);
inline int read(const Format& f, std::initializer_list<In> items, Source& src) {
  return read(f, std::span<const In>(items.begin(), items.size()), src);
}
inline int read(std::string_view f, std::initializer_list<In> items, Source& src) {
  return read(format(f), items, src);
}

// List-directed READ: values separated by blanks and/or one comma, null
// values (",,") and a slash keep the targets as they were, r*c repeats,
// integers refuse a point or exponent; goes on to further records until the
// items are satisfied. Returns kOk, kEnd or kError.
int read_list(std::span<const In> items, Source& src);
inline int read_list(std::initializer_list<In> items, Source& src) {
  return read_list(std::span<const In>(items.begin(), items.size()), src);
}

// List-directed WRITE of one text: a blank, then the text.
inline std::string list_text(std::string_view s) {
  std::string r(" ");
  r.append(s);
  return r;
}

// Write to a unit through the gateway: edit, then one gateway call.
// Returns kOk, kError (nothing is written then), or the runtime's iostat.
int write_unit(int unit, const Format& f, std::span<const Out> items);
inline int write_unit(int unit, const Format& f, std::initializer_list<Out> items) {
  return write_unit(unit, f, std::span<const Out>(items.begin(), items.size()));
}
inline int write_unit(int unit, std::string_view f, std::initializer_list<Out> items) {
  return write_unit(unit, format(f), std::span<const Out>(items.begin(), items.size()));
}

// 10.0f ** n the classic way: for n < 0 take the reciprocal first, then
// raise by repeated squaring, every product rounded to single precision.
float pow10i(int n);
float powi(float x, int n);

}  // namespace rl::rec
