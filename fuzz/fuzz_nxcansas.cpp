// The NXcanSAS reader on any bytes, opened as an HDF5 file image in memory.
//
// libhdf5 1.10 crashes on some damaged files (docs/bad-inputs.md), so by
// default each input is read as the library reads a file: in a child process
// (formats/isolate.h). There a SEGV, SIGBUS, SIGFPE or SIGILL is the
// reader's refusal of the file; a sanitizer report or a failed check in the
// child ends it with a non-zero status, which is a finding here. The curves that
// come back through the pipe are checked in this process.
//
// RL_FUZZ_INPROCESS=1 reads in this process instead, guided by the
// coverage of the reader and of libhdf5 itself: the way to hunt faults,
// libhdf5's included (every one found so far is listed in
// docs/bad-inputs.md). In that mode two kinds of libhdf5 fault are left out
// of the reports, by the library's name: memory it loses on the error paths
// of a damaged object header (leak:libhdf5), and overruns ASan sees in the C
// library calls it makes (interceptor_via_lib:libhdf5; libhdf5 is not
// instrumented, so that is all ASan can see of it).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/isolate.h"
#include "formats/nxcansas.h"
#include "fuzz_common.h"

namespace {
bool in_process() { return std::getenv("RL_FUZZ_INPROCESS") != nullptr; }
}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libhdf5\n"; }

extern "C" const char* __asan_default_suppressions() {
  return "interceptor_via_lib:libhdf5\n";
}

// libhdf5 asks malloc for sizes read from a damaged file (terabytes, from
// H5C_protect); outside the fuzzer malloc refuses them and the library
// fails the call (or crashes: see above), so here the allocator answers
// NULL too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// Sizes that reach malloc unchecked can be gigabytes for a file of
// kilobytes; the library reads only what the image holds into them, so that
// memory is never touched: the limit of one malloc goes up to what the
// address space gives, the limit on memory really used (-rss_limit_mb)
// stays.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char limit[] = "-malloc_limit_mb=1048576";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, limit);  // before the caller's own flags, which win
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = reducelib::formats;
  static const bool here = in_process();
  std::vector<std::string> notes;
  auto read = [&](std::vector<std::string>& found) {
    auto r = f::read_nxcansas_image(data, size, "fuzz.h5", &found);
    if (f::open_hdf5_objects() != 0) {
      std::fprintf(stderr, "fuzz check failed: an HDF5 object left open\n");
      if (here) std::abort();
      ::_exit(86);
    }
    return r;
  };
  auto r = here ? read(notes) : f::isolated("fuzz.h5", read, &notes, 5);
  if (!r) {
    RL_FUZZ_CHECK(r.error().message.find("fuzz.h5") != std::string::npos);
    RL_FUZZ_CHECK(r.error().message.find("reading process failed") == std::string::npos);
    return 0;
  }
  RL_FUZZ_CHECK(!r->empty());
  for (const auto& c : *r) {
    RL_FUZZ_CHECK(c.q.size() == c.i.size() && c.q.size() == c.di.size());
    RL_FUZZ_CHECK(c.q.size() <= f::kMaxValues);
    for (size_t k = 0; k < c.q.size(); ++k)
      RL_FUZZ_CHECK(std::isfinite(c.q[k]) && std::isfinite(c.i[k]) && std::isfinite(c.di[k]));
    RL_FUZZ_CHECK(c.run >= 0 && c.run <= 999999);
    RL_FUZZ_CHECK(c.title.size() <= 50 && c.instrument.size() <= 3);
  }
  return 0;
}
