/*
 * Counts the processors in the calling thread's affinity mask, else the hardware's, at least one.
 */
#include "exchange/side_by_side.h"

#include <sched.h>

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}
