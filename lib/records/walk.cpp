// The format walker and its two users: the record writer and the record
// reader. The walker knows groups, repeats, reversion and when to stop;
// the writer and reader know columns and records.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "records/edit.h"
#include "records/program.h"
#include "records/unit.h"

namespace rl::rec {
namespace {

// Work done without moving to a value (steps, literal characters, skipped
// columns): past this, a format is only spinning (or absurd) and the
// statement is refused.
constexpr long kMaxIdle = 1L << 22;
// Columns past which no field or literal is placed (a record longer than
// any file holds): the statement is refused.
constexpr size_t kMaxRecord = size_t{1} << 24;

template <class Item>
struct Cursor {
  std::span<const Item> items;
  size_t i = 0;
  int32_t el = 0;
  bool more() {
    while (i < items.size() && el >= items[i].count) { ++i; el = 0; }
    return i < items.size();
  }
  const Item& cur() const { return items[i]; }
  int32_t avail() const { return items[i].count - el; }
};

template <class H>
int walk(const Format& f, H& h) {
  if (!f.ok) return kError;
  struct Frame { int32_t begin, left; };
  Frame stack[kMaxDepth + 2];
  int sp = 0;
  const Ins* ins = f.ins.data();
  const size_t n = f.ins.size();
  size_t pc = 0;
  bool took = false;  // a value was taken since the last (re)start
  long idle = 0;
  for (;;) {
    if (++idle > kMaxIdle) return kError;
    if (pc == n) {
      if (!h.more()) return kOk;
      if (!took) return kError;  // values remain, but no descriptor takes them
      took = false;
      if (int s = h.next_record()) return s;
      pc = static_cast<size_t>(f.revert);
      sp = 0;
      continue;
    }
    const Ins& in = ins[pc];
    switch (in.op) {
      case Op::Group:
        stack[sp++] = Frame{static_cast<int32_t>(pc), in.rep - 1};
        ++pc;
        break;
      case Op::End:
        if (stack[sp - 1].left > 0) {
          --stack[sp - 1].left;
          pc = static_cast<size_t>(stack[sp - 1].begin) + 1;
        } else {
          --sp;
          ++pc;
        }
        break;
      case Op::A: case Op::I: case Op::F: case Op::E: case Op::D: case Op::G:
        // Runs of values of one item under one repeated descriptor.
        for (int32_t r = in.rep; r > 0;) {
          if (!h.more()) return kOk;
          int32_t k = std::min(r, h.cur.avail());
          if (int s = h.data(in, k)) return s;
          r -= k;
        }
        took = true;
        idle = 0;
        ++pc;
        break;
      case Op::Colon:
        if (!h.more()) return kOk;
        ++pc;
        break;
      case Op::Slash:
        idle += in.rep;
        if (idle > kMaxIdle) return kError;
        for (int32_t r = 0; r < in.rep; ++r)
          if (int s = h.next_record()) return s;
        ++pc;
        break;
      case Op::Lit:
        idle += in.b;
        if (int s = h.lit(f.lits.data() + in.a, static_cast<size_t>(in.b))) return s;
        ++pc;
        break;
      case Op::X: idle += in.a; h.right(in.a); ++pc; break;
      case Op::T: h.tab(in.a); ++pc; break;
      case Op::TL: h.left(in.a); ++pc; break;
      case Op::Dollar: h.dollar(); ++pc; break;
      case Op::Scale: h.scale = in.a; ++pc; break;
      case Op::SignPlus: h.plus = true; ++pc; break;
      case Op::SignDefault: h.plus = false; ++pc; break;
      case Op::BlankNull: h.bz = false; ++pc; break;
      case Op::BlankZero: h.bz = true; ++pc; break;
    }
  }
}

// Scratch for one edited field.
struct Scratch {
  char small[2048];
  std::vector<char> big;
  char* get(size_t n) {
    if (n <= sizeof small) return small;
    if (big.size() < n) big.resize(n);
    return big.data();
  }
};

// The record being written: built in its own buffer, appended to the
// output whole at its end.
struct Line {
  std::vector<char> buf = std::vector<char>(4096);
};

struct Writer {
  std::string& out;
  Cursor<Out> cur;
  std::vector<char>& buf;
  size_t len = 0;    // characters in the record
  size_t pos = 0;    // column, from 0
  bool no_end = false;
  int scale = 0;
  bool plus = false, bz = false;
  Scratch scratch;

  Writer(std::string& o, std::span<const Out> items, std::vector<char>& b) : out(o), cur{items}, buf(b) {}

  bool more() { return cur.more(); }

