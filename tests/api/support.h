// Shared by the in-process tests of the typed API: a scratch directory per
// test, whole files as lines, and the messages as the Fortran routines
// write them, built here by hand from their formats.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apitest {

namespace fs = std::filesystem;

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("rl_api_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* v : {"SAS_MODE", "SAS_DEBUG", "SAS_EXTRA_G", "SAS_EXTRA_T"}) unsetenv(v);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string dir() const { return dir_.string(); }
  fs::path dir_;
};

// A file size limit for the scope of one write (a full disk, in effect):
// writes past it fail instead of ending the process.
class SizeLimit {
 public:
  explicit SizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit l = old_;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~SizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  void (*old_handler_)(int);
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

inline void store(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) out << l << '\n';
}

// Field f (from 1) of an (8I10) record set to v.
inline void set_i10(std::string& rec, int f, long long v) {
  char b[16];
  std::snprintf(b, sizeof b, "%10lld", v);
  if (rec.size() < static_cast<size_t>(f) * 10) rec.resize(static_cast<size_t>(f) * 10, ' ');
  rec.replace(static_cast<size_t>(f - 1) * 10, 10, b, 10);
}

// " QCURV: ERROR - INVALID - " lines and the not-found line, as qcurv
// writes them on the terminal (the message begins with its empty line).
inline std::string curve_refusal(const std::string& step, const std::string& name, int run,
                                 int ext) {
  char b[1024];
  std::snprintf(b, sizeof b,
                "\n QCURV: ERROR - INVALID - %-20.20s\n CURRENTLY READING/WRITING : %s\n"
                " No data found for run%6d  ext.%4d",
                step.c_str(), name.c_str(), run, ext);
  return b;
}

}  // namespace apitest
