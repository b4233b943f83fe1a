// The parsed form of a format text, shared by the walkers of the engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/format.h"

namespace rl::rec {

enum class Op : uint8_t {
  Lit,     // a = offset into lits, b = length
  X,       // a = columns to move right
  T,       // a = column (1-based)
  TL,      // a = columns to move left
  Slash,   // rep = how many
  Dollar,  // no line end after the last record
  Colon,   // stop here when no values remain
  Scale,   // a = k of kP
  SignPlus, SignDefault,
  BlankNull, BlankZero,
  A,       // a = width, or -1 for the item's own length
  I,       // a = w, b = m or -1
  F,       // a = w, b = d
  E,       // a = w, b = d, c = exponent digits or -1
  D,       // as E, with the letter D
  G,       // as E
  Group,   // rep = repeat count, a = index of its End
  End,     // a = index of its Group
};

struct Ins {
  Op op;
  int32_t rep = 1;
  int32_t a = 0, b = 0, c = -1;
};

inline bool is_data(Op op) {
  return op == Op::A || op == Op::I || op == Op::F || op == Op::E || op == Op::D || op == Op::G;
}

class Format {
 public:
  std::vector<Ins> ins;
  std::string lits;
  int revert = 0;        // where the format starts again when values remain
  bool ok = false;
  bool has_data = false;
  // An internal record is read without its trailing blanks unless the
  // format holds a '/' or a 'B' anywhere (the runtime's rule).
  bool trim_internal = true;
};

// Limits that keep any format text safe to parse and use.
constexpr int kMaxDepth = 16;
constexpr int32_t kMaxWidth = 65535;
constexpr int32_t kMaxRepeat = 1 << 20;
constexpr int32_t kMaxScale = 255;

Format parse_format(std::string_view text);

}  // namespace rl::rec
