// reducelib: routines and shared blocks of the curve unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
