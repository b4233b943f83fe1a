// Curve plots: one call opens a frame (erase, emblem, viewport, window,
// axes, labels) or draws into the open one, then the data, then picking.
#include <cpgplot.h>

#include <cstdint>
#include <string>

#include "platform/link.h"
#include "reducelib/plot.h"
#include "text/field.h"

// Draws curves and error bars through PGPLOT, steered by isym. Zero or above erases the surface
// and opens a new frame, and zero stops there; a negative value draws into the open frame, so a
// framed call has to come first. Magnitudes up to 99 draw point symbols, larger ones a line.
// Ranges and viewport pass through the shared block spltc_, whose curflg starts ptpick_ once the
// data are drawn.
RL_LINK_PULL(rl_blocks_plot)

namespace {

struct Labels {
  std::string_view xlab, ylab, title;
};

// PGPLOT wants C strings; trailing blanks would shift centred labels.
std::string c_text(std::string_view s) { return std::string(rl::trimmed(s)); }

// The frame of a new plot; xopt/yopt are the PGBOX options.
void open_frame(const float* x, const float* y, int32_t n, int32_t isym, const char* xopt,
                const char* yopt, const Labels& lab) {
  float xmin, xmax, ymin, ymax;
  if (isym == 0 && n <= 2) {
    // Frame-only call: elements 1 and 2 are the ranges.
    xmin = x[0];
    xmax = x[1];
    ymin = y[0];
    ymax = y[1];
  } else {
    // The bounds start inverted so that data within 1e20 of zero replace them; a NaN fails both
    // comparisons and leaves them alone.
    xmin = ymin = 1.0e20f;
    xmax = ymax = -1.0e20f;
    for (int32_t i = 0; i < n; ++i) {
      if (x[i] < xmin) xmin = x[i];
      if (x[i] > xmax) xmax = x[i];
      if (y[i] < ymin) ymin = y[i];
      if (y[i] > ymax) ymax = y[i];
    }
  }
  spltc_.pxmin = xmin;
  spltc_.pxmax = xmax;
  spltc_.pymin = ymin;
  spltc_.pymax = ymax;

  // Only the check matters here: an empty range stops the program.
  float tlo, thi, tstep, tpow;
  const float xdim = 800.0f, ydim = 500.0f;
  const int32_t noround = 0;
  axlim_(&xmin, &xmax, &xdim, &tlo, &thi, &tstep, &tpow, &noround);
  axlim_(&ymin, &ymax, &ydim, &tlo, &thi, &tstep, &tpow, &noround);

  // Divided only after both axlim_ checks, which let no empty range through; a range of 0 to 5
  // gives 0.2.
  spltc_.pxinv = 1.0f / (xmax - xmin);
  spltc_.pyinv = 1.0f / (ymax - ymin);

  // Both zero means no viewport was set. Drawing the emblem changes viewport and window, so the
  // plot's own must be set after it.
  if (spltc_.vpx1 == 0.0f && spltc_.vpx2 == 0.0f) {
    cpgsvp(0.858f, 0.968f, 0.0f, 0.105f);
    cpgswin(0.0f, 1.0f, 0.0f, 1.0f);
    // Equal scales on both axes keep the emblem's circle round.
    cpgwnad(0.0f, 1.0f, 0.0f, 1.0f);
    const float size = 0.95f;
    const int32_t circle = 1;
    pubess_(&size, &circle);
    cpgsvp(0.15f, 0.85f, 0.1f, 0.8f);
  } else {
    cpgsvp(spltc_.vpx1, spltc_.vpx2, spltc_.vpy1, spltc_.vpy2);
  }
  cpgswin(xmin, xmax, ymin, ymax);
  cpgbox(xopt, 0.0f, 4, yopt, 0.0f, 4);

  // A flag of 2 leaves out the three texts; the axes are already drawn.
  if (spltc_.lblflg != 2.0f) {
    cpgbbuf();
    cpgmtxt("T", 1.5f, 0.5f, 0.5f, c_text(lab.title).c_str());
    cpgmtxt("B", 3.2f, 0.5f, 0.5f, c_text(lab.xlab).c_str());
    cpgmtxt("L", 5.0f, 0.5f, 0.5f, c_text(lab.ylab).c_str());
    cpgebuf();
  }
}

// |isym| without overflow at the most negative value.
int64_t magnitude(int32_t isym) { return isym < 0 ? -static_cast<int64_t>(isym) : isym; }

// The hundreds of k pick the line style, so 250 gives style 2. The style in force before is put
// back afterwards.
void draw_line(const float* x, const float* y, int32_t n, int64_t k) {
  int saved = 1;
  cpgqls(&saved);
  cpgsls(static_cast<int>(k / 100));
  cpgbbuf();
  cpgline(n, x, y);
  cpgebuf();
  cpgsls(saved);
}

void draw_points(const float* x, const float* y, int32_t n, int64_t k) {
  cpgbbuf();
  cpgpt(n, x, y, static_cast<int>(k));
  cpgebuf();
}

}  // namespace

