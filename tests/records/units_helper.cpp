// The engine's side of units_caller: the same records through write_unit
// and UnitSource on the caller's units.
#include <cstdint>

#include "records/format.h"

namespace rec = rl::rec;

extern "C" {

// Called from Fortran: scalars and arrays arrive as pointers, and the length of each character
// argument follows by value at the end, in the order of the strings. The strings carry no closing
// null, so each one is used only together with its length.
void engine_layouts_(const int* u, const char* title, const char* names, const char* stamp, const char* mask,
                     const float* par, const float* ex, const int32_t* ip, const float* pr, const float* q,
                     const float* s, const float* e, int ltitle, int lnames, int lstamp, int lmask) {
  int unit = *u;
  rec::write_unit(unit, "(A50,I5,' lines+(Q, I(Q), errI(Q))' )", {rec::A({title, size_t(ltitle)}), rec::I(52)});
  rec::write_unit(unit, "(A4,' SANS',1X,A3,'  ')", {rec::A("OKR "), rec::A("SA2")});
  rec::write_unit(unit, "(8I10)", {rec::I(1234), rec::I(5), rec::I(3), rec::I(1), rec::I(50), rec::I(44)});
  rec::write_unit(unit, "(A4,2X,A20,4X,A30)",
                  {rec::A("PROG"), rec::A({stamp, size_t(lstamp)}), rec::A({mask, size_t(lmask)})});
  // value and name in turn, as the caller's implied loop gives them
  rec::Out pairs[64];
  // Names lie end to end, lnames characters each, so name k starts at k * lnames; the 32 pairs
  // fill the 64 slots exactly.
  for (int k = 0; k < 32; ++k) {
    pairs[2 * k] = rec::Rs(par + k, 1);
    pairs[2 * k + 1] = rec::As(names + k * lnames, lnames, 1);
  }
  // The groups take 8 + 2 + 1 = 11 pairs; by Fortran's format reversion the other 21 go through
  // the last group, one record each.
  rec::write_unit(unit, rec::format("(8(F10.4,' ! ',A/),2(F10.0,' ! ',A/),(F10.4,' ! ',A))"), pairs);
  // Seven values at five a record give two records, the second holding two.
  rec::write_unit(unit, "(5E16.8)", {rec::Rs(ex, 7)});
  rec::write_unit(unit, "(8(I9,1X))", {rec::Is(ip, 8)});
  rec::write_unit(unit, "(5(E14.6,1X))", {rec::Rs(pr, 10)});
  for (int i = 0; i < 3; ++i) rec::write_unit(unit, "(3(1PE14.6,1X))", {rec::R(q[i]), rec::R(s[i]), rec::R(e[i])});
}

// The $ at the end of the format holds the line end back, so the answer is typed on the prompt's
// line.
void engine_prompt_(const int* u, const char* p, int lp) {
  rec::write_unit(*u, "(1x,A4,'>',$)", {rec::A({p, size_t(lp)})});
}

void engine_read_ints_(const int* u, int32_t* i, int32_t* j, int32_t* ios) {
  rec::UnitSource src(*u, true);  // as the readers of the suite's files take records
  *ios = rec::read("(2I5)", {rec::I(*i), rec::I(*j)}, src);
}

void engine_read_list_(const int* u, float* x, int32_t* ios) {
  rec::UnitSource src(*u);
  *ios = rec::read_list({rec::R(*x)}, src);
}
}
