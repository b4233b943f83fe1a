// The format walker and its two users: the record writer and the record
// reader. The walker knows groups, repeats, reversion and when to stop;
// the writer and reader know columns and records.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "records/edit.h"
#include "records/lines.h"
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

// The editing of one value, the same under the walker and under a plan.
// A descriptor G takes the form of a value that is not real.
inline Op for_kind(Op op, Kind kind) {
  if (op == Op::G && kind != Kind::Real) return kind == Kind::Int ? Op::I : Op::A;
  return op;
}
inline bool takes(Op op, Kind kind) {
  return op == Op::A ? kind == Kind::Text : op == Op::I ? kind == Kind::Int : kind == Kind::Real;
}
// Aw with w > 0: the text cut to its first w characters, or right-aligned.
inline void put_text(char* t, const char* s, int len, int w) {
  if (len >= w) {
    std::memcpy(t, s, static_cast<size_t>(w));
    return;
  }
  std::memset(t, ' ', static_cast<size_t>(w - len));
  if (len > 0) std::memcpy(t + (w - len), s, static_cast<size_t>(len));
}
inline int put_real(char* t, Op op, float v, int w, int d, int e, int k, bool plus) {
  switch (op) {
    case Op::F: return edit::put_fixed(t, v, w, d, k, plus);
    case Op::E: return edit::put_exp(t, v, w, d, e, k, 'E', plus);
    case Op::D: return edit::put_exp(t, v, w, d, e, k, 'D', plus);
    default: return edit::put_general(t, v, w, d, e, k, plus);
  }
}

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
    const Op op = for_kind(in.op, o.kind);
    if (op != in.op) d = -1;
    if (!takes(op, o.kind)) return kError;
    if (op == Op::A) {
      for (int32_t j = 0; j < k; ++j)
        text(static_cast<const char*>(o.p) + static_cast<size_t>(e + j) * static_cast<size_t>(o.len), o.len, w);
      return kOk;
    }
    if (op == Op::I) {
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
    const float* pv = o.p ? static_cast<const float*>(o.p) + e : &o.rv;
    size_t need = edit::room(w, d);
    for (int32_t j = 0; j < k; ++j) {
      if (pos > kMaxRecord) return kError;
      char* b = room(need);
      char* t = b ? b : scratch.get(need);
      int n = put_real(t, op, pv[j], w, d, in.c, scale, plus);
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
  int8_t rec_comma = 0;  // this record holds a comma (fields may end early): 1, 0, or -1 not yet known
  int scale = 0;
  bool plus = false, bz = false;

  bool trim;
  bool open = false;  // the record ended the file without its line end
  bool cut = false;   // a number field it does not hold whole was taken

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
      rec_comma = comma_ends ? -1 : 0;  // looked for when a field needs it
      open = src.unended();
      return kOk;
    }
    rec = {};
    rec_comma = 0;
    return s == kEnd ? kEnd : kError;
  }
  int lit(const char*, size_t) { return kError; }  // no literals in an input format
  void right(int n) { pos += static_cast<size_t>(n); }
  void left(int n) { pos = pos > static_cast<size_t>(n) ? pos - static_cast<size_t>(n) : 0; }
  void tab(int n) { pos = static_cast<size_t>(n - 1); }
  void dollar() {}

  // The field of w columns at the position; a short record gives what it
  // has. On a file, a comma ends a numeric field early. A number that the
  // last record of a file, ended without its line end, does not hold whole
  // (up to its last column or a comma) may have lost digits: cut is set.
  std::string_view field(int w, bool numeric) {
    if (pos >= rec.size()) {
      cut |= numeric && open;
      pos += static_cast<size_t>(w);
      return {};
    }
    std::string_view f = rec.substr(pos, std::min(static_cast<size_t>(w), rec.size() - pos));
    if (numeric && rec_comma < 0) rec_comma = find_comma(rec.data(), rec.size()) < rec.size();
    if (numeric && rec_comma) {
      size_t c = find_comma(f.data(), f.size());
      if (c < f.size()) { pos += c + 1; return f.substr(0, c); }
    }
    cut |= numeric && open && f.size() < static_cast<size_t>(w);
    pos += static_cast<size_t>(w);
    return f;
  }

  // The text of a field into a target of len characters.
  static void get_text(std::string_view f, char* t, size_t len) {
    size_t width = f.size();
    const char* s = f.data();
    if (width > len) s += width - len;
    size_t m = std::min(width, len);
    if (m) std::memcpy(t, s, m);
    if (len > width) std::memset(t + m, ' ', len - width);
  }

  int data(const Ins& in, int32_t k) {
    const In& it = cur.cur();
    int32_t e = cur.el;
    const Op op = for_kind(in.op, it.kind);
    if (!takes(op, it.kind)) return kError;
    // Values are stored as they are read: a refused field leaves the ones
    // before it read, as the runtime does.
    if (op == Op::A) {
      size_t len = static_cast<size_t>(it.len);
      for (int32_t j = 0; j < k; ++j, ++cur.el)
        get_text(field(in.a < 0 ? it.len : in.a, false),
                 static_cast<char*>(it.p) + static_cast<size_t>(e + j) * len, len);
      return kOk;
    }
    if (op == Op::I) {
      int32_t* pv = static_cast<int32_t*>(it.p) + e;
      for (int32_t j = 0; j < k; ++j, ++cur.el)
        if (edit::get_int(field(in.a, true), bz, pv[j]) || cut) return kError;
      return kOk;
    }
    float* pv = static_cast<float*>(it.p) + e;
    for (int32_t j = 0; j < k; ++j, ++cur.el)
      if (edit::get_real(field(in.a, true), in.b, scale, bz, pv[j]) || cut) return kError;
    return kOk;
  }

  // One value under a cell of a plan.
  int cell(const Cell& c) {
    const In& it = cur.cur();
    const Op op = for_kind(c.op, it.kind);
    if (!takes(op, it.kind)) return kError;
    const int32_t e = cur.el;
    if (op == Op::A) {
      const size_t len = static_cast<size_t>(it.len);
      get_text(field(c.w, false), static_cast<char*>(it.p) + static_cast<size_t>(e) * len, len);
    } else if (op == Op::I) {
      if (edit::get_int(field(c.w, true), c.bz, static_cast<int32_t*>(it.p)[e]) || cut) return kError;
    } else {
      if (edit::get_real(field(c.w, true), c.d, c.k, c.bz, static_cast<float*>(it.p)[e]) || cut)
        return kError;
    }
    ++cur.el;
    return kOk;
  }
};

