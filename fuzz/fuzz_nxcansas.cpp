// The NXcanSAS reader on any bytes, for curves and for maps.
//
// libhdf5 1.10 faults on some damaged files (docs/bad-inputs.md). Each input
// is first read as the library reads a file, by the worker program
// (formats/isolate.h, REDUCELIB_WORKER set by scripts/fuzz.sh). A fault of
// the worker (a signal, a sanitizer report, a hang) is the library's refusal
// of the file: it is counted, its input is kept apart as a libhdf5 finding
// (in $RL_FUZZ_LIBHDF5, else ./libhdf5-findings), and the input goes no
// further. An input the worker survives is then read here, in this
// process, guided by the coverage of the reader: there a sanitizer report or
// a failed check is a finding in our code. Both reads must agree. A fault
// inside libhdf5 in this process is kept apart too, and the target starts
// again (libhdf5_restart.h).
//
// Two kinds of libhdf5 fault stay out of the reports of this process, by
// the library's name: memory it loses on the error paths of a damaged
// object header (leak:libhdf5), and overruns ASan sees in the C library
// calls it makes (interceptor_via_lib:libhdf5; libhdf5 is not instrumented).
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/isolate.h"
#include "formats/metadata.h"
#include "formats/nxcansas.h"
#include "fuzz_common.h"
#include "libhdf5_restart.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libhdf5\n"; }

extern "C" const char* __asan_default_suppressions() {
  return "interceptor_via_lib:libhdf5\n";
}

// libhdf5 asks malloc for sizes read from a damaged file (terabytes, from
// H5C_protect); outside the fuzzer malloc refuses them and the library
// fails the call (or crashes: see above), so here the allocator answers
// NULL too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

std::string findings_dir;
unsigned long worker_faults = 0;

bool worker_fault(const std::string& message) {
  for (const char* s : {"the HDF5 library failed on it", "the reading process failed on it",
                        "did not finish reading it"})
    if (message.find(s) != std::string::npos) return true;
  return false;
}

// The name of an input among libhdf5's findings.
std::string name_of(const uint8_t* data, size_t size) {
  return std::to_string(
             std::hash<std::string>{}(std::string(reinterpret_cast<const char*>(data), size))) +
         ".h5";
}

void keep_apart(const uint8_t* data, size_t size, const std::string& why) {
  const std::string name = findings_dir + "/" + name_of(data, size);
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  if (++worker_faults % 100 == 1)
    std::fprintf(stderr, "libhdf5 finding %lu (%s): %s\n", worker_faults, name.c_str(),
                 why.c_str());
}

}  // namespace

// Sizes that reach malloc unchecked can be gigabytes for a file of
// kilobytes; the library reads only what the image holds into them, so that
// memory is never touched: the limit of one malloc goes up to what the
// address space gives, the limit on memory really used (-rss_limit_mb)
// stays.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  const int given_argc = *argc;
  char** given_argv = *argv;
  static char limit[] = "-malloc_limit_mb=1048576";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, limit);  // before the caller's own flags, which win
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  const char* d = std::getenv("RL_FUZZ_LIBHDF5");
  const std::string dir = d && *d ? d : "libhdf5-findings";
  ::mkdir(dir.c_str(), 0777);
  char* abs = ::realpath(dir.c_str(), nullptr);
  findings_dir = abs ? abs : dir;
  std::free(abs);
  rlfuzz::hdf5::prepare(given_argc, given_argv, findings_dir);
  // The workers (instrumented like this target) stop at a third less memory
  // than this process may use: an input on which libhdf5 takes gigabytes
  // is its finding, kept apart, and never read here (where libFuzzer's
  // memory limit would count it against our code). Read by the sanitizer
  // runtime of each worker as it starts; this process has read its own.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  ::setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "hard_rss_limit_mb=1200").c_str(), 1);
  rlfuzz::private_dir("nxcansas");
  return 0;
}

