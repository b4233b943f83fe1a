// reducelib: routines and shared blocks of the plot unit.
#pragma once
#include <stddef.h>
#include <stdint.h>
