// A 2-D file's Qx-Qy grid as a suite map's geometry: the beam centre, pixel
// sizes, distance and wavelength (descriptors 2, 3, 18, 19, 5, 6) under which
// the map's own Q of every cell is the grid's.
#pragma once

#include <string>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// Qx and Qy (1/A) of every cell, element x + y * nx as in a map.
struct QGrid {
  int32_t nx = 0, ny = 0;
  std::vector<double> qx, qy;
};

// Sets the geometry descriptors of m (of nx * ny cells, descriptors with
// their names) from the grid where the file gave it incompletely: with the
// file's distance and wavelength when they reproduce the grid (a detector
// grid), else with a distance and wavelength chosen so that Q is linear in
// the position (a regular grid). The geometry is that of the values the map
// file holds (four decimals), and every cell's Q is checked against it; a
// note says what was derived. A grid no detector gives is refused, saying
// why. A map whose geometry is complete keeps it.
Result<void> place_geometry(Map& m, const QGrid& g, const std::string& where,
                            std::vector<std::string>& notes);

}  // namespace reducelib::formats
