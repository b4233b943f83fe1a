// reducelib: routines and shared blocks of the raw unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
