/* reducelib: every routine and shared block, for C and C++ callers.
   Routines take every argument by pointer, then one int per text argument
   (its length), in order. Shared blocks are objects named block_. */
#pragma once
#include "reducelib/text.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/raw.h"
#include "reducelib/dialogue.h"
#include "reducelib/plot.h"
#include "reducelib/listing.h"
#include "reducelib/resolution.h"
