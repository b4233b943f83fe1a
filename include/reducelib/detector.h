// reducelib: routines and shared blocks of the detector unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
