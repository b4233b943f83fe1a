// reducelib: routines and shared blocks of the dialogue unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
