// NXcanSAS files are read by libhdf5 in a worker process (reducelib-worker,
// started by exec): libhdf5 1.10 can crash or hang on a damaged file
// (docs/bad-inputs.md), and a program converting many files, or the Python
// interpreter, must live on and report that one file. A worker is a new
// program, not a copy of the caller, so no lock a thread of the caller
// holds (libhdf5's own among them) is inherited.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "reducelib/files.hpp"

namespace reducelib::formats {

// What a worker is asked to do with a file.
enum class Job : uint64_t {
  NxcansasCurves = 1,  // the 1-D curves of an NXcanSAS file
  ImportCurves = 2,    // the curves of any file sasconv imports (not yet written)
  Export = 3,          // a whole export, as convert() does it
  NxcansasMaps = 4,    // the 2-D maps of an NXcanSAS file
  ImportMaps = 5,      // the maps of any file sasconv imports with --to map (not yet written)
};

// True in the worker program: its readers need no worker of their own.
bool in_worker();

// The curves of the file at path, read by a worker. Workers are kept for
// the next file (one per thread at a time) and started again after a fault.
// A worker killed by a signal, silent for `seconds`, or giving no complete
// answer means the file is refused, with an Error naming path.
Result<std::vector<Curve>> read_in_worker(Job job, const std::string& path,
                                          std::vector<std::string>* notes, int seconds = 60);

// The maps of the file at path, read by a worker, as read_in_worker.
Result<std::vector<Map>> read_maps_in_worker(Job job, const std::string& path,
                                             std::vector<std::string>* notes, int seconds = 60);

// The answer of a worker to job on path with the options given (the
// converter's, for ImportCurves and Export), as the bytes encode() made; a
// fault or a time-out of the worker is the Error.
Result<std::string> ask_worker(Job job, const std::string& path, const std::string& options,
                               int seconds);

// A worker held for a run of requests, several of them in flight so that
// it never waits for its caller between files. Answers come in the order
// of the requests; a fault of the worker is the fault of the oldest one
// (the worker takes them one at a time), and the later ones go to a new
// worker. The worker goes back to the pool at the end.
class Lane {
 public:
  Lane() = default;
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;
  ~Lane();
  // Asks for job on path; `seconds` is its time limit from the moment the
  // worker comes to it.
  void send(Job job, const std::string& path, const std::string& options, int seconds);
  // Requests sent and not yet answered.
  size_t waiting() const { return out_.size(); }
  // The answer to the oldest request, as ask_worker gives it.
  Result<std::string> next();

 private:
  struct Request {
    Job job;
    std::string path;
    std::string bytes;
    int seconds;
    bool sent;  // to the worker held now
  };
  Result<void> hold();
  std::deque<Request> out_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::chrono::steady_clock::time_point since_;
};

// The program read_in_worker starts: $REDUCELIB_WORKER, else the one
// installed beside the library or the program, else where it was installed.
// Empty when none is found.
std::string worker_program();

// The worker's side: answers requests on the socket fd until it closes or
// the process that started it ends.
int serve_worker(int fd, long parent);

// Results as bytes, the way they cross between the two processes.
std::string encode(const Result<std::vector<Curve>>& r, const std::vector<std::string>& notes);
bool decode(std::string_view bytes, Result<std::vector<Curve>>& r,
            std::vector<std::string>& notes);
std::string encode(const Result<std::vector<Map>>& r, const std::vector<std::string>& notes);
bool decode(std::string_view bytes, Result<std::vector<Map>>& r, std::vector<std::string>& notes);
std::string encode(const Result<std::vector<std::string>>& r,
                   const std::vector<std::string>& notes);
bool decode(std::string_view bytes, Result<std::vector<std::string>>& r,
            std::vector<std::string>& notes);

// What a worker answers to one request: the bytes of the job's result
// (formats/batch.cpp).
std::string run_job(Job job, const std::string& path, const std::string& options);

}  // namespace reducelib::formats
