// Inside the curve unit: the state of one call and the steps shared by the
// read and the write.
#pragma once
#include <cstdint>
#include <string_view>

#include "curve/report.h"
#include "reducelib/curve.h"
#include "records/format.h"

namespace rl::curve {

// Kept between calls, not shared: found at the set-up, or by the last file.
// The Fortran face's alone: the typed face (api.cpp) reads none of it.
struct Settings {
  int mode = 1;   // first blank of SAS_MODE (1: SANS; 0: no blank at all)
  bool debug = false;
  int32_t pdf = 0;  // PDF position of the last file read or written
};
extern Settings settings;

// One call of qcurv: the step text traced and the messages written on the
// terminal (unit 6).
struct Call final : files::Report {
  int32_t irun = 0;
  int32_t* irunx = nullptr;
  char name[11];   // file name, blank until it is built
  char step[20];   // what the routine is doing, for the trace and messages

  Call() { blank(name); blank(step); }
  template <size_t N> static void blank(char (&a)[N]) { for (char& c : a) c = ' '; }

  // Sets the step text (cut or blank padded to 20) and traces it when asked.
  void at(std::string_view text, bool traced = true) override;
  void say(std::string_view lines) override;
  // Builds the file name: letter, run as six digits, '.', extension.
  void build_name(char letter);
  // Invalid message with the step text and the name, close, not-found line.
  void fail();
  // The not-found line alone.
  void not_found();
};

// The read and the write; both return 0 or -1 and leave messages written.
int32_t read_curve(Call& c, char* title, int title_len, float* par, int32_t* npts,
                   float* xq, float* sq, float* esq);
int32_t write_curve(Call& c, const char* title, int title_len, const float* par,
                    const int32_t* npts, const float* xq, const float* sq,
                    const float* esq, const char* prog, int prog_len);

}  // namespace rl::curve