  // Room for need bytes at the position (blanks fill a gap left by X);
  // nullptr when the position lies inside what is written already, where
  // the caller edits aside and copies (a field after T or TL).
  char* room(size_t need) {
    if (pos < len) return nullptr;
    if (pos + need > buf.size()) grow(pos + need);
    if (pos > len) std::memset(buf.data() + len, ' ', pos - len);
    return buf.data() + pos;
  }
  void advance(size_t n) {
    pos += n;
    if (pos > len) len = pos;
  }
  void grow(size_t n) { buf.resize(std::max(buf.size() * 2, n)); }
  void place(const char* s, size_t n) {
    if (n == 0) return;  // an empty text may come with no storage at all
    if (char* p = room(n)) {
      std::memcpy(p, s, n);
    } else {
      if (pos + n > buf.size()) grow(pos + n);
      std::memcpy(buf.data() + pos, s, n);
    }
    advance(n);
  }
  int lit(const char* s, size_t n) {
    if (pos > kMaxRecord) return kError;
    place(s, n);
    return kOk;
  }
  void right(int n) { pos += static_cast<size_t>(n); }
  void left(int n) { pos = pos > static_cast<size_t>(n) ? pos - static_cast<size_t>(n) : 0; }
  void tab(int n) { pos = static_cast<size_t>(n - 1); }
  void dollar() { no_end = true; }
  void flush_record() {
    out.append(buf.data(), len);
    len = pos = 0;
  }
  int next_record() {
    flush_record();
    out.push_back('\n');
    return kOk;
  }

  void text(const char* s, int len, int w) {
    if (w < 0 || w == len) { place(s, static_cast<size_t>(len)); return; }
    if (len >= w) { place(s, static_cast<size_t>(w)); return; }
    char* b = scratch.get(static_cast<size_t>(w));
    std::memset(b, ' ', static_cast<size_t>(w - len));
    if (len > 0) std::memcpy(b + (w - len), s, static_cast<size_t>(len));
    place(b, static_cast<size_t>(w));
  }

  int data(const Ins& in, int32_t k) {
    const Out& o = cur.cur();
    if (pos > kMaxRecord) return kError;  // columns skipped past any sensible record
    int32_t e = cur.el;
    cur.el += k;
    int w = in.a, d = in.b;
    Op op = in.op;
    if (op == Op::G && o.kind != Kind::Real) op = o.kind == Kind::Int ? Op::I : Op::A, d = -1;
    if (op == Op::A) {
      if (o.kind != Kind::Text) return kError;
      for (int32_t j = 0; j < k; ++j)
        text(static_cast<const char*>(o.p) + static_cast<size_t>(e + j) * static_cast<size_t>(o.len), o.len, w);
      return kOk;
    }
    if (op == Op::I) {
      if (o.kind != Kind::Int) return kError;
      const int32_t* pv = o.p ? static_cast<const int32_t*>(o.p) + e : &o.iv;
      size_t need = edit::room(w, 16);
      for (int32_t j = 0; j < k; ++j) {
        if (pos > kMaxRecord) return kError;
        char* b = room(need);
        char* t = b ? b : scratch.get(need);
        int n = edit::put_int(t, pv[j], w, d, plus);
        if (b) advance(static_cast<size_t>(n)); else place(t, static_cast<size_t>(n));
      }
      return kOk;
    }
    if (o.kind != Kind::Real) return kError;
    const float* pv = o.p ? static_cast<const float*>(o.p) + e : &o.rv;
    size_t need = edit::room(w, d);
    for (int32_t j = 0; j < k; ++j) {
      if (pos > kMaxRecord) return kError;
      char* b = room(need);
      char* t = b ? b : scratch.get(need);
      float rv = pv[j];
      int n;
      switch (op) {
        case Op::F: n = edit::put_fixed(t, rv, w, d, scale, plus); break;
        case Op::E: n = edit::put_exp(t, rv, w, d, in.c, scale, 'E', plus); break;
        case Op::D: n = edit::put_exp(t, rv, w, d, in.c, scale, 'D', plus); break;
        default: n = edit::put_general(t, rv, w, d, in.c, scale, plus); break;
      }
      if (n < 0) return kError;
      if (b) advance(static_cast<size_t>(n)); else place(t, static_cast<size_t>(n));
    }
    return kOk;
  }
};

// Index of the first ',' in p[0, n), or n; eight bytes at a time.
inline size_t find_comma(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    x ^= 0x2C2C2C2C2C2C2C2Cull;
    if ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) break;
  }
  for (; i < n; ++i)
    if (p[i] == ',') return i;
  return n;
}

struct Reader {
  Source& src;
  Cursor<In> cur;
  std::string_view rec;
  size_t pos = 0;
  bool comma_ends;
  bool rec_comma = false;  // this record holds a comma: fields may end early
  int scale = 0;
  bool plus = false, bz = false;

  bool trim;

  Reader(Source& s, std::span<const In> items, bool trim_internal)
      : src(s), cur{items}, comma_ends(!s.internal()), trim(trim_internal && s.internal()) {}

  bool more() { return cur.more(); }
  int next_record() {
    pos = 0;
    int s = src.next(rec);
    if (s == kOk) {
      if (trim) {
        size_t n = rec.size();
        while (n > 0 && rec[n - 1] == ' ') --n;
        rec = rec.substr(0, n);
      }
      rec_comma = comma_ends && find_comma(rec.data(), rec.size()) < rec.size();
      return kOk;
    }
    rec = {};
    rec_comma = false;
    return s == kEnd ? kEnd : kError;
  }
  int lit(const char*, size_t) { return kError; }  // no literals in an input format
  void right(int n) { pos += static_cast<size_t>(n); }
  void left(int n) { pos = pos > static_cast<size_t>(n) ? pos - static_cast<size_t>(n) : 0; }
  void tab(int n) { pos = static_cast<size_t>(n - 1); }
  void dollar() {}

