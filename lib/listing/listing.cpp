// lstwr, lstcl: numbered listing files that the caller writes itself, and
// their printing.
//
// Neither routine has a status argument, and neither may end the program.
// When something fails they write one line on the terminal and go on:
// - "sequ.seq" cannot be read: the listing is number 001 (as for a new file).
// - "sequ.seq" cannot be written: " Cannot update listing number file
//   sequ.seq"; the listing is still opened, under the number it would have.
// - the listing cannot be opened: " Cannot open listing file NAME"; no
//   listing is open (lstwrc stays 0), and the caller's unit is connected to
//   the null device so that the caller's own WRITEs go nowhere instead of
//   ending the program. The next lstcl closes that unit and writes
//   " Listing file NAME was not written".
// - the listing cannot be closed: " Cannot close listing file NAME"; the
//   listing counts as closed.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/format.h"
#include "records/unit.h"
#include "reducelib/listing.h"
#include "text/field.h"
#include "text/block.h"

extern "C" {
RL_BLOCK lstwrc_block lstwrc_ = {0};
RL_BLOCK lstwrch_block lstwrch_ = {};
RL_BLOCK lstwrcc_block lstwrcc_ = {0};
RL_BLOCK lstwrb_block lstwrb_ = {0};
}

static_assert(sizeof(lstwrc_block) == 4 && sizeof(lstwrcc_block) == 4 && sizeof(lstwrb_block) == 4);
static_assert(sizeof(lstwrch_block) == 11 && offsetof(lstwrch_block, name) == 0);

namespace {

constexpr std::string_view kSequence = "sequ.seq";
constexpr std::string_view kSeqFormat = "(1X,I5)";
constexpr std::string_view kNameFormat = "(A4,I3.3,'.lis')";
#ifdef _WIN32
constexpr std::string_view kNullDevice = "NUL";
#else
constexpr std::string_view kNullDevice = "/dev/null";
#endif

// Unit left on the null device by a listing that could not be opened; 0: none.
int null_unit = 0;
std::string null_name;

void say(std::string_view line) { rl::unit::write(6, line); }

std::string listing_name() { return std::string(rl::view(lstwrch_.name)); }

int next_number(int unit) {
  int32_t num = 1;
  if (rl::unit::open(unit, kSequence, rl::unit::Open::Unknown) == 0) {
    rl::rec::UnitSource src(unit);
    int32_t last = 0;
    if (rl::rec::read(kSeqFormat, {rl::rec::Is(&last, 1)}, src) == rl::rec::kOk) num = last + 1;
    rl::unit::close(unit);
  }
  if (num < 1 || num > 999) num = 1;
  return num;
}

bool store_number(int unit, int32_t num) {
  if (rl::unit::open(unit, kSequence, rl::unit::Open::Unknown) != 0) return false;
  bool ok = rl::rec::write_unit(unit, kSeqFormat, {rl::rec::I(static_cast<int32_t>(num))}) == rl::rec::kOk;
  return rl::unit::close(unit) == 0 && ok;
}

std::string prefix_of(std::string_view lsname) {
  std::string p = "xxxx";
  for (size_t i = 0; i < 4 && i < lsname.size(); ++i) {
    char c = lsname[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) p[i] = c;
  }
  return p;
}

// A new listing starts empty even when an old one of that name exists and
// the caller writes nothing; a file the runtime could open only for reading
// (read-only directory or file) counts as not opened, since the caller's
// first WRITE to it would end the program.
bool open_listing(int unit, const std::string& name) {
  std::string path(rl::trimmed(name));
  if (rl::unit::exists(path)) {
    ::unlink(path.c_str());
    if (rl::unit::exists(path) && ::access(path.c_str(), W_OK) != 0) return false;
  }
  if (rl::unit::open(unit, path, rl::unit::Open::Unknown) != 0) return false;
  if (::access(path.c_str(), W_OK) != 0) {
    rl::unit::close(unit);
    return false;
  }
  return true;
}

// The listing name as it goes to the shell: a name that lstwr made is
// letters, digits and ".lis" and goes as it is; a name the caller put into
// lstwrch with other characters is quoted, so it stays one file name.
std::string shell_name(const std::string& name) {
  std::string_view t = rl::trimmed(name);
  bool plain = true;
  for (char c : t) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-' || c == '/';
    if (!ok) plain = false;
  }
  if (plain) return name;
  return rl::unit::shell_quote(t);
}

}  // namespace

extern "C" void lstwr_(const char* lsname, const int32_t* iunit, int lsname_len) {
  if (lstwrc_.num > 0) return;
  const int unit = *iunit;
  if (null_unit != 0) {
    rl::unit::close(null_unit);
    null_unit = 0;
  }

  const int32_t num = next_number(unit);
  if (!store_number(unit, num)) say(" Cannot update listing number file sequ.seq");

  std::string name;
  rl::rec::write(kNameFormat, {rl::rec::A(prefix_of(rl::text(lsname, lsname_len))), rl::rec::I(static_cast<int32_t>(num))},
                 name);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  rl::assign(lstwrch_.name, name);
  name = listing_name();
  lstwrcc_.unit = unit;

  if (open_listing(unit, name)) {
    lstwrc_.num = num;
    return;
  }
  say(" Cannot open listing file " + name);
  if (rl::unit::open(unit, kNullDevice, rl::unit::Open::Unknown) == 0) {
    null_unit = unit;
    null_name = name;
  }
}

extern "C" void lstcl_(void) {
  if (lstwrc_.num == 0) {
    if (null_unit != 0) {
      rl::unit::close(null_unit);
      null_unit = 0;
      say(" Listing file " + null_name + " was not written");
    }
    return;
  }
  const std::string name = listing_name();
  say(" Closing listing file " + name);
  if (rl::unit::close(lstwrcc_.unit) != 0) say(" Cannot close listing file " + name);

  char cmd[50];
  const char* env = std::getenv("SAS_AUTO_PRINT_CMD");
  rl::assign(cmd, env ? std::string_view(env) : std::string_view());
  const int n = rl::used_length(rl::view(cmd));
  if (n > 0 && rl::unit::exists(rl::trimmed(name))) {
    std::string command(cmd, static_cast<size_t>(n));
    command += ' ';
    command += shell_name(name);
    rl::unit::shell(command);
    say(" Printing " + name);
  }
  lstwrc_.num = 0;
}
