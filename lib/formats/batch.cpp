// Many files at once: the jobs a worker process does for a batch, and the
// batch itself, whose outcomes come back in input order.
#include <sched.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "formats/convert.h"
#include "formats/isolate.h"
#include "formats/nxcansas.h"
#include "formats/publish.h"
#include "reducelib/formats.hpp"

namespace reducelib {

namespace formats {

namespace {

// The converter's options as they cross to a worker.
std::string options_bytes(const ConvertOptions& o) {
  Result<std::vector<std::string>> r = std::vector<std::string>{
      std::to_string(static_cast<int>(o.to)), o.output, std::to_string(o.run),
      std::to_string(o.ext), o.intensity_unit, o.q_unit};
  return encode(r, {});
}

bool options_of(const std::string& bytes, ConvertOptions& o) {
  Result<std::vector<std::string>> r = Error{};
  std::vector<std::string> none;
  if (!decode(bytes, r, none) || !r || r->size() != 6) return false;
  o.to = static_cast<Format>(std::stoi((*r)[0]));
  o.output = (*r)[1];
  o.run = std::stoi((*r)[2]);
  o.ext = std::stoi((*r)[3]);
  o.intensity_unit = (*r)[4];
  o.q_unit = (*r)[5];
  return true;
}

}  // namespace

// The answer of a job that needs the converter's options.
template <class T, class F>
std::string with_options(const std::string& path, const std::string& options, F job) {
  std::vector<std::string> notes;
  ConvertOptions o;
  Result<T> r = file_error(path, "the converter's options did not arrive");
  if (options_of(options, o)) r = job(o, notes);
  return encode(r, notes);
}

std::string run_job(Job job, const std::string& path, const std::string& options) {
  std::vector<std::string> notes;
  switch (job) {
    case Job::NxcansasCurves: {
      auto r = read_nxcansas_here(path, &notes);
      return encode(r, notes);
    }
    case Job::NxcansasMaps: {
      auto r = read_nxcansas_maps_here(path, &notes);
      return encode(r, notes);
    }
    case Job::ImportCurves:
      return with_options<std::vector<Curve>>(path, options, [&](auto& o, auto& n) {
        return import_curves(path, o, n);
      });
    case Job::ImportMaps:
      return with_options<std::vector<Map>>(path, options, [&](auto& o, auto& n) {
        return import_maps(path, o, n);
      });
    case Job::Export:
      return with_options<std::vector<std::string>>(path, options, [&](auto& o, auto& n) {
        return convert(path, o, &n);
      });
  }
  Result<std::vector<Curve>> r = file_error(path, "a worker was asked for an unknown job");
  return encode(r, notes);
}

}  // namespace formats

int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

namespace {

// One file of a batch as it comes back from its worker: an export's
// outcome, or the curves or maps of an import, to be written in input order.
struct Slot {
  Converted out;
  std::optional<std::vector<Curve>> curves;
  std::optional<std::vector<Map>> maps;
};

// The curves or maps of an import, as a worker read them.
template <class T>
void imported(const std::string& path, Result<std::string> bytes, Slot& s,
              std::optional<std::vector<T>>& into) {
  using namespace formats;
  Result<std::vector<T>> r = Error{};
  if (!bytes) r = bytes.error();
  else if (!decode(*bytes, r, s.out.notes))
    r = file_error(path, "the reading process failed on it (damaged file?)");
  if (r) {
    into = std::move(*r);
  } else {
    s.out.written = r.error();
    s.out.notes.clear();  // as convert() gives a refused import: its error alone
  }
}

// What a worker is asked for a file of the batch, and its time limit: an
// import's is a read of a damaged file by libhdf5 at worst.
formats::Job job_of(const ConvertOptions& o, int& seconds) {
  using formats::Job;
  seconds = o.to == Format::Curve || o.to == Format::Map ? 60 : 600;
  return o.to == Format::Curve ? Job::ImportCurves
         : o.to == Format::Map ? Job::ImportMaps
                               : Job::Export;
}

Slot slot_of(const std::string& path, const ConvertOptions& o, Result<std::string> bytes) {
  using namespace formats;
  Slot s;
  if (o.to == Format::Curve) {
    imported(path, std::move(bytes), s, s.curves);
  } else if (o.to == Format::Map) {
    imported(path, std::move(bytes), s, s.maps);
  } else if (!bytes) {
    s.out.written = bytes.error();
  } else if (!decode(*bytes, s.out.written, s.out.notes)) {
    s.out.written = file_error(path, "the converting process failed on it");
  }
  return s;
}

}  // namespace

void convert_all(const std::vector<std::string>& paths, const ConvertOptions& options,
                 const std::function<void(size_t, const Converted&)>& done) {
  const size_t n = paths.size();
  size_t jobs = options.jobs > 0 ? static_cast<size_t>(options.jobs)
                                 : static_cast<size_t>(usable_cores());
  jobs = std::min(jobs, n);
  if (jobs <= 1) {
    for (size_t k = 0; k < n; ++k) {
      Converted c;
      c.written = convert(paths[k], options, &c.notes);
      done(k, c);
    }
    return;
  }
  const std::string bytes = formats::options_bytes(options);
  std::vector<std::optional<Slot>> slots(n);
  std::mutex mu;
  std::condition_variable ready;
  size_t next = 0;
  std::vector<std::thread> threads;
  int seconds = 0;
  const formats::Job job = job_of(options, seconds);
  for (size_t t = 0; t < jobs; ++t)
    threads.emplace_back([&] {
      // Two files in flight per worker, so that it never waits for this
      // thread; a second only while as many files are left as there are
      // workers, so that none of them goes without (small batches, the end).
      formats::Lane lane;
      std::deque<size_t> mine;
      for (;;) {
        while (mine.size() < 2) {
          size_t k;
          {
            std::lock_guard<std::mutex> lock(mu);
            if (next >= n || (!mine.empty() && n - next < jobs)) break;
            k = next++;
          }
          lane.send(job, paths[k], bytes, seconds);
          mine.push_back(k);
        }
        if (mine.empty()) return;
        const size_t k = mine.front();
        mine.pop_front();
        Slot s = slot_of(paths[k], options, lane.next());
        std::lock_guard<std::mutex> lock(mu);
        slots[k] = std::move(s);
        ready.notify_all();
      }
    });
  for (size_t k = 0; k < n; ++k) {
    Slot s;
    {
      std::unique_lock<std::mutex> lock(mu);
      ready.wait(lock, [&] { return slots[k].has_value(); });
      s = std::move(*slots[k]);
      slots[k].reset();
    }
    auto write = [&](auto& read) {
      std::vector<std::string> found = std::move(s.out.notes);
      s.out.notes.clear();
      s.out.written = formats::write_imported(paths[k], std::move(*read), options,
                                              std::move(found), &s.out.notes);
    };
    if (s.curves) write(s.curves);
    if (s.maps) write(s.maps);
    done(k, s.out);
  }
  for (auto& t : threads) t.join();
}

}  // namespace reducelib
