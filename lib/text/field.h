// Text fields as Fortran callers pass them: a pointer and a length, blank
// padded, only the space is a blank, never NUL-terminated.
#pragma once
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/link.h"

RL_LINK_PULL(rl_link_core)

namespace rl {

// Used length: position of the last non-blank, 0 when all blank.
inline int used_length(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

inline bool is_blank(std::string_view s) { return used_length(s) == 0; }

inline std::string_view trimmed(std::string_view s) {
  return s.substr(0, static_cast<size_t>(used_length(s)));
}

// A caller's text argument or a text field of a shared block.
struct Field {
  char* p;
  int len;

  Field(char* ptr, int n) : p(ptr), len(n < 0 ? 0 : n) {}
  template <size_t N>
  explicit Field(char (&a)[N]) : p(a), len(static_cast<int>(N)) {}

  std::string_view view() const { return {p, static_cast<size_t>(len)}; }
  int used() const { return used_length(view()); }
  // Fortran assignment: cut when longer, blank padded when shorter.
  void set(std::string_view s) const {
    size_t n = std::min(s.size(), static_cast<size_t>(len));
    if (n) std::memmove(p, s.data(), n);
    if (n < static_cast<size_t>(len)) std::memset(p + n, ' ', static_cast<size_t>(len) - n);
  }
  void blank() const { if (len) std::memset(p, ' ', static_cast<size_t>(len)); }
  // Characters i..j counted from 1 (a substring p(i:j)).
  Field sub(int i, int j) const { return Field(p + (i - 1), j - i + 1); }
};

// A read-only text argument.
inline std::string_view text(const char* p, int len) {
  return {p, static_cast<size_t>(len < 0 ? 0 : len)};
}

// Fortran assignment into a fixed char array of a shared block.
template <size_t N>
inline void assign(char (&a)[N], std::string_view s) { Field(a).set(s); }

template <size_t N>
inline std::string_view view(const char (&a)[N]) { return {a, N}; }

// Blank padding at compile time, for the load-time values of shared blocks.
template <size_t N>
constexpr void pad(char (&dst)[N], const char* s) {
  size_t i = 0;
  for (; s[i] && i < N; ++i) dst[i] = s[i];
  for (; i < N; ++i) dst[i] = ' ';
}

}  // namespace rl