namespace {

namespace f = reducelib::formats;

// What every curve and map read must be.
bool sound(const reducelib::Curve& c) {
  if (c.q.size() != c.i.size() || c.q.size() != c.di.size() || c.q.size() > f::kMaxValues)
    return false;
  for (size_t k = 0; k < c.q.size(); ++k)
    if (!std::isfinite(c.q[k]) || !std::isfinite(c.i[k]) || !std::isfinite(c.di[k])) return false;
  return c.run >= 0 && c.run <= 999999 && c.title.size() <= 50 && c.instrument.size() <= 3;
}
bool sound(const reducelib::Map& m) {
  const size_t n = static_cast<size_t>(m.nx) * static_cast<size_t>(m.ny);
  if (m.nx < 1 || m.ny < 1 || m.data.size() != n || n > f::kMaxValues) return false;
  if (!m.errors.empty() && m.errors.size() != n) return false;
  // The geometry is complete: the file's own, or derived from its grid.
  for (int e : {18, 19, 5, 6})
    if (!(f::descriptor(m.descriptors, e) > 0)) return false;
  return m.run >= 0 && m.run <= 999999 && m.title.size() <= 50 && m.instrument.size() <= 3 &&
         m.descriptors.size() <= 128;
}

// One read by the worker first, then here; false when the worker faulted.
// RL_FUZZ_READ_HERE_ONLY=1: no worker read, so that a fault of libhdf5
// reaches this process (how scripts/fuzz.sh proves the new start).
const bool here_only = [] {
  const char* e = std::getenv("RL_FUZZ_READ_HERE_ONLY");
  return e && *e == '1';
}();

template <class Worker, class Here>
bool read_both(Worker worker, f::Job job, const uint8_t* data, size_t size, Here here) {
  if (here_only) {
    std::vector<std::string> notes;
    rlfuzz::hdf5::begin("fuzz.h5", findings_dir, "here-" + name_of(data, size));
    auto r = here(data, size, "fuzz.h5", &notes);
    rlfuzz::hdf5::end();
    if (r)
      for (const auto& x : *r) RL_FUZZ_CHECK(sound(x));
    return true;
  }
  std::vector<std::string> worker_notes;
  auto w = worker(job, "fuzz.h5", &worker_notes, 5);
  if (!w && worker_fault(w.error().message)) {
    keep_apart(data, size, w.error().message);
    return false;
  }
  RL_FUZZ_CHECK(w || w.error().message.find("reducelib-worker") == std::string::npos);
  std::vector<std::string> notes;
  rlfuzz::hdf5::begin("fuzz.h5", findings_dir, "here-" + name_of(data, size));
  auto r = here(data, size, "fuzz.h5", &notes);
  rlfuzz::hdf5::end();
  RL_FUZZ_CHECK(f::open_hdf5_objects() == 0);
  RL_FUZZ_CHECK(bool(r) == bool(w));
  RL_FUZZ_CHECK(notes == worker_notes);
  if (!r) {
    RL_FUZZ_CHECK(r.error().message.find("fuzz.h5") != std::string::npos);
    RL_FUZZ_CHECK(r.error().message == w.error().message);
    return true;
  }
  RL_FUZZ_CHECK(!r->empty() && r->size() == w->size());
  for (const auto& x : *r) RL_FUZZ_CHECK(sound(x));
  return true;
}

}  // namespace

// Each input is read as curves and as maps (sasconv --to curve, --to map).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Not again an input on which libhdf5 faulted here before a new start.
  if (rlfuzz::hdf5::kept.count("here-" + name_of(data, size))) return 0;
  rlfuzz::put_file("fuzz.h5", data, size);
  if (!read_both(f::read_in_worker, f::Job::NxcansasCurves, data, size, f::read_nxcansas_image))
    return 0;
  read_both(f::read_maps_in_worker, f::Job::NxcansasMaps, data, size, f::read_nxcansas_maps_image);
  return 0;
}
