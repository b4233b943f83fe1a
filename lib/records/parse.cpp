// Format texts to programs. Blanks are insignificant outside literals;
// commas between items may be left out where the next item is clear.
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "records/program.h"

namespace rl::rec {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view t, Format& f) : t_(t), f_(f) {}

  bool run() {
    skip();
    if (!eat('(')) return false;
    if (!list(1)) return false;
    return true;  // what follows the closing parenthesis is not looked at
  }

 private:
  std::string_view t_;
  size_t i_ = 0;
  Format& f_;

  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  int peek() {
    skip();
    return i_ < t_.size() ? std::toupper(static_cast<unsigned char>(t_[i_])) : -1;
  }
  bool eat(char c) {
    if (peek() == c) { ++i_; return true; }
    return false;
  }
  // An unsigned number; blanks inside it are ignored. -1 when none.
  int32_t number() {
    if (peek() < '0' || peek() > '9') return -1;
    int64_t v = 0;
    while (peek() >= '0' && peek() <= '9') {
      v = v * 10 + (t_[i_++] - '0');
      if (v > kMaxRepeat) v = kMaxRepeat + 1;
    }
    return static_cast<int32_t>(v);
  }
  void emit(Op op, int32_t rep = 1, int32_t a = 0, int32_t b = 0, int32_t c = -1) {
    f_.ins.push_back(Ins{op, rep, a, b, c});
  }

  // Items up to and including the closing parenthesis of this level.
  bool list(int depth) {
    if (depth > kMaxDepth) return false;
    for (;;) {
      int c = peek();
      if (c < 0) return false;
      if (c == ')') { ++i_; return true; }
      if (c == ',') { ++i_; continue; }
      if (!item(depth)) return false;
    }
  }

  bool literal(char q) {
    ++i_;  // the opening quote; blanks inside count
    std::string s;
    for (;;) {
      if (i_ >= t_.size()) return false;
      char ch = t_[i_++];
      if (ch == q) {
        if (i_ < t_.size() && t_[i_] == q) { s += q; ++i_; continue; }
        break;
      }
      s += ch;
    }
    emit(Op::Lit, 1, static_cast<int32_t>(f_.lits.size()), static_cast<int32_t>(s.size()));
    f_.lits += s;
    return true;
  }

  bool item(int depth) {
    int c = peek();
    if (c == '\'' || c == '"') return literal(static_cast<char>(t_[i_]));
    if (c == '/') { ++i_; emit(Op::Slash); return true; }
    if (c == ':') { ++i_; emit(Op::Colon); return true; }
    if (c == '$' || c == '\\') { ++i_; emit(Op::Dollar); return true; }
    bool neg = false, sign = false;
    if (c == '-' || c == '+') { neg = c == '-'; sign = true; ++i_; }
    int32_t n = number();
    if (sign && n < 0) return false;
    c = peek();
    if (c == 'P') {
      if (n < 0 || n > kMaxScale) return false;
      ++i_;
      emit(Op::Scale, 1, neg ? -n : n);
      // A repeat and a descriptor may follow without a comma.
      c = peek();
      if (c == ',' || c == ')' || c == '/' || c == ':' || c < 0) return true;
      return item(depth);
    }
    if (sign) return false;
    if (n == 0 || n > kMaxRepeat) {
      // zero columns of X are allowed, a zero repeat is not
      if (!(n == 0 && c == 'X')) return false;
    }
    int32_t rep = n < 0 ? 1 : n;
    switch (c) {
      case '(': {
        ++i_;
        size_t g = f_.ins.size();
        emit(Op::Group, rep);
        if (!list(depth + 1)) return false;
        emit(Op::End, 1, static_cast<int32_t>(g));
        f_.ins[g].a = static_cast<int32_t>(f_.ins.size() - 1);
        if (depth == 1) f_.revert = static_cast<int32_t>(g);
        return true;
      }
      case '/': ++i_; emit(Op::Slash, rep); return true;
      case 'X': ++i_; emit(Op::X, 1, n < 0 ? 1 : n); return true;
      case 'H': {  // nHtext
        ++i_;
        if (n < 0 || i_ + static_cast<size_t>(n) > t_.size()) return false;
        emit(Op::Lit, 1, static_cast<int32_t>(f_.lits.size()), n);
        f_.lits.append(t_.substr(i_, static_cast<size_t>(n)));
        i_ += static_cast<size_t>(n);
        return true;
      }
      default: break;
    }
    if (n >= 0 && !(c == 'A' || c == 'I' || c == 'F' || c == 'E' || c == 'D' || c == 'G'))
      return false;
    ++i_;
    switch (c) {
      case 'T': {
        int d = peek();
        if (d == 'L' || d == 'R') {
          ++i_;
          int32_t m = number();
          if (m < 0 || m > kMaxWidth) return false;
          emit(d == 'L' ? Op::TL : Op::X, 1, m);
          return true;
        }
        int32_t m = number();
        if (m < 1 || m > kMaxWidth) return false;
        emit(Op::T, 1, m);
        return true;
      }
      case 'S': {
        int d = peek();
        if (d == 'P') { ++i_; emit(Op::SignPlus); return true; }
        if (d == 'S') ++i_;
        emit(Op::SignDefault);
        return true;
      }
      case 'B': {
        int d = peek();
        if (d == 'N') { ++i_; emit(Op::BlankNull); return true; }
        if (d == 'Z') { ++i_; emit(Op::BlankZero); return true; }
        return false;
      }
      case 'A': {
        int32_t w = number();
        if (w == 0 || w > kMaxWidth) return false;
        emit(Op::A, rep, w);
        break;
      }
      case 'I': {
        int32_t w = number();
        if (w < 0 || w > kMaxWidth) return false;
        int32_t m = -1;
        if (eat('.')) {
          m = number();
          if (m < 0 || m > kMaxWidth || (w > 0 && m > w)) return false;
        }
        emit(Op::I, rep, w, m);
        break;
      }
      case 'F': case 'E': case 'D': case 'G': {
        int32_t w = number();
        if (w < 0 || w > kMaxWidth || (w == 0 && c != 'F')) return false;
        if (!eat('.')) return false;
        int32_t d = number();
        if (d < 0 || d > kMaxWidth) return false;
        int32_t e = -1;
        if (c != 'F' && c != 'D' && peek() == 'E') {
          ++i_;
          e = number();
          if (e < 1 || e > 9) return false;
        }
        emit(c == 'F' ? Op::F : c == 'E' ? Op::E : c == 'D' ? Op::D : Op::G, rep, w, d, e);
        break;
      }
      default:
        return false;
    }
    f_.has_data = true;
    return true;
  }
};

struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

Format parse_format(std::string_view text) {
  Format f;
  Parser p(text, f);
  f.ok = p.run();
  f.trim_internal = text.find_first_of("/bB") == std::string_view::npos;
  if (!f.ok) {
    f.ins.clear();
    f.lits.clear();
    f.revert = 0;
  }
  return f;
}

const Format& format(std::string_view text) {
  // A program uses a fixed set of formats: those stay for the program run,
  // shared by every thread (the typed file faces may run on several at
  // once). Texts beyond kMaxCached distinct ones (formats built at run time
  // without end) go to a ring of the calling thread, where a reference stays
  // valid for kRing further such texts of that thread.
  constexpr size_t kMaxCached = 4096, kRing = 64;
  static std::mutex lock;
  static std::unordered_map<std::string, std::unique_ptr<Format>, Hash, std::equal_to<>> cache;
  thread_local Format ring[kRing];
  thread_local size_t ring_next = 0;
  thread_local const Format* last = nullptr;
  thread_local std::string last_text;
  if (last && text == last_text) return *last;
  {
    std::lock_guard<std::mutex> hold(lock);
    auto it = cache.find(text);
    if (it != cache.end()) {
      last = it->second.get();
    } else if (cache.size() < kMaxCached) {
      auto f = std::make_unique<Format>(parse_format(text));
      last = cache.emplace(std::string(text), std::move(f)).first->second.get();
    } else {
      last = nullptr;
    }
  }
  if (!last) {
    Format& slot = ring[ring_next++ % kRing];
    slot = parse_format(text);
    last = &slot;
  }
  last_text.assign(text);
  return *last;
}

}  // namespace rl::rec
