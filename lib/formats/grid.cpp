// The geometry of a Qx-Qy grid. A cell's Q gives its place on a flat
// detector at distance D for wavelength λ (the inverse of the map export's
// Q of a cell, tools/sasconv/README.md):
//   sin θ = Q λ / 4π,   r = D tan 2θ,   dx = r Qx / Q,   dy = r Qy / Q
// and a detector grid puts every cell of column x at (x + 1/2) px - 10 X0,
// of row y at (y + 1/2) py - 10 Y0.
#include "formats/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/metadata.h"

namespace reducelib::formats {

namespace {

// Descriptors of the geometry: beam centre (cm), pixel sizes (mm),
// distance (m), wavelength (A).
constexpr int kGeometry[] = {2, 3, 18, 19, 5, 6};

// A cell this far from its place on the lattice (in pixels) is off the grid.
constexpr double kOffLattice = 0.01;

// Values as a map file holds its parameters (F10.4).
double four_decimals(double v) { return std::round(v * 1e4) / 1e4; }

std::string text(double v, const char* f = "%.4f") {
  char b[48];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

struct Lattice {
  double px = 0, py = 0, x0 = 0, y0 = 0;  // mm, mm, cm, cm
};

struct Places {
  std::vector<double> dx, dy;  // mm from the beam, per cell
  std::string problem;
};

Places places_of(const QGrid& g, double sdd_mm, double wl) {
  Places p;
  const size_t n = g.qx.size();
  p.dx.resize(n);
  p.dy.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const double q = std::hypot(g.qx[k], g.qy[k]);
    if (q == 0) continue;
    const double s = q * wl / (4 * M_PI);
    // Beyond 2θ = 90° no flat detector has the cell.
    if (!(s < std::sqrt(0.5))) {
      p.problem = "Q of cell (" + std::to_string(k % g.nx) + ", " + std::to_string(k / g.nx) +
                  ") is beyond what a flat detector sees at " + text(wl) + " A";
      return p;
    }
    const double r = sdd_mm * std::tan(2 * std::asin(s));
    p.dx[k] = r * g.qx[k] / q;
    p.dy[k] = r * g.qy[k] / q;
  }
  return p;
}

// Least squares c[i] = (i + 1/2) step + offset.
double step_of(const std::vector<double>& c) {
  const double m = static_cast<double>(c.size()), mid = (m - 1) / 2;
  double mean = 0, num = 0, den = 0;
  for (double v : c) mean += v / m;
  for (size_t i = 0; i < c.size(); ++i) {
    num += (i - mid) * (c[i] - mean);
    den += (i - mid) * (i - mid);
  }
  return num / den;
}
double offset_of(const std::vector<double>& c, double step) {
  double mean = 0;
  for (double v : c) mean += v / static_cast<double>(c.size());
  return mean - step * (static_cast<double>(c.size() - 1) / 2 + 0.5);
}

// The mean place of each column and row.
void means(const QGrid& g, const Places& p, std::vector<double>& cx, std::vector<double>& cy) {
  cx.assign(static_cast<size_t>(g.nx), 0.0);
  cy.assign(static_cast<size_t>(g.ny), 0.0);
  for (int32_t y = 0; y < g.ny; ++y)
    for (int32_t x = 0; x < g.nx; ++x) {
      const size_t k = static_cast<size_t>(x) + static_cast<size_t>(y) * g.nx;
      cx[x] += p.dx[k] / g.ny;
      cy[y] += p.dy[k] / g.nx;
    }
}

// The lattice through the places, with the values a map file holds.
Lattice lattice_of(const QGrid& g, const Places& p) {
  std::vector<double> cx, cy;
  means(g, p, cx, cy);
  Lattice l;
  l.px = four_decimals(step_of(cx));
  l.py = four_decimals(step_of(cy));
  l.x0 = four_decimals(-offset_of(cx, l.px) / 10);
  l.y0 = four_decimals(-offset_of(cy, l.py) / 10);
  return l;
}

// The cell farthest from its place on the lattice, and how far (pixels).
std::pair<size_t, double> worst_cell(const QGrid& g, const Places& p, const Lattice& l) {
  std::pair<size_t, double> w{0, 0.0};
  for (int32_t y = 0; y < g.ny; ++y)
    for (int32_t x = 0; x < g.nx; ++x) {
      const size_t k = static_cast<size_t>(x) + static_cast<size_t>(y) * g.nx;
      const double ex = std::fabs(p.dx[k] - ((x + 0.5) * l.px - 10 * l.x0)) / l.px;
      const double ey = std::fabs(p.dy[k] - ((y + 0.5) * l.py - 10 * l.y0)) / l.py;
      const double e = std::max(ex, ey);
      if (!(e <= w.second)) w = {k, e};  // NaN counts as the worst
    }
  return w;
}

std::string cell_text(const QGrid& g, size_t k) {
  return "(" + std::to_string(k % g.nx) + ", " + std::to_string(k / g.nx) + ")";
}

}  // namespace

Result<void> place_geometry(Map& m, const QGrid& g, const std::string& where,
                            std::vector<std::string>& notes) {
  auto refuse = [&](const std::string& why) { return Error{"", "", where + ": " + why}; };
  auto d = [&](int e) { return static_cast<double>(descriptor(m.descriptors, e)); };
  // Pixel sizes, distance and wavelength of no detector are not taken.
  bool complete = true;
  for (int e : kGeometry)
    complete = complete && (e <= 3 ? d(e) != 0 : d(e) > 0) && std::isfinite(d(e));
  for (size_t k = 0; k < g.qx.size(); ++k)
    if (!std::isfinite(g.qx[k]) || !std::isfinite(g.qy[k]))
      return refuse("Qx or Qy of cell " + cell_text(g, k) + " is not a finite number");
  if (complete) {
    // The file's own geometry is kept; a grid it does not give is said.
    const Places p = places_of(g, d(5) * 1000, d(6));
    if (p.problem.empty()) {
      const auto [k, off] = worst_cell(g, p, Lattice{d(18), d(19), d(2), d(3)});
      if (!(off <= kOffLattice))
        notes.push_back(where + ": Qx, Qy of cell " + cell_text(g, k) + " lie " +
                        text(off, "%.3g") +
                        " pixels from where the file's geometry puts the cell; its geometry kept");
    }
    return {};
  }
  if (g.nx < 2 || g.ny < 2)
    return refuse("the file gives no complete geometry, and a map of " + std::to_string(g.nx) +
                  " x " + std::to_string(g.ny) +
                  " cells has too few to derive pixel sizes from its Qx, Qy");
  double qmax = 0;
  for (size_t k = 0; k < g.qx.size(); ++k) qmax = std::max(qmax, std::hypot(g.qx[k], g.qy[k]));
  if (qmax == 0) return refuse("every cell has Q = 0: no geometry gives that");

  std::string how;
  double sdd = std::isfinite(d(5)) ? d(5) : 0, wl = std::isfinite(d(6)) ? d(6) : 0;
  Places p;
  Lattice l;
  std::pair<size_t, double> worst{0, 1e300};
  const bool given = sdd > 0 && wl > 0;
  if (given) {
    // A detector's own grid, given with its distance and wavelength.
    p = places_of(g, sdd * 1000, wl);
    if (p.problem.empty()) {
      l = lattice_of(g, p);
      if (l.px > 0 && l.py > 0) worst = worst_cell(g, p, l);
    }
    how = "with the file's distance " + text(sdd) + " m and wavelength " + text(wl) + " A";
  }
  if (!(worst.second <= kOffLattice)) {
    // A grid regular in Q: the angles are made so small that Q grows
    // linearly with the place (2θ at most 0.003 at the largest Q), and the
    // distance gives the smaller pixel 5 mm.
    wl = 1.0;
    while (qmax * wl / (2 * M_PI) > 0.003 && wl > 1e-4) wl /= 10;
    Places trial = places_of(g, 1e6, wl);
    if (!trial.problem.empty()) return refuse(trial.problem);
    std::vector<double> cx, cy;
    means(g, trial, cx, cy);
    const double sx = step_of(cx), sy = step_of(cy);
    // Qx runs along a row (the second index of I), Qy along a column.
    const double wrong = std::max(std::fabs(trial.dx[static_cast<size_t>(g.nx) * (g.ny - 1)] -
                                            trial.dx[0]),
                                  std::fabs(trial.dy[static_cast<size_t>(g.nx - 1)] - trial.dy[0]));
    if (!(sx > 0) || !(sy > 0) || wrong > 0.5 * std::min(sx, sy))
      return refuse("Qx does not grow along the rows of I (its second index) and Qy along its "
                    "columns (the first index), as in a detector grid of a suite map");
    sdd = four_decimals(1000.0 * 5.0 / std::min(sx, sy));
    p = places_of(g, sdd * 1000, wl);
    if (!p.problem.empty()) return refuse(p.problem);
    l = lattice_of(g, p);
    worst = worst_cell(g, p, l);
    if (!(worst.second <= kOffLattice))
        return refuse(std::string("Qx, Qy are not a detector grid: neither regular in Q") +
                    (given ? ", nor a flat detector's at the file's distance and wavelength" : "") +
                    (given ? "" : " (and the file gives no distance and wavelength)") +
                    ": cell " + cell_text(g, worst.first) + " lies " +
                    text(worst.second, "%.3g") + " pixels off the even grid through the others");
    const char* replaced = given         ? "in place of the file's distance and wavelength, "
                           : d(5) != 0   ? "in place of the file's distance, "
                           : d(6) != 0   ? "in place of the file's wavelength, "
                                         : "";
    how = std::string(replaced) +
          "with the distance " + text(sdd) + " m and wavelength " + text(wl) +
          " A chosen (at angles this small Q is linear in the place, as on the file's regular "
          "grid; not the instrument's)";
  }
  const auto& names = map_names();
  if (m.descriptors.size() < 32)
    for (size_t k = m.descriptors.size(); k < 32; ++k)
      m.descriptors.push_back({k < names.size() ? names[k] : "", 0.0f});
  const double values[] = {l.x0, l.y0, l.px, l.py, sdd, wl};
  for (size_t k = 0; k < std::size(kGeometry); ++k)
    m.descriptors[kGeometry[k] - 1].value = static_cast<float>(values[k]);
  notes.push_back(where + ": no complete geometry in the file; derived from its Qx-Qy grid: beam "
                  "centre " + text(l.x0) + ", " + text(l.y0) + " cm, pixel sizes " + text(l.px) +
                  " x " + text(l.py) + " mm, " + how + "; every cell within " +
                  text(worst.second, "%.2g") + " pixels of it");
  return {};
}

}  // namespace reducelib::formats