// ---- plans

Plan compile(const Format& f) {
  // A pass longer than these gains nothing from a plan (or is absurd).
  constexpr size_t kMaxCells = 512, kMaxBytes = 8192, kMaxRecordBytes = size_t{1} << 16;
  constexpr long kMaxSteps = 1L << 16;
  Plan p;
  struct State {
    int32_t scale = 0;
    bool plus = false, bz = false;
    bool operator==(const State&) const = default;
  } st;
  // One pass from start to the end of the format, every group repeated.
  auto pass = [&](size_t start, Pass& out) {
    out.first = static_cast<uint32_t>(p.cells.size());
    std::string pre;  // bytes placed since the last field
    uint32_t gap = 0;
    size_t record = 0;
    struct Frame { size_t begin; int32_t left; };
    Frame stack[kMaxDepth + 2];
    int sp = 0;
    long steps = 0;
    for (size_t pc = start; pc < f.ins.size();) {
      if (++steps > kMaxSteps) return false;
      const Ins& in = f.ins[pc];
      switch (in.op) {
        case Op::Group:
          stack[sp++] = Frame{pc, in.rep - 1};
          ++pc;
          break;
        case Op::End:
          if (stack[sp - 1].left > 0) {
            --stack[sp - 1].left;
            pc = stack[sp - 1].begin + 1;
          } else {
            --sp;
            ++pc;
          }
          break;
        case Op::Lit:
          pre.append(gap, ' ');
          gap = 0;
          pre.append(f.lits, static_cast<size_t>(in.a), static_cast<size_t>(in.b));
          if (pre.size() > kMaxBytes) return false;
          ++pc;
          break;
        case Op::X:
          gap += static_cast<uint32_t>(in.a);
          if (gap > kMaxRecordBytes) return false;
          ++pc;
          break;
        case Op::Scale: st.scale = in.a; ++pc; break;
        case Op::SignPlus: st.plus = true; ++pc; break;
        case Op::SignDefault: st.plus = false; ++pc; break;
        case Op::BlankNull: st.bz = false; ++pc; break;
        case Op::BlankZero: st.bz = true; ++pc; break;
        case Op::A: case Op::I: case Op::F: case Op::E: case Op::D: case Op::G:
          if (in.a <= 0) return false;  // the width of the item or of the value
          for (int32_t r = 0; r < in.rep; ++r) {
            if (p.cells.size() - out.first >= kMaxCells) return false;
            p.cells.push_back(Cell{in.op, st.plus, st.bz, in.a, in.b, in.c, st.scale,
                                   static_cast<uint32_t>(p.bytes.size()),
                                   static_cast<uint32_t>(pre.size()), gap});
            const int dd = in.op == Op::I || in.op == Op::A ? 16 : std::max(in.b, 16);
            p.scratch = std::max(p.scratch, edit::room(in.a, dd));
            record += pre.size() + gap + static_cast<size_t>(in.a);
            p.bytes += pre;
            pre.clear();
            gap = 0;
            if (p.bytes.size() > kMaxBytes || record > kMaxRecordBytes) return false;
          }
          ++pc;
          break;
        default:
          return false;  // T, TL, '/', ':', '$'
      }
    }
    out.count = static_cast<uint32_t>(p.cells.size() - out.first);
    out.tail_at = static_cast<uint32_t>(p.bytes.size());
    out.tail_len = static_cast<uint32_t>(pre.size());
    // One kind of number field throughout, and nothing placed.
    const Cell* c0 = p.cells.data() + out.first;
    out.uniform = out.count > 0 && pre.empty() && (c0->op == Op::I || c0->op == Op::E || c0->op == Op::D ||
                                                   c0->op == Op::F);
    for (uint32_t i = 0; i < out.count && out.uniform; ++i) {
      const Cell& c = c0[i];
      out.uniform = c.len == 0 && c.op == c0->op && c.w == c0->w && c.d == c0->d && c.k == c0->k &&
                    c.bz == c0->bz && c.plus == c0->plus;
      out.span += c.gap + static_cast<uint32_t>(c.w);
    }
    p.bytes += pre;
    record += pre.size();
    p.record = std::max(p.record, record);
    return p.bytes.size() <= kMaxBytes && record <= kMaxRecordBytes;
  };
  if (!pass(0, p.head)) return Plan{};
  const State entry = st;
  if (!pass(static_cast<size_t>(f.revert), p.cycle)) return Plan{};
  // Each later pass must start in the modes the first one did.
  if (!(st == entry)) return Plan{};
  p.ok = true;
  return p;
}

