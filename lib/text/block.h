// Shared blocks are aligned as generously as the Fortran compiler aligns its
// COMMON symbols, so that a caller's COMMON of the same name binds to the
// library's definition without a linker warning.
#pragma once

#define RL_BLOCK alignas(32)
