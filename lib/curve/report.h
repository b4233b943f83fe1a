// Where the step text and the messages of a file unit go. The Fortran
// routines trace the steps and write the messages on the terminal; the
// typed faces keep them for the Error they hand back. Every reader and
// writer of the suite's files reports through this one interface, so the
// two faces say the same.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "reducelib/files.hpp"

namespace rl::files {

// What the run record of a file must name: the run and extension asked for
// (the Fortran routines); or, when not given (a read by path), any run and
// extension a name of the file's kind can carry.
struct Want {
  bool given;
  int32_t run, ext;
};

class Report {
 public:
  // The step now in force; traced marks the steps the debug trace shows.
  virtual void at(std::string_view step, bool traced = true) = 0;
  // The edited records of one WRITE of message lines, each ended by '\n'.
  virtual void say(std::string_view lines) = 0;

 protected:
  ~Report() = default;
};

// A typed face's report: the step, blank padded to the unit's width as the
// messages show it, and the lines said.
class Kept final : public Report {
 public:
  explicit Kept(size_t width) : width_(width), step_(width, ' ') {}
  void at(std::string_view step, bool = true) override {
    step_.assign(step.substr(0, width_));
    step_.resize(width_, ' ');
  }
  void say(std::string_view lines) override { message_ += lines; }
  const std::string& step() const { return step_; }
  // The step in force, trailing blanks removed, and the lines said so far
  // (the last line end dropped): what an Error carries beside its words.
  std::string step_text() const;
  std::string lines() const;

 private:
  size_t width_;
  std::string step_;
  std::string message_;
};

}  // namespace rl::files
