// Default of the view-surface clear that a linking program may supply
// itself: a new PGPLOT page. Weak, so the program's own wins at link time.
#include <cpgplot.h>

#include "reducelib/plot.h"

extern "C" __attribute__((weak)) void erase_(void) { cpgpage(); }
