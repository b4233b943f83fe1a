// Every damage of one raw run, read through the unit path or the whole-file
// path (argument "unit" or "whole"): one digest line per variant, and the
// reader's own messages, all on unit 6. The two paths must print the same
// bytes; each run also checks the guard cells around the caller's arrays,
// that the unit is left closed, and that every early end of the file fails.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "rawwrite.h"
#include "raw/reader.h"
#include "records/unit.h"
#include "reducelib/raw.h"

namespace {

// Each caller array gets kGuard extra cells on both sides. The other three are the array sizes
// that main also hands to the reader as its limits, with room for the intact run: 90 text
// characters, at most 7 reals a set, 12 integers and 25 + 13 + 31 = 69 counts.
constexpr int kGuard = 16, kText = 128, kPar = 64, kCounts = 100;
constexpr int32_t kSentinel = -7;

// Xors in each byte, then multiplies, so the order of the bytes counts as well as their values.
// The unsigned product wraps by definition. With n = 0 the starting value comes back.
uint64_t fnv(const void* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// An array for the reader to fill, laid out as kGuard cells, n usable cells, kGuard cells, all
// holding the same fill value at the start. Any cell that no longer holds it has been written.
template <typename T>
struct Guarded {
  std::vector<T> cells;
  T fill;
  Guarded(int n, T f) : cells(static_cast<size_t>(n + 2 * kGuard), f), fill(f) {}
  T* first() { return cells.data() + kGuard; }
  void reset() { std::fill(cells.begin(), cells.end(), fill); }
  // n must be the size given to the constructor, since the rear guards are found from it.
  // Comparing bytes instead of values keeps the test exact for floats too.
  bool guards_intact(int n) const {
    for (int i = 0; i < kGuard; ++i)
      if (std::memcmp(&cells[i], &fill, sizeof(T)) ||
          std::memcmp(&cells[static_cast<size_t>(kGuard + n + i)], &fill, sizeof(T)))
        return false;
    return true;
  }
  // Takes in the guards and the cells the reader left alone, so two reads that store the same
  // values but touch different cells still get different digests.
  uint64_t hash() const { return fnv(cells.data(), cells.size() * sizeof(T)); }
};

struct Variant {
  std::string name;
  std::vector<rl::fixture::Line> lines;
  bool final_newline = true;
  std::string end = "\n";  // line end
  int must_fail = -1;  // 1: must fail, 0: must succeed, -1: either
};

// Goes through the same unit as the reader's messages, so that both come out in the order they
// were made.
void say(const std::string& s) { rl::unit::write(6, s); }

// Digest of the result arguments after a read.
struct Outputs {
  Guarded<char> text{kText, '#'};
  Guarded<float> rp1{kPar, -7.0f}, rp2{kPar, -7.0f}, rp3{kPar, -7.0f};
  Guarded<int32_t> ipar{kPar, kSentinel}, counts{kCounts, kSentinel};
  char inst[4], id10[10], id20[20];
  // The starting values are ones a read should not leave: 5 is neither success (0) nor failure
  // (-1), so a status that was never set is caught in main, and -99 shows in the digest as a count
  // that was never stored.
  int32_t ierr = 5, ntext = -99, nrp[3] = {-99, -99, -99}, nipar = -99, nlast = -99,
          ncount = -99;

  // Hands out pointers into this object, which must therefore outlive the read that uses them.
  rl::raw::Results results() {
    return {&ntext, text.first(), {&nrp[0], &nrp[1], &nrp[2]},
            {rp1.first(), rp2.first(), rp3.first()}, &nipar, ipar.first(), &nlast, &ncount,
            counts.first()};
  }
  // Besides the members it hashes the globals sasmed_.medpar and devfii_.len, so it must be taken
  // before another read changes them. The precisions in %.4s, %.10s and %.20s are needed because
  // the three names carry no terminating zero.
  std::string digest() const {
    char line[400];
    std::snprintf(line, sizeof line,
                  "ierr %d ntext %d nrp %d %d %d nipar %d nlast %d ncount %d [%.4s|%.10s|%.20s] "
                  "%016llx %016llx %016llx %016llx %016llx %016llx",
                  ierr, ntext, nrp[0], nrp[1], nrp[2], nipar, nlast, ncount, inst, id10, id20,
                  static_cast<unsigned long long>(text.hash()),
                  static_cast<unsigned long long>(rp1.hash() ^ (rp2.hash() << 1) ^ rp3.hash()),
                  static_cast<unsigned long long>(ipar.hash()),
                  static_cast<unsigned long long>(counts.hash()),
                  static_cast<unsigned long long>(fnv(sasmed_.medpar, sizeof sasmed_.medpar)),
                  static_cast<unsigned long long>(devfii_.len));
    return line;
  }
  bool guards_intact() const {
    return text.guards_intact(kText) && rp1.guards_intact(kPar) && rp2.guards_intact(kPar) &&
           rp3.guards_intact(kPar) && ipar.guards_intact(kPar) && counts.guards_intact(kCounts);
  }
};

bool write_file(const char* name, const std::string& data) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The file is closed even after a short write, and a failing close counts as failure too,
  // because buffered data may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

// numrd on a run that is a pipe (read record by record) and on the same
// run as a regular file (read whole): the same results.
int pipe_run(const std::string& data) {
  if (!write_file("raw/000002", data)) return 1;
  ::unlink("raw/000009");
  if (::mkfifo("raw/000009", 0600) != 0) return 1;
  // Opening a pipe for writing blocks until someone opens it for reading, so the writer has to be
  // a process of its own while the parent reads.
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open("raw/000009", O_WRONLY);
    ssize_t w = fd < 0 ? -1 : ::write(fd, data.data(), data.size());
    ::_exit(w == static_cast<ssize_t>(data.size()) ? 0 : 1);
  }
  ::alarm(30);  // a reader that reopened the pipe would wait for ever
  std::string got[2];
  // The pipe is read first, then the regular file with the same bytes.
  const int32_t runs[2] = {9, 2};
  for (int i = 0; i < 2; ++i) {
    Outputs o;
    auto r = o.results();
    // The four numbers at the end are the lengths of the character arguments, passed by value
    // after the others as Fortran callers do: inst, id10, id20, and 1 for each element of text.
    numrd_(&o.ierr, &runs[i], o.inst, o.id10, o.id20, r.ntext, r.text, r.nrp[0], r.rpar[0],
           r.nrp[1], r.rpar[1], r.nrp[2], r.rpar[2], r.nipar, r.ipar, r.nlast, r.ncount,
           r.counts, 4, 10, 20, 1);
    got[i] = o.digest();
    say(got[i]);
    if (o.ierr != 0 || !o.guards_intact()) return 1;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::unlink("raw/000009");
  if (got[0] != got[1]) {
    say("FAIL a pipe reads otherwise than a file");
    return 1;
  }
  say("ok   a pipe reads as a file");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const bool whole = std::string(argv[1]) == "whole";
  const auto path = whole ? rl::raw::Path::WholeFile : rl::raw::Path::Unit;
  ::mkdir("raw", 0777);
  setenv("QEV_DATA_PATH", "raw/", 1);
  setenv("QEV_INSTRUMENT", "QX1", 1);
  // These equal the sizes of the Guarded arrays, so a write beyond a limit lands in guard cells.
  maxtof_.lim[0] = kText;
  maxtof_.lim[1] = kPar;
  maxtof_.lim[3] = kCounts;

  // The free lines give the damage below skipped places to hit as well as real data.
  auto run = rl::fixture::pattern_run(1, 90, {7, 3, 0}, 12, {25, 13, 31});
  run.medpar_skip = {"skipped"};
  run.rpar_skip[1] = {"skipped", "skipped"};
  run.spectra[1].before = {"free", "SSSSSSS"};
  run.spectra[2].header_skip = {"skipped"};
  const auto base = rl::fixture::raw_lines(run);
  // The reader needs every line up to the last count line.
  const int needed = static_cast<int>(base.size());

  std::vector<Variant> vs;
  vs.push_back({"intact", base, true, "\n", 0});
  vs.push_back({"no final line end", base, false, "\n", 0});
  vs.push_back({"crlf line ends", base, true, "\r\n", 0});
  vs.push_back({"cr line ends", base, true, "\r", 0});
  vs.push_back({"cr line ends, no final one", base, false, "\r", 0});
  // Each line gives twelve variants: cut, without, twice, shortened and eight replaced texts. With
  // the five intact ones, a run of 40 lines would make 5 + 12 * 40 = 485.
  for (int k = 0; k < needed; ++k) {
    auto cut = base;
    cut.resize(static_cast<size_t>(k));
    vs.push_back({"cut " + std::to_string(k), cut, true, "\n", 1});
    auto gone = base;
    gone.erase(gone.begin() + k);
    vs.push_back({"without " + std::to_string(k), gone, true, "\n", -1});
    auto twice = base;
    twice.insert(twice.begin() + k, base[static_cast<size_t>(k)]);
    vs.push_back({"twice " + std::to_string(k), twice, true, "\n", -1});
    // A short line under CR LF ends: the missing fields read as 0.
    auto shortened = base;
    // Eight characters are one I8 field, so a count line keeps its first number only. The min
    // stops resize from padding a shorter line with zero bytes.
    shortened[static_cast<size_t>(k)].text.resize(std::min<size_t>(8, base[k].text.size()));
    vs.push_back({"crlf, line " + std::to_string(k) + " shortened", shortened, true, "\r\n", -1});
    for (const char* t : {"garbage", "", "       x", "99999999       0", "       099999999",
                          "-9999999-9999999", "     -10       1", "\tIIIIIIII\xff"}) {
      auto bad = base;
      bad[static_cast<size_t>(k)].text = t;
      vs.push_back({"line " + std::to_string(k) + " [" + t + "]", bad, true, "\n", -1});
    }
  }

  int bad = 0;
  for (const Variant& v : vs) {
    std::string file;
    for (size_t i = 0; i < v.lines.size(); ++i) {
      file += v.lines[i].text;
      if (i + 1 < v.lines.size() || v.final_newline) file += v.end;
    }
    if (!write_file("raw/000001", file)) return 1;
    // This block is global and part of the digest; without clearing, a read that fails early would
    // show the values of the variant before.
    std::memset(sasmed_.medpar, 0, sizeof sasmed_.medpar);
    Outputs o;
    say("variant " + v.name);
    rl::raw::read_run(path, &o.ierr, 1, o.inst, 4, o.id10, 10, o.id20, 20, o.results());
    say(o.digest());
    std::string why;
    if (!o.guards_intact()) why += " guard cells written";
    if (rl::unit::connected(34)) why += " unit left open";
    if (v.must_fail == 1 && o.ierr != -1) why += " early end not failed";
    if (v.must_fail == 0 && o.ierr != 0) why += " intact run failed";
    // This holds for every variant, also for those that may either fail or succeed.
    if (o.ierr != 0 && o.ierr != -1) why += " status neither 0 nor -1";
    if (!why.empty()) {
      say("FAIL " + v.name + ":" + why);
      ++bad;
    }
  }
  say(std::to_string(vs.size()) + " variants, " + std::to_string(bad) + " failed");
  if (bad) return 1;
  // numrd_ takes no path argument, so the pipe check is made in one of the two modes only.
  if (!whole) return 0;
  std::string intact;
  for (const auto& l : base) intact += l.text + "\n";
  return pipe_run(intact);
}