// Records of the values under a plan: the same bytes as the walker's.
int write_plan(const Plan& p, std::span<const Out> items, std::string& out) {
  thread_local std::vector<char> line;  // one per thread (the engine may serve several)
  const size_t room = p.record + p.scratch;
  if (line.size() < room) line.resize(room);
  char* const buf = line.data();
  // The records the values fill, reserved at once; a text that must grow
  // gets room for as much again (a map's errors after its data), which
  // costs no memory until it is written.
  uint64_t values = 0;
  for (const Out& o : items) values += static_cast<uint64_t>(o.count);
  if (p.cycle.count > 0) {
    const uint64_t more = values > p.head.count ? values - p.head.count : 0;
    const uint64_t records = 1 + (more + p.cycle.count - 1) / p.cycle.count;
    const uint64_t bytes = records * (p.record + 1);
    if (out.size() + bytes > out.capacity() && bytes <= (uint64_t{1} << 30))
      out.reserve(out.size() + 2 * static_cast<size_t>(bytes));
  }
  Cursor<Out> cur{items};
  const char* const bytes = p.bytes.data();
  const Pass* pass = &p.head;
  size_t len = 0;
  for (;;) {
    const Cell* c = p.cells.data() + pass->first;
    for (const Cell* const end = c + pass->count; c != end; ++c) {
      if (c->len) std::memcpy(buf + len, bytes + c->at, c->len);
      len += c->len;
      if (!cur.more()) {
        out.append(buf, len);
        out.push_back('\n');
        return kOk;
      }
      const Out& o = cur.cur();
      const Op op = for_kind(c->op, o.kind);
      if (!takes(op, o.kind)) {
        out.append(buf, len);
        return kError;
      }
      std::memset(buf + len, ' ', c->gap);
      char* const t = buf + len + c->gap;
      const int32_t e = cur.el++;
      int n = c->w;
      if (op == Op::A) {
        put_text(t, static_cast<const char*>(o.p) + static_cast<size_t>(e) * static_cast<size_t>(o.len),
                 o.len, c->w);
      } else if (op == Op::I) {
        edit::put_int(t, o.p ? static_cast<const int32_t*>(o.p)[e] : o.iv, c->w, op == c->op ? c->d : -1,
                      c->plus);
      } else {
        n = put_real(t, op, o.p ? static_cast<const float*>(o.p)[e] : o.rv, c->w, c->d, c->e, c->k,
                     c->plus);
        if (n < 0) {
          out.append(buf, len);
          return kError;
        }
      }
      len += c->gap + static_cast<size_t>(n);
    }
    if (pass->tail_len) std::memcpy(buf + len, bytes + pass->tail_at, pass->tail_len);
    len += pass->tail_len;
    out.append(buf, len);
    if (!cur.more()) {
      out.push_back('\n');
      return kOk;
    }
    if (pass->count == 0) return kError;  // values remain, but no field takes them
    out.push_back('\n');
    len = 0;
    pass = &p.cycle;
  }
}

