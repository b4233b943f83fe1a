// reducelib: routines and shared blocks of the listing unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
