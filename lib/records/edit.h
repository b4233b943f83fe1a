// Editing of single values: numbers to fields and fields to numbers, with
// the bytes and the refusals of the Fortran runtime.
#pragma once
#include <cstdint>
#include <string_view>

namespace rl::rec::edit {

// Output. buf holds at least room(w, d) bytes (the field, then scratch). Each returns the
// length written (w when w > 0), or -1 when the descriptor cannot edit the
// value (a scale factor out of range).
int put_int(char* buf, int32_t v, int w, int m, bool plus);
int put_fixed(char* buf, float x, int w, int d, int k, bool plus);
int put_exp(char* buf, float x, int w, int d, int e, int k, char letter, bool plus);
int put_general(char* buf, float x, int w, int d, int e, int k, bool plus);
// Bytes needed in buf for a descriptor of width w and d digits.
inline size_t room(int w, int d) {
  return static_cast<size_t>(w) + 3 * static_cast<size_t>(d) + 1024;
}

// Input. Return 0, or 1 for a field that holds no valid value.
int get_int(std::string_view field, bool blank_zero, int32_t& v);
int get_real(std::string_view field, int d, int k, bool blank_zero, float& v);

// Text to a 32-bit real, correctly rounded: [-]digits[.digits][e[-]digits].
bool to_float(const char* first, const char* last, float& v);

}  // namespace rl::rec::edit
