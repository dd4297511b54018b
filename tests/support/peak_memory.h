// How much resident memory a piece of work takes at its peak (Linux: the high-water mark
// of /proc/self/status, reset through /proc/self/clear_refs). Shared by the tests and the
// benchmarks, so both measure the same thing.
#pragma once

#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

// A line of /proc/self/status such as "VmHWM:", in bytes; -1 when the system has none.
inline long long StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size(), field) != 0) continue;
    std::istringstream value(line.substr(field.size()));
    long long kilobytes = -1;
    value >> kilobytes;
    return kilobytes < 0 ? -1 : kilobytes * 1024;
  }
  return -1;
}

// Runs `work` and gives how far resident memory rose above where it stood before, at
// its highest (-1 when the system cannot tell). Free memory the allocator kept is given
// back first, so that work reusing it is not counted as taking nothing.
template <class Work>
long long PeakGrowth(Work&& work) {
  malloc_trim(0);
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long long before = StatusBytes("VmRSS:");
  work();
  const long long peak = StatusBytes("VmHWM:");
  return before < 0 || peak < 0 ? -1 : peak - before;
}
