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

class Format;

// A format whose records hold only fixed-width fields, literals and skipped
// columns, compiled once: the fields of one pass from the start and of one
// pass from the point of reversion, each with what stands before it. A long
// list then runs as a loop over records, without the walker.
struct Cell {
  Op op;           // A, I, F, E, D or G; A always with its width
  bool plus, bz;   // sign and blank modes in force
  int32_t w, d, e, k;
  uint32_t at, len;  // bytes placed before the field (Plan::bytes[at, at + len))
  uint32_t gap;      // columns skipped after them, just before the field
};

struct Pass {
  uint32_t first = 0, count = 0;  // cells
  uint32_t tail_at = 0, tail_len = 0;  // bytes placed after the last field
  bool uniform = false;  // fields of one numeric descriptor only, nothing placed
  uint32_t span = 0;     // columns from the pass's start to its last field's end
};

struct Plan {
  bool ok = false;
  std::vector<Cell> cells;
  std::string bytes;
  Pass head, cycle;   // from the start; from the point of reversion
  size_t record = 0;  // bytes of the longest record a pass makes
  size_t scratch = 0; // room that the editing of one field needs past it
};

// The plan of a parsed format (ok false when it has none: T, TL, '/', ':',
// '$', fields of the item's width, or a pass too long to be worth one).
Plan compile_plan(const Format& f);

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
  Plan plan;
};

// Limits that keep any format text safe to parse and use.
constexpr int kMaxDepth = 16;
constexpr int32_t kMaxWidth = 65535;
constexpr int32_t kMaxRepeat = 1 << 20;
constexpr int32_t kMaxScale = 255;

Format parse_format(std::string_view text);

}  // namespace rl::rec
