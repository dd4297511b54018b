// How much resident memory a piece of work takes at its peak. Shared by the tests and the
// benchmarks, so both measure the same thing.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// A line of /proc/self/status such as "VmRSS:", in bytes; -1 when the system has none.
// Read without taking memory, so that looking often does not add to what is looked at.
inline long long StatusBytes(const char* field) {
  char text[16384];
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const std::size_t length = std::strlen(field);
  for (const char* line = text; *line; ) {
    if (std::strncmp(line, field, length) == 0) {
      const long long kilobytes = std::strtoll(line + length, nullptr, 10);
      return kilobytes * 1024;
    }
    const char* end = std::strchr(line, '\n');
    if (!end) break;
    line = end + 1;
  }
  return -1;
}

// Runs `work` and gives how far resident memory rose above where it stood before, at
// its highest (-1 when the system cannot tell). Free memory the allocator kept is given
// back first, so that work reusing it is not counted as taking nothing.
//
// The kernel's high-water mark (VmHWM, reset through /proc/self/clear_refs) is only taken
// when memory is unmapped, from counts each processor keeps apart for a while: with
// threads faulting pages in on many processors it can be short by 128 KB a processor,
// which is most of what a small file's work takes. So the resident size itself, which is
// summed exactly when read, is also looked at from a thread of its own while the work
// runs, and the larger of the two is given.
template <class Work>
long long PeakGrowth(Work&& work) {
  malloc_trim(0);
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long long before = StatusBytes("VmRSS:");
  std::atomic<bool> done{false};
  long long sampled = before;
  std::thread sampler([&] {
    while (!done.load()) {
      sampled = std::max(sampled, StatusBytes("VmRSS:"));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  work();
  done = true;
  sampler.join();
  const long long peak = std::max(sampled, StatusBytes("VmHWM:"));
  return before < 0 || peak < 0 ? -1 : peak - before;
}