extern "C" void srsplt_(const float* x, const float* y, const float* xlo, const float* xhi,
                        const float* ylo, const float* yhi, const int32_t* n, int32_t* itype,
                        const int32_t* isym, const int32_t* ierb, const char* xlab,
                        const char* ylab, const char* title, int xlab_len, int ylab_len,
                        int title_len) {
  // The L option labels an axis logarithmically, but PGPLOT draws x and y as passed, so they must
  // already be base-10 logarithms.
  static const char* const kXopt[4] = {"BCTNS   ", "BCTNS   ", "BCTNSL  ", "BCTNSL  "};
  static const char* const kYopt[4] = {"BCTNSV  ", "BCTNSLV ", "BCTNSV  ", "BCTNSLV "};
  const int32_t np = *n, sym = *isym;
  if (sym >= 0) {
    erase_();
    // Written back, so the caller finds 1 after an out-of-range type.
    if (*itype < 1 || *itype > 4) *itype = 1;
    open_frame(x, y, np, sym, kXopt[*itype - 1], kYopt[*itype - 1],
               {rl::text(xlab, xlab_len), rl::text(ylab, ylab_len), rl::text(title, title_len)});
    if (sym == 0) return;
  }
  const int64_t k = magnitude(sym);
  if (k <= 99) {
    draw_points(x, y, np, k);
    const int32_t bars = *ierb;
    // 1 draws y bars, 2 x bars, 3 both; the bounds are absolute positions, not offsets.
    if (bars == 1 || bars == 3) cpgerry(np, x, ylo, yhi, 0.0f);
    if (bars == 2 || bars == 3) cpgerrx(np, xlo, xhi, y, 0.0f);
  } else {
    draw_line(x, y, np, k);
  }
  if (spltc_.curflg != 0.0f) ptpick_();
}

extern "C" void rsplt_(const float* x, const float* y, const float* dy, const int32_t* n,
                       const int32_t* isym, const int32_t* ierb, const char* xlab,
                       const char* ylab, const char* title, int xlab_len, int ylab_len,
                       int title_len) {
  const int32_t np = *n, sym = *isym;
  if (sym >= 0) {
    erase_();
    open_frame(x, y, np, sym, "ABCTNS", "ABCTNSV",
               {rl::text(xlab, xlab_len), rl::text(ylab, ylab_len), rl::text(title, title_len)});
    if (sym == 0) return;
  }
  const int64_t k = magnitude(sym);
  if (k <= 99) {
    draw_points(x, y, np, k);
    if (*ierb != 0) {
      for (int32_t i = 0; i < np; ++i) {
        // dy is a half-length: y = 10 with dy = 2 spans 8 to 12.
        const float top = y[i] + dy[i], bottom = y[i] - dy[i];
        cpgerry(1, &x[i], &top, &bottom, 0.0f);
      }
    }
  } else {
    draw_line(x, y, np, k);
  }
  if (spltc_.curflg != 0.0f) ptpick_();
}
