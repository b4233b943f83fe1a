// reducelib: routines and shared blocks of the resolution unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
