// reducelib-worker: reads NXcanSAS files for the library, which starts it
// and talks to it on fd 3 (formats/isolate.h). Not a program to run by hand.
#include <cstdlib>

#include "formats/isolate.h"

int main(int argc, char** argv) {
  const long parent = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  return reducelib::formats::serve_worker(3, parent);
}