  // The field of w columns at the position; a short record gives what it
  // has. On a file, a comma ends a numeric field early.
  std::string_view field(int w, bool numeric) {
    if (pos >= rec.size()) { pos += static_cast<size_t>(w); return {}; }
    std::string_view f = rec.substr(pos, std::min(static_cast<size_t>(w), rec.size() - pos));
    if (numeric && rec_comma) {
      size_t c = find_comma(f.data(), f.size());
      if (c < f.size()) { pos += c + 1; return f.substr(0, c); }
    }
    pos += static_cast<size_t>(w);
    return f;
  }

  int data(const Ins& in, int32_t k) {
    const In& it = cur.cur();
    int32_t e = cur.el;
    Op op = in.op;
    if (op == Op::G && it.kind != Kind::Real) op = it.kind == Kind::Int ? Op::I : Op::A;
    // Values are stored as they are read: a refused field leaves the ones
    // before it read, as the runtime does.
    if (op == Op::A) {
      if (it.kind != Kind::Text) return kError;
      size_t len = static_cast<size_t>(it.len);
      for (int32_t j = 0; j < k; ++j, ++cur.el) {
        char* t = static_cast<char*>(it.p) + static_cast<size_t>(e + j) * len;
        std::string_view f = field(in.a < 0 ? it.len : in.a, false);
        size_t width = f.size();
        const char* s = f.data();
        if (width > len) s += width - len;
        size_t m = std::min(width, len);
        if (m) std::memcpy(t, s, m);
        if (len > width) std::memset(t + m, ' ', len - width);
      }
      return kOk;
    }
    if (op == Op::I) {
      if (it.kind != Kind::Int) return kError;
      int32_t* pv = static_cast<int32_t*>(it.p) + e;
      for (int32_t j = 0; j < k; ++j, ++cur.el)
        if (edit::get_int(field(in.a, true), bz, pv[j])) return kError;
      return kOk;
    }
    if (it.kind != Kind::Real) return kError;
    float* pv = static_cast<float*>(it.p) + e;
    for (int32_t j = 0; j < k; ++j, ++cur.el)
      if (edit::get_real(field(in.a, true), in.b, scale, bz, pv[j])) return kError;
    return kOk;
  }
};

}  // namespace

int write(const Format& f, std::span<const Out> items, std::string& out) {
  thread_local Line line;  // one per thread: the typed faces may run on several
  Writer w(out, items, line.buf);
  int s = walk(f, w);
  w.flush_record();
  if (s == kOk && !w.no_end) out.push_back('\n');
  return s;
}

int read(const Format& f, std::span<const In> items, Source& src) {
  if (!f.ok) return kError;
  Reader r(src, items, f.trim_internal);
  if (int s = r.next_record()) return s;
  return walk(f, r);
}

int write_unit(int unit, const Format& f, std::span<const Out> items) {
  thread_local std::string buf;
  buf.clear();
  int s = write(f, items, buf);
  if (s != kOk) return s;
  bool end = !buf.empty() && buf.back() == '\n';
  if (end) buf.pop_back();
  return rl::unit::write(unit, buf, end);
}

int UnitSource::next(std::string_view& rec) {
  int s = rl::unit::read(unit_, buf_);
  if (s == 0) { rec = buf_; return kOk; }
  return s < 0 ? kEnd : s;
}

int TextSource::next(std::string_view& rec) {
  // Records end as the runtime ends them on a formatted read: at a line
  // feed, at a carriage return, or at both together.
  if (pos_ >= text_.size()) return kEnd;
  const char* b = text_.data() + pos_;
  const size_t left = text_.size() - pos_;
  const char* lf = static_cast<const char*>(std::memchr(b, '\n', left));
  size_t n = lf ? static_cast<size_t>(lf - b) : left;
  const char* cr = static_cast<const char*>(std::memchr(b, '\r', n));
  if (cr) n = static_cast<size_t>(cr - b);
  rec = std::string_view(b, n);
  pos_ += n + 1;
  if (cr && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++nread_;
  return kOk;
}

int RecordSource::next(std::string_view& rec) {
  if (done_) return kEnd;
  done_ = true;
  rec = rec_;
  return kOk;
}

float powi(float x, int n) {
  float r = 1.0f;
  if (n == 0) return r;
  uint32_t u = static_cast<uint32_t>(n);
  if (n < 0) {
    x = 1.0f / x;
    u = 0u - u;
  }
  for (;;) {
    if (u & 1u) r *= x;
    u >>= 1;
    if (!u) break;
    x *= x;
  }
  return r;
}

float pow10i(int n) { return powi(10.0f, n); }

}  // namespace rl::rec
