// The system's emblem: three hooks standing on a base line under a
// scattering curve, inside an optional enclosing circle, on a 30 x 30 grid.
#include <cpgplot.h>

#include "platform/link.h"
#include "reducelib/plot.h"

RL_LINK_PULL(rl_blocks_plot)

namespace {

// Hook centres on y = 10, 6 apart, radius 3.75 (grid units).
constexpr float kHookX[3] = {9.0f, 15.0f, 21.0f};
constexpr float kHookY = 10.0f, kHookR = 3.75f;

// The curve: an intensity falling with a correlation bump.
constexpr float kCurveX[13] = {5.0f,  6.5f,  8.0f,  9.5f,  11.0f, 12.5f, 14.0f,
                               15.5f, 17.0f, 18.5f, 20.0f, 22.0f, 25.0f};
constexpr float kCurveY[13] = {24.0f, 23.5f, 22.5f, 21.0f, 19.5f, 18.5f, 18.0f,
                               18.25f, 18.5f, 18.0f, 17.0f, 16.0f, 15.5f};
constexpr float kBaseX[2] = {4.0f, 26.0f};
constexpr float kBaseY[2] = {6.25f, 6.25f};

}  // namespace

extern "C" void pubess_(const float* size, const int32_t* iframe) {
  const float u = *size / 30.0f;
  for (float cx : kHookX) {
    cpgsfs(2);
    cpgsci(1);
    cpgcirc(cx * u, kHookY * u, kHookR * u);
    // Cut away the right half and the top of the left half: what stays is
    // the arc from the upper left round to the foot on the base line.
    // The cut-outs stay right of the hook before, so it keeps its shape.
    cpgsfs(1);
    cpgsci(0);
    cpgrect(cx * u, (cx + 4.25f) * u, 6.0f * u, 14.25f * u);
    cpgrect((cx - 4.25f) * u, cx * u, 11.5f * u, 14.25f * u);
  }
  cpgsfs(2);
  cpgsci(1);
  if (*iframe == 1) cpgcirc(15.0f * u, 15.0f * u, 15.0f * u);

  float xs[13], ys[13];
  for (int i = 0; i < 13; ++i) {
    xs[i] = kCurveX[i] * u;
    ys[i] = kCurveY[i] * u;
  }
  cpgline(13, xs, ys);
  float bx[2] = {kBaseX[0] * u, kBaseX[1] * u}, by[2] = {kBaseY[0] * u, kBaseY[1] * u};
  cpgline(2, bx, by);
}

extern "C" void iniwin_(void) {
  if (inwinc_.winit <= 0) inwinc_.winit = 1;
}
