// Cursor picking on the open plot and the redrawing of stored picks.
#include <cpgplot.h>

#include <cmath>
#include <string>

#include "platform/link.h"
#include "records/format.h"
#include "reducelib/plot.h"

RL_LINK_PULL(rl_blocks_plot)

namespace {

constexpr int kMarker = 8;
constexpr int kMaxPicks = 100;

// " X,Y" and both values in G12.4: 28 characters.
std::string pick_label(const float x, const float y) {
  static const rl::rec::Format& fmt = rl::rec::format("(' X,Y',2G12.4)");
  std::string rec;
  rl::rec::write(fmt, {rl::rec::R(x), rl::rec::R(y)}, rec);
  if (!rec.empty() && rec.back() == '\n') rec.pop_back();
  return rec;
}

void mark(float x, float y) {
  cpgpt(1, &x, &y, kMarker);
  cpgtext(x, y, pick_label(x, y).c_str());
}

}  // namespace

extern "C" void ptpick_(void) {
  rl::rec::write_unit(6, "(' LEFT MOUSE OR TYPE SPACE FOR X,Y OR RETURN TO CONTINUE')", {});

  // Start at the centre of the plot: the viewport's centre in world units.
  float x1, x2, y1, y2;
  cpgqwin(&x1, &x2, &y1, &y2);
  float x = 0.5f * (x1 + x2), y = 0.5f * (y1 + y2);

  for (;;) {
    // A device without a cursor leaves the key as it was: preset one that
    // ends the picking. The status is not looked at: giza's X11 device
    // returns 0 also for a good read.
    char key = '\0';
    cpgcurs(&x, &y, &key);
    if (key != ' ' && key != 'A' && key != 'a') return;

    int saved = 1;
    cpgqci(&saved);
    cpgsci(1);
    mark(x, y);
    cpgsci(saved);

    // Full list (or a count set out of range by the caller): shown, not stored.
    int32_t& np = cursorc_.npick;
    if (np >= 0 && np < kMaxPicks) {
      cursorc_.xpick[np] = x;
      cursorc_.ypick[np] = y;
      ++np;
    }
  }
}

extern "C" void marcur_(const int32_t* itype) {
  const int32_t t = *itype;
  const bool xlog = t == 3 || t == 4, ylog = t == 2 || t == 4;
  int saved = 1;
  cpgqci(&saved);
  cpgsci(1);
  const int32_t np = cursorc_.npick < kMaxPicks ? cursorc_.npick : kMaxPicks;
  for (int32_t i = 0; i < np; ++i) {
    // The marker goes where the label goes: on a logarithmic axis the
    // window is in base-10 logarithms, like the label values.
    const float lx = xlog ? std::log10(cursorc_.xpick[i]) : cursorc_.xpick[i];
    const float ly = ylog ? std::log10(cursorc_.ypick[i]) : cursorc_.ypick[i];
    mark(lx, ly);
  }
  cpgsci(saved);
}