// The fields of a uniform pass read into one array as a loop, while the
// record holds them whole and each field is one the fast way reads and
// checks to its last column (so that no comma lies in it). Returns the
// first cell left for the general way (end when all are read).
const Cell* read_uniform(const Pass& pass, const Cell* c, const Cell* const end, Reader& r) {
  if (r.rec.size() < r.pos + pass.span) return c;
  const size_t w = static_cast<size_t>(c->w);
  const bool ints = c->op == Op::I;
  if (ints && w != 8) return c;
  // Locals throughout: the stores into the arrays must not make the
  // compiler reload the reader's state after each value.
  const char* const start = r.rec.data() + r.pos;
  const char* f = start;
  bool fast = true;
  while (c != end && fast && r.more()) {
    const In& it = r.cur.cur();
    if (!takes(c->op, it.kind)) break;
    // The cells that this item's values fill.
    const int32_t avail = it.count - r.cur.el;
    const Cell* const stop = end - c > avail ? c + avail : end;
    const Cell* const from = c;
    if (ints) {
      int32_t* v = static_cast<int32_t*>(it.p) + r.cur.el;
      for (; c != stop; ++c, ++v) {
        int32_t x;
        if (!edit::get_int8(f + c->gap, x)) {
          fast = false;
          break;
        }
        *v = x;
        f += c->gap + w;
      }
    } else {
      float* v = static_cast<float*>(it.p) + r.cur.el;
      for (; c != stop; ++c, ++v) {
        const char* q = f + c->gap;
        size_t n = w;
        edit::skip_blanks(q, n);
        float x = 0.0f;
        if (n > 0 && !edit::fast_e(q, n, x)) {
          fast = false;
          break;
        }
        *v = x;
        f += c->gap + w;
      }
    }
    r.cur.el += static_cast<int32_t>(c - from);
  }
  r.pos += static_cast<size_t>(f - start);
  return c;
}

// One formatted READ under a plan, the first record already taken.
int read_plan(const Plan& p, Reader& r) {
  const Pass* pass = &p.head;
  for (;;) {
    const Cell* c = p.cells.data() + pass->first;
    const Cell* const end = c + pass->count;
    if (pass->uniform) c = read_uniform(*pass, c, end, r);
    for (; c != end; ++c) {
      if (c->len) return kError;  // no literals in an input format
      if (!r.more()) return kOk;
      r.pos += c->gap;
      if (int s = r.cell(*c)) return s;
    }
    if (pass->tail_len) return kError;
    if (!r.more()) return kOk;
    if (pass->count == 0) return kError;
    if (int s = r.next_record()) return s;
    pass = &p.cycle;
  }
}

}  // namespace

int write(const Format& f, std::span<const Out> items, std::string& out) {
  if (f.plan.ok) return write_plan(f.plan, items, out);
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
  return f.plan.ok ? read_plan(f.plan, r) : walk(f, r);
}

Plan compile_plan(const Format& f) { return compile(f); }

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
  int s = rl::unit::read(unit_, buf_, watch_ ? &unended_ : nullptr);
  if (s == 0) { rec = buf_; return kOk; }
  return s < 0 ? kEnd : s;
}

int TextSource::next(std::string_view& rec) {
  // Records end as the runtime ends them on a formatted read: at a line
  // feed, at a carriage return, or at both together.
  if (pos_ >= text_.size()) return kEnd;
  const char* b = text_.data() + pos_;
  const size_t left = text_.size() - pos_;
  const size_t n = find_line_end(b, left);
  rec = std::string_view(b, n);
  unended_ = n == left;
  pos_ += n + 1;
  if (n < left && b[n] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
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
