// How shared blocks and the outside routines' defaults reach a program.
//
// Blocks: a static link takes an object out of the library only for a symbol
// still undefined, and on Windows (PE/COFF) a caller's COMMON block counts as
// defined, so the object with the block's initialised definition would stay
// out and the caller would see zeros. So each blocks object carries an
// anchor, and the objects that use the blocks refer to the anchor, which
// always takes it in; its definition then replaces the caller's COMMON
// storage. On Linux the references are merely redundant.
//
// Outside routines (userlog, sasas, toup, flusht, erase): the library's
// default is weak on ELF, so a program's own definition wins. PE/COFF weak
// definitions do not resolve references there at all, so on Windows the
// default is an ordinary definition alone in its object: the link takes it
// only when the program has none. Never anchor such an object.
#pragma once

// Set by the build (empty on Windows).
#ifndef RL_DEFAULT
#define RL_DEFAULT __attribute__((weak))
#endif

// In the object to be taken in: one definition of the anchor.
#define RL_LINK_ANCHOR(name) extern "C" [[gnu::used]] const char name = 0;

// In an object that needs it: a reference the compiler keeps.
#define RL_LINK_PULL(name)        \
  extern "C" const char name;     \
  [[gnu::used]] inline const char* const rl_pull_##name = &name;
