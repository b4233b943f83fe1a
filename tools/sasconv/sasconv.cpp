// sasconv: the suite's curves and maps to and from the standard formats.
// A thin face over reducelib::convert().
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/nxcansas.h"
#include "reducelib/formats.hpp"

namespace {

const char kUsage[] =
    "Usage: sasconv --to nxcansas|cansas|orso|columns|curve|map [--output PATH] [--run N] [--ext E] [-j N] [--intensity-unit UNIT] [--q-unit UNIT] FILE...\n";

const char kHelp[] =
    "Converts the suite's reduced files to the standard formats of the field, and back.\n"
    "\n"
    "Export (a suite 1-D curve, g or r file; for nxcansas also a 2-D map, t file):\n"
    "  nxcansas  NXcanSAS (HDF5), FILE.h5\n"
    "  cansas    canSAS 1-D XML 1.1, FILE.xml\n"
    "  orso      ORSO reflectivity text, FILE.ort\n"
    "  columns   plain columns Q I dI [dQ], FILE.txt\n"
    "Import (--to curve): NXcanSAS 1-D, canSAS XML 1.0/1.1, ORSO and column files become\n"
    "suite curve files, one per entry, in the current directory or --output.\n"
    "Import (--to map): NXcanSAS 2-D entries and Qx Qy I dI column tables become suite\n"
    "2-D files (t files), one per entry.\n"
    "\n"
    "Options:\n"
    "  -t, --to FORMAT     the format to write (required)\n"
    "  -o, --output PATH   directory of the files written; with one file to export it may\n"
    "                      also name the file itself (default: beside the input on export,\n"
    "                      the current directory on import)\n"
    "  -r, --run N         import: the run number of the files written (1 to 999999);\n"
    "                      default: the file's own run number\n"
    "  -e, --ext E         import: the first extension tried (0 to 999, default 1)\n"
    "  -u, --intensity-unit UNIT\n"
    "                      export: what I is in, one of 1/cm, 1/m, m2/g, cm2/g, arbitrary\n"
    "                      (default: the unit the curve recorded on import, else arbitrary;\n"
    "                      a suite curve does not say whether it is on an absolute scale)\n"
    "  -q, --q-unit UNIT   import: the unit of Q of a column file whose header states none\n"
    "                      (1/A, 1/nm, 1/m in any spelling; default: taken as 1/A, said)\n"
    "  -j, --jobs N        files converted at once, each in a worker process (default: the\n"
    "                      cores this process may use; 1: one after the other in sasconv);\n"
    "                      what is printed and the exit status are the same for any N\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "\n"
    "The kind of each input is recognised from its content. Every file written is printed\n"
    "on standard output, one name a line; nothing is ever overwritten. Exit status: 0 when\n"
    "every file converted, 1 when any failed (the others are still done), 2 for a usage\n"
    "error.\n";

// Gives back 2, the status the help text promises for usage errors, so that main can print the
// message and leave in one return statement.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "sasconv: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// Takes the whole string or nothing: "12x" fails because end stops at the x, and an empty string
// fails on its first character. On failure out keeps its old value. The range is tested while v is
// still a long, so with the limits used here the cast cannot lose digits.
bool parse_int(const char* s, long lo, long hi, int32_t& out) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
  // good number.
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (!*s || *end || errno || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
// examined counts as none.
bool is_directory(const char* p) {
  struct stat st{};
  return ::stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

// The progress line, only when standard error is a terminal.
struct Progress {
  // Tested once, when the object is made; with standard error sent to a file or pipe, show does
  // nothing and no escape codes end up there.
  bool on = ::isatty(2) == 1;
  bool shown = false;
  void show(size_t k, size_t n, const std::string& file) {
    if (!on) return;
    // Return to column one and erase to the end of the line, so a shorter name leaves no rest of a
    // longer one. No newline follows, which lets the next show or clear work on the same line.
    std::fprintf(stderr, "\r\033[Ksasconv: %zu/%zu %s", k, n, file.c_str());
    std::fflush(stderr);
    shown = true;
  }
  // Must come before other terminal output, which would otherwise continue on the progress line.
  // Without a line shown it prints nothing, so calling it twice is harmless.
  void clear() {
    if (shown) std::fprintf(stderr, "\r\033[K");
    shown = false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using reducelib::Format;
  // Each long name returns its short letter, so one switch case serves both spellings. The row of
  // zeros ends the table for getopt_long.
  static const option kOptions[] = {
      {"to", required_argument, nullptr, 't'},  {"output", required_argument, nullptr, 'o'},
      {"run", required_argument, nullptr, 'r'}, {"ext", required_argument, nullptr, 'e'},
      {"jobs", required_argument, nullptr, 'j'}, {"help", no_argument, nullptr, 'h'},
      {"intensity-unit", required_argument, nullptr, 'u'},
      {"q-unit", required_argument, nullptr, 'q'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0}};
  reducelib::ConvertOptions o;
  // Zero cannot be typed, since -j takes 1 to 1024, so it marks a count that was not given.
  o.jobs = 0;
  // Kept apart from the values, because the checks after the loop ask whether an option was given,
  // not what it was set to.
  bool to_given = false, run_given = false, ext_given = false;
  // Silences getopt's own messages; the ':' and default cases word them in the form of
  // usage_error.
  opterr = 0;
  int c;
  // The leading colon in the option string makes a missing value come back as ':' instead of '?',
  // which lets the two errors be told apart.
  while ((c = getopt_long(argc, argv, ":t:o:r:e:j:u:q:hV", kOptions, nullptr)) != -1) {
    switch (c) {
      case 't': {
        const std::string t = optarg;
        if (t == "nxcansas") o.to = Format::Nxcansas;
        else if (t == "cansas") o.to = Format::Cansas;
        else if (t == "orso") o.to = Format::Orso;
        else if (t == "columns") o.to = Format::Columns;
        else if (t == "curve") o.to = Format::Curve;
        else if (t == "map") o.to = Format::Map;
        else return usage_error("unknown format \"" + t + "\" for --to");
        to_given = true;
        break;
      }
      case 'o':
        o.output = optarg;
        // An empty path is refused here because further down an empty o.output means that the
        // option was not given.
        if (o.output.empty()) return usage_error("--output needs a path");
        break;
      case 'r':
        if (!parse_int(optarg, 1, 999999, o.run))
          return usage_error(std::string("--run \"") + optarg + "\" is not a number from 1 to 999999");
        run_given = true;
        break;
      case 'e':
        if (!parse_int(optarg, 0, 999, o.ext))
          return usage_error(std::string("--ext \"") + optarg + "\" is not a number from 0 to 999");
        ext_given = true;
        break;
      case 'j': {
        int32_t j = 0;
        if (!parse_int(optarg, 1, 1024, j))
          return usage_error(std::string("--jobs \"") + optarg + "\" is not a number from 1 to 1024");
        o.jobs = j;
        break;
      }
      case 'u':
        o.intensity_unit = optarg;
        if (!reducelib::is_intensity_unit(o.intensity_unit))
          return usage_error("--intensity-unit \"" + o.intensity_unit +
                             "\" is not one of 1/cm, 1/m, m2/g, cm2/g, arbitrary");
        break;
      case 'q':
        o.q_unit = optarg;
        if (!reducelib::is_q_unit(o.q_unit))
          return usage_error("--q-unit \"" + o.q_unit + "\" is no unit of Q (1/A, 1/nm, 1/m)");
        break;
      // Acts as soon as it is met: --to and a file are not needed, but a bad option earlier on the
      // line is still reported first.
      case 'h':
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
      case 'V':
        std::printf("sasconv (reducelib) %s\nNXcanSAS: %s\n", RL_VERSION,
                    reducelib::formats::nxcansas_available() ? "yes" : "no (built without HDF5)");
        return 0;
      case ':':
        return usage_error(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        return usage_error(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  if (!to_given) return usage_error("--to is required");
  // getopt_long leaves optind at the first operand, so from here on there is at least one file;
  // the subtraction below and files.front() rely on that.
  if (optind >= argc) return usage_error("no file given");
  const size_t n = static_cast<size_t>(argc - optind);
  // Curve and Map are the suite's own formats, so writing them is an import; the other four are
  // exports. The checks that follow refuse options that belong to the other direction.
  const bool import = o.to == Format::Curve || o.to == Format::Map;
  if (!import && !o.q_unit.empty())
    return usage_error("--q-unit is for --to curve or map");
  if (import && !o.intensity_unit.empty())
    return usage_error("--intensity-unit is for exports");
  if (!import && (run_given || ext_given))
    return usage_error("--run and --ext are for --to curve or map");
  // Only a single export may name the output file itself. With two exports, or with any import,
  // the path has to be an existing directory, and this is settled before any conversion starts.
  if (!o.output.empty() && (import || n > 1) && !is_directory(o.output.c_str()))
    return usage_error("--output \"" + o.output + "\" is not a directory");

  int status = 0;
  Progress progress;
  const std::vector<std::string> files(argv + optind, argv + argc);
  // Shown ahead of the call, since the callback runs only once a file has its result.
  progress.show(1, n, files.front());
  // Called with the zero-based index k of a file and its result. It changes status and progress by
  // reference, both of which outlive the call.
  reducelib::convert_all(files, o, [&](size_t k, const reducelib::Converted& r) {
    progress.clear();
    for (const auto& note : r.notes) std::fprintf(stderr, "sasconv: note: %s\n", note.c_str());
    if (!r.written) {
      std::fprintf(stderr, "sasconv: %s\n", r.written.error().message.c_str());
      // Set on a failure and never set back, so one bad file makes the exit status 1 even when
      // later files succeed.
      status = 1;
    } else {
      for (const auto& w : *r.written) std::printf("%s\n", w.c_str());
      // Standard output is buffered when it is not a terminal; flushing hands the names on after
      // each file instead of at the end.
      std::fflush(stdout);
    }
    // Counts from one and names the file after this one: with n = 3, k = 0 shows 2/3 and files[1],
    // while k = 2 shows nothing, which also keeps the index inside the list.
    if (k + 1 < n) progress.show(k + 2, n, files[k + 1]);
  });
  progress.clear();
  return status;
}
