// The header some reductions write above a 2-D table: "KEY: text" lines
// ("LABEL: Silica 2 pct in D2O") and lines of names, each followed by a
// line of their values:
//   MON CNT   LAMBDA (A)  DET_OFF(cm)   DET_DIST(m)   TRANS   THICK(cm)
//   4.4712e+06  6       0     4     0.72452     0.2
//   BCENT(X,Y)   A1(mm)   A2(mm)   A1A2DIST(m)   DL/L   BSTOP(mm)   DET_TYP
//   68.15  64.79  50    3    8.5505    0.142    50.8    ORNL
// A unit in brackets after a name is the unit of its value; a name with
// "(X,Y)" has two values. A "KEY:" text that is a list "A=1;B=2;" names
// its values A and B. Column files of such reductions carry the same
// header above a 1-D curve.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

struct TableHeader {
  bool found = false;  // a line of names with its values was read
  std::string title;   // LABEL
  // Descriptor entries and their values (in the descriptors' units).
  std::vector<std::pair<int, float>> values;
  // The beam centre the header gives in pixels (BCENT: the first pixel's
  // centre is 1), which the table's Qx, Qy must agree with.
  std::optional<std::pair<double, double>> centre_pixels;
  std::vector<std::string> not_kept;  // names of the values without a place
  // What could not be taken (no number, an unknown unit, names and values
  // that do not pair up) and the units taken as such headers' own, for the
  // notes or a refusal.
  std::vector<std::string> said;
};

// The header in the lines before a table's data, for a suite map or curve
// (whose descriptors hold different ranges).
TableHeader read_table_header(const std::vector<std::string_view>& lines, bool map);

// What a suite map or curve takes of a header read: the descriptor values
// into d, LABEL as the title, and the notes of what it could not take, for
// the file `path`.
void take_header(const TableHeader& h, const std::string& path, bool map, std::string& title,
                 std::vector<Descriptor>& d, std::vector<std::string>& notes);

}  // namespace reducelib::formats
