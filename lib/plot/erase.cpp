// Default of the view-surface clear that a linking program may supply
// itself: a new PGPLOT page. The program's own wins at link time
// (platform/link.h).
#include <cpgplot.h>

#include "platform/link.h"
#include "reducelib/plot.h"

extern "C" RL_DEFAULT void erase_(void) { cpgpage(); }
