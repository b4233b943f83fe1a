// A reduction program for the fault tests: writes and reads curve, map and
// raw files and meets what the tests do to them between and during calls.
// Its own lines go to unit 6 with the library's messages, in order.
//   faults_caller write-curve RUN EXT NPTS     write-map RUN EXT NX NY
//   faults_caller between curve|map|map-head|raw remove|dir|unreadable
//   faults_caller race curve|map ROUNDS
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rawwrite.h"
#include "readers.h"
#include "records/unit.h"
#include "reducelib/curve.h"
#include "reducelib/detector.h"
#include "reducelib/raw.h"

namespace {

using faults::read_curve;
using faults::read_map;
using faults::read_raw;
using faults::say;

// Pads with blanks to n and sets no terminator, since the library takes character arguments by
// length. Longer text is cut at n: an 81-character title loses its last character in an
// 80-character field.
void fill(char* p, size_t n, const std::string& s) {
  std::memset(p, ' ', n);
  std::memcpy(p, s.data(), std::min(n, s.size()));
}

// Writes npts synthetic points, 0.001 with 1000, then 0.002 with 500 and so on, and returns the
// library's status. The extension goes by reference because the library may pick another one; race
// and main read it back after the call. The arrays keep at least one element so that an npts of 0
// still passes valid pointers, while npts itself goes through unchanged.
int write_curve(int32_t run, int32_t& ext, int32_t npts, const std::string& title_text) {
  std::vector<float> par(40, 1.5f), q(static_cast<size_t>(std::max(npts, 1))), s(q.size()),
      e(q.size());
  for (size_t i = 0; i < q.size(); ++i) {
    q[i] = 0.001f * static_cast<float>(i + 1);
    s[i] = 1000.0f / static_cast<float>(i + 1);
    e[i] = 0.5f;
  }
  char title[80];
  fill(title, 80, title_text);
  int32_t ierr = 0;
  // The trailing 1, 80 and 4 are the lengths of the character arguments "W", title and "FLT ", in
  // that order. They must change together with the arguments.
  qcurv_(&ierr, "W", &run, &ext, title, par.data(), &npts, q.data(), s.data(), e.data(), "FLT ",
         1, 80, 4);
  return ierr;
}

// The map twin of write_curve, with the same in-and-out extension and a 50-character title. Data
// and errors hold nx * ny values, 64 for the 8 by 8 map of race, and at least one when the product
// is 0.
int write_map(int32_t run, int32_t& ext, int32_t nx, int32_t ny, const std::string& title_text) {
  int32_t isize[6] = {0, 10, 0, nx, ny, 1};
  std::vector<float> par(128, 2.0f), d(static_cast<size_t>(std::max(nx * ny, 1))), e(d.size());
  for (size_t i = 0; i < d.size(); ++i) {
    d[i] = static_cast<float>(i);
    e[i] = 1.0f;
  }
  char title[50];
  fill(title, 50, title_text);
  int32_t ierr = 0;
  detmap_(&ierr, "W", &run, &ext, isize, title, par.data(), d.data(), e.data(), "FLT ", 1, 50, 4);
  return ierr;
}

int usage() {
  std::fprintf(stderr, "usage: see the head of faults_caller.cpp\n");
  return 2;
}

// One file, read, changed by the action, read again: the second read must
// take the not-found path.
int between(const std::string& kind, const std::string& action) {
  // The names below are spelled out for run 9 and extension 1, so they must follow if either
  // changes, or the action would miss the file just written.
  const int32_t run = 9;
  int32_t ext = 1;
  std::string name;
  int first = -1;
  if (kind == "curve") {
    if (write_curve(run, ext, 4, "between calls") != 0) return 1;
    name = "g000009.001";
    first = read_curve(run, 1);
  } else if (kind == "map" || kind == "map-head") {
    if (write_map(run, ext, 4, 4, "between calls") != 0) return 1;
    name = "t000009.001";
    first = read_map(run, 1, kind == "map-head");
  } else if (kind == "raw") {
    // Fixes both variables so that the raw read does not depend on the environment the program was
    // started in.
    setenv("QEV_INSTRUMENT", "QX1", 1);
    unsetenv("QEV_DATA_PATH");
    const int32_t nrp[3] = {2, 2, 2};
    if (!rl::fixture::write_raw("000009", rl::fixture::pattern_run(9, 10, nrp, 3, {20}))) return 1;
    name = "000009";
    first = read_raw(run);
  } else {
    return usage();
  }
  // The statuses are reported on unit 6 and not judged here: a failed read still ends in exit
  // status 0. Status 1 means that the write or the action itself failed.
  say("first read: ierr " + std::to_string(first));
  if (kind == "map-head") say(std::string("unit left connected: ") +
                              (rl::unit::connected(rsunit_.unit) ? "yes" : "no"));
  bool done = false;
  // With "dir" a directory takes the file's name, so the path exists but is no file. With
  // "unreadable" mode 0 stops an ordinary user, while a superuser process on Linux can still open
  // the file.
  if (action == "remove") done = std::remove(name.c_str()) == 0;
  else if (action == "dir") done = std::remove(name.c_str()) == 0 && mkdir(name.c_str(), 0755) == 0;
  else if (action == "unreadable") done = chmod(name.c_str(), 0) == 0;
  else return usage();
  if (!done) return 1;
  say("file " + action);
  // For map-head the second read asks for the whole map, so it starts while the first, header-only
  // read may have left its unit connected.
  int second = kind == "curve" ? read_curve(run, 1)
               : kind == "raw" ? read_raw(run)
                               : read_map(run, 1, false);
  say("second read: ierr " + std::to_string(second));
  if (kind != "raw")
    say(std::string("unit connected after: ") +
        (rl::unit::connected(kind == "curve" ? qcurvy_.lun : rsunit_.unit) ? "yes" : "no"));
  return 0;
}

// Counts lines from 1. A file that cannot be opened gives an empty string, which then fails the
// comparisons in race instead of stopping the program.
std::string line_of(const std::string& path, int n) {
  std::ifstream f(path);
  std::string l;
  for (int i = 0; i < n && std::getline(f, l); ++i) {
  }
  return l;
}

// Two processes write the same run at the same moment, round after round.
// Every write either lands under an extension of its own, holding its own
// records, or fails with the writer's message; no file is overwritten.
int race(const std::string& kind, int rounds) {
  const bool curve = kind == "curve";
  if (!curve && kind != "map") return usage();
  int both = 0, refused = 0, bad = 0;
  for (int r = 1; r <= rounds; ++r) {
    // The go pipe is the starting gate and carries no data; the res pipe brings back one result
    // from each writer.
    int go[2], res[2];
    if (pipe(go) != 0 || pipe(res) != 0) return 1;
    // Text still buffered at the fork would be copied into both children and come out again from
    // each.
    rl::unit::flush_all();
    pid_t pid[2];
    for (int w = 0; w < 2; ++w) {
      pid[w] = fork();
      if (pid[w] < 0) return 1;
      if (pid[w] == 0) {
        // The child must drop its own copy of the write end, or its read on the gate would never
        // see end of file.
        close(go[1]);
        close(res[0]);
        const std::string out = "writer" + std::to_string(w) + ".out";
        // Descriptor 1 goes to a file per writer, so that the parent can later search the
        // library's messages for the refusal.
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        char c;
        (void)!read(go[0], &c, 1);  // returns when the parent closes its end
        int32_t ext = 1;
        const std::string tag = "writer " + std::to_string(w) + " round " + std::to_string(r);
        // Twelve bytes are well under the size a pipe writes in one piece, so the two results
        // cannot mix.
        int32_t result[3];
        result[0] = curve ? write_curve(r, ext, 50, tag) : write_map(r, ext, 8, 8, tag);
        result[1] = ext;
        result[2] = w;
        rl::unit::flush_all();
        (void)!write(res[1], result, sizeof result);
        std::exit(0);
      }
    }
    close(go[0]);
    close(res[1]);
    close(go[1]);  // both writers start now
    int32_t got[2][3];
    for (int w = 0; w < 2; ++w) {
      // Waiting before reading cannot block: two results of twelve bytes fit in the pipe. A writer
      // that died without a result shows up below as a short read, as the parent has closed its
      // own write end.
      int st = 0;
      waitpid(pid[w], &st, 0);
    }
    for (int w = 0; w < 2; ++w)
      if (read(res[0], got[w], sizeof got[w]) != sizeof got[w]) return 1;
    close(res[0]);
    // Results come back in finishing order: the tag in each file names its writer.
    int ok = 0;
    for (int w = 0; w < 2; ++w) {
      if (got[w][0] != 0) continue;
      ++ok;
      char name[16];
      // Round 3 with extension 1 gives g000003.001 for a curve and t000003.001 for a map.
      std::snprintf(name, sizeof name, curve ? "g%06d.%03d" : "t%06d.%03d", r, got[w][1]);
      const std::string title = line_of(name, 1), rec3 = line_of(name, 3);
      char want3[24];
      // Record 3 must start with run and extension, ten columns each, hence the 20 characters
      // compared below.
      std::snprintf(want3, sizeof want3, "%10d%10d", r, got[w][1]);
      const std::string tag = "writer " + std::to_string(got[w][2]) + " round " + std::to_string(r);
      // The tag is searched for as a substring, so "round 1" would also match "round 10"; the run
      // number in record 3 tells those apart.
      if (rec3.compare(0, 20, want3) != 0 || title.find(tag) == std::string::npos) {
        say("FAIL round " + std::to_string(r) + ": " + name + " does not hold its own records");
        ++bad;
      }
    }
    // Only the writes that succeeded left files: a refused create makes none.
    int files = 0;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, curve ? "g%06d." : "t%06d.", r);
    // Counts by prefix whatever the extension, so files of the same runs left from an earlier
    // start would count too: begin in a directory without them.
    for (const auto& f : std::filesystem::directory_iterator("."))
      if (f.path().filename().string().rfind(prefix, 0) == 0) ++files;
    if (files != ok) {
      say("FAIL round " + std::to_string(r) + ": " + std::to_string(files) + " files for " +
          std::to_string(ok) + " writes");
      ++bad;
    }
    std::string msgs;
    for (int w = 0; w < 2; ++w) {
      std::ifstream f("writer" + std::to_string(w) + ".out");
      msgs.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    const std::string expect_msg = curve ? " QCURV: ERROR - INVALID - OPENING OUTPUT" : " ERROR Opening file";
    if (ok == 2) {
      ++both;
      if (got[0][1] == got[1][1]) {
        say("FAIL round " + std::to_string(r) + ": both writers claim one file");
        ++bad;
      }
    } else if (ok == 1) {
      // One refusal is an accepted outcome, provided the writer said so; which outcome occurs
      // depends on timing.
      ++refused;
      if (msgs.find(expect_msg) == std::string::npos) {
        say("FAIL round " + std::to_string(r) + ": a write failed without its message: " + msgs);
        ++bad;
      }
    } else {
      say("FAIL round " + std::to_string(r) + ": both writes failed: " + msgs);
      ++bad;
    }
  }
  // The tallies vary from start to start and go to stderr, which keeps the text on unit 6 the same
  // for equal verdicts.
  std::fprintf(stderr, "race %s: %d rounds, both written %d, one refused %d, faults %d\n",
               kind.c_str(), rounds, both, refused, bad);
  say(bad == 0 ? "race " + kind + ": no file lost or overwritten" : "race " + kind + ": FAULTS");
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  // Cleared for the write commands and the tests alike, so that settings inherited from the shell
  // do not reach the library.
  unsetenv("SAS_EXTRA_G");
  unsetenv("SAS_EXTRA_T");
  if (a[0] == "write-curve" && a.size() == 4) {
    int32_t ext = std::atoi(a[2].c_str());
    int ierr = write_curve(std::atoi(a[1].c_str()), ext, std::atoi(a[3].c_str()), "fault test curve");
    say("write-curve: ierr " + std::to_string(ierr) + " ext " + std::to_string(ext));
    // Exit status 0 even when the write failed: the line on unit 6 carries the status and the
    // extension finally used.
    return 0;
  }
  if (a[0] == "write-map" && a.size() == 5) {
    int32_t ext = std::atoi(a[2].c_str());
    int ierr = write_map(std::atoi(a[1].c_str()), ext, std::atoi(a[3].c_str()), std::atoi(a[4].c_str()),
                         "fault test map");
    say("write-map: ierr " + std::to_string(ierr) + " ext " + std::to_string(ext));
    return 0;
  }
  if (a[0] == "between" && a.size() == 3) return between(a[1], a[2]);
  if (a[0] == "race" && a.size() == 3) return race(a[1], std::atoi(a[2].c_str()));
  return usage();
}
