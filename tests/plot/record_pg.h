// A recording PGPLOT layer for the plot tests: each cpg* call the library
// makes is logged with its arguments instead of drawn; the cursor follows
// a script. Linked into test programs only (see README.md here).
#pragma once
#include <string>
#include <vector>

namespace pgrec {

struct Key {
  float x, y;
  char key;
  int ret = 1;  // what cpgcurs returns
};

struct State {
  int ci = 1, fs = 1, ls = 1;
  float win[4] = {0, 1, 0, 1};
};

std::vector<std::string>& log();
State& state();
// Keys for the coming cpgcurs calls; once used up, cpgcurs behaves as a
// device without a cursor: returns 1 at (0, 0) and leaves the key alone.
void script(std::vector<Key> keys);
// Clears the log, the script and the state.
void reset();
// The log lines whose call name is one of names (first word).
std::vector<std::string> only(const std::vector<std::string>& names);

}  // namespace pgrec
