// Default of toup, which a linking program may supply itself (see
// platform/link.h for how its own wins): upper-cases the text in place.
#include <cctype>
#include <cstddef>

#include "platform/link.h"

extern "C" RL_DEFAULT void toup_(char* txt, size_t len) {
  for (size_t i = 0; i < len; ++i)
    txt[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(txt[i])));
}
