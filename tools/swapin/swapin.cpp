// swapin: brings a directory of priors up to date from newer files here.
// For every name that ls lists for the user's pattern, the old copy among
// the priors is renamed out of the way ("-1" appended) and the new file is
// copied in; in trim mode the prior's name only loses its last letters.
//
// The pattern is handed to the shell, since expanding it is the job. Names
// from the list and the directory typed by the user never pass through a
// shell: mv and cp run from an argument vector, after "--", so a name holding
// blanks, quotes, ';' or "$(...)" is moved and copied as itself. A Windows
// console has none of ls, mv and cp: there the program lists, moves and
// copies through the system itself (lib/platform).
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "records/format.h"
#include "records/unit.h"
#include "reducelib/text.h"

namespace {

constexpr int kIn = 5, kOut = 6, kList = 10;
constexpr int kMaxNames = 1000;
constexpr size_t kCommandField = 80;  // width of the shown command

[[noreturn]] void finish(std::string_view why, int status) {
  std::string line = "STOP ";
  line.append(why);
  line += " statement executed";
  rl::unit::stop(line, status);
}

// One answer line; at end of input nothing has been done yet, so stop.
std::string answer() {
  std::string rec;
  if (rl::unit::read(kIn, rec) != 0) finish("End of input", 1);
  return rec;
}

std::string used_part(const std::string& s) {
  int32_t n = 0;
  trimmd_(s.data(), &n, static_cast<int>(s.size()));
  return s.substr(0, static_cast<size_t>(n));
}

// Shows the command, then does it; its outcome is not looked at.
template <typename Op>
void run(std::string_view label, std::string shown, Op op) {
  if (shown.size() < kCommandField) shown.resize(kCommandField, ' ');
  std::string line(label);
  line += shown;
  rl::unit::write(kOut, line);
  rl::unit::flush_all();
  std::fflush(nullptr);
  const std::string why = op();
  if (!why.empty()) rl::platform::error_text("swapin: " + why + "\n");
}

// The trim answer: an integer in columns 1 to 9, column 10 ends the list.
int trim_count(const std::string& ans) {
  int32_t ido = 0;
  if (used_part(ans.substr(0, 80)).empty()) return 0;
  std::string rec = ans.substr(0, 9);
  rec.resize(9, ' ');
  rec += '/';
  rl::rec::RecordSource src(rec);
  if (rl::rec::read_list({rl::rec::Is(&ido, 1)}, src) != rl::rec::kOk)
    finish("Trim count is not a number", 1);
  return ido;
}

}  // namespace

int main() {
  rl::unit::write(kOut,
                  " Swapin - version 1 (DWK 2008)\n"
                  " renames old and copies new files \n"
                  " uses ls mv and cp utilities with brutal unix efficiency\n"
                  "\n"
                  " give filenames with unix (/) separators \n"
                  "\n");
  rl::unit::write(kOut, " Give new file names (eg ff*.exe ): ", false);
  const std::string pattern = used_part(answer());
  rl::unit::write(kOut, " Give directory of priors to mod (eg . or ../v1 ) : ", false);
  const std::string dir = used_part(answer());
  // A blank answer would make the priors directory "/".
  if (dir.empty()) finish("No directory of priors given", 1);
  rl::unit::write(kOut, " New names\n Type number of letters to trim off ");
  rl::unit::write(kOut, " or 0 to add -1 to name :", false);
  const int ido = trim_count(answer());

  const std::string d = dir + "/";
  const std::string list = d + "pupup.tmp";
  rl::unit::flush_all();
  std::fflush(nullptr);
  rl::platform::list_matching(pattern, list);

  if (rl::unit::open(kList, list, rl::unit::Open::Old) != 0) finish("Nothing to do", 0);
  int nin = 0;
  std::string name;
  while (nin < kMaxNames && rl::unit::read(kList, name) == 0) ++nin;
  if (nin == 0) {
    rl::unit::close(kList);
    finish("Nothing to do", 0);
  }
  rl::rec::write_unit(kOut, "(' There are ',I3,' files to process ')", {rl::rec::I(int32_t{nin})});
  rl::unit::rewind(kList);

  const std::string target_dir = d.substr(0, d.size() - 1);
  for (int i = 0; i < nin; ++i) {
    // The record is the name as ls wrote it, trailing blanks included.
    if (rl::unit::read(kList, name) != 0) break;
    const std::string prior = d + name;
    if (ido != 0) {
      if (ido < 0 || static_cast<size_t>(ido) >= name.size()) {
        rl::unit::write(kOut, " Trim count leaves no name, skipped: " + name);
        continue;
      }
      const std::string trimmed = d + name.substr(0, name.size() - static_cast<size_t>(ido));
      run("cmd0: ", "mv -f " + prior + " " + trimmed,
          [&] { return rl::platform::move_replace(prior, trimmed); });
    } else {
      run("cmd0: ", "mv -f " + prior + " " + prior + "-1",
          [&] { return rl::platform::move_replace(prior, prior + "-1"); });
      run("cmd1: ", "cp " + name + " " + target_dir, [&] { return rl::platform::copy_into(name, target_dir); });
    }
  }
  rl::unit::close(kList);
  finish("Done", 0);
}
