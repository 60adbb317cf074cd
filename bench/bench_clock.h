// The clock and the timed shell command the benchmarks measure with.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace yorl::bench {

// Seconds on a steady clock.
inline double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs a shell command and returns the seconds it took (a failure is
// reported on standard error).
inline double run_timed(const std::string& cmd) {
  const double t0 = now_s();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  return now_s() - t0;
}

}  // namespace yorl::bench
