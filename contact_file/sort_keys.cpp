/*
 * Ranks records through their upper-cased keys and works on indices alone; the caller gets a
 * permutation to apply, found by a full sort or by a sliding window.
 */
#include "contact_file/sort_keys.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>

std::string SortKey(const ContactRecord& record) { return UpperCase(FilingName(record)); }

std::vector<long> OrderAfterPasses(const std::vector<std::string>& keys, long passes) {
  const long n = static_cast<long>(keys.size());
  std::vector<long> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0L);
  if (passes <= 0 || n < 2) return order;

  // Equal keys never swap, so the original position breaks ties.
  auto before = [&keys](long a, long b) {
    const int c = keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
    return c < 0 || (c == 0 && a < b);
  };
  // No n keys need more than n - 1 passes, so from there on a stable sort gives the same order.
  if (passes >= n - 1) {
    std::stable_sort(order.begin(), order.end(), [&keys](long a, long b) {
      return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    return order;
  }

  auto after = [&before](long a, long b) { return before(b, a); };
  std::priority_queue<long, std::vector<long>, decltype(after)> window(after);
  long next = 0;
  // With keys C, B, A and one pass, the window starts with C and B: B leaves, A enters and leaves
  // next, then C, giving 1, 2, 0.
  for (; next <= passes; ++next) window.push(next);
  for (std::size_t placed = 0; !window.empty(); ++placed) {
    order[placed] = window.top();
    window.pop();
    if (next < n) window.push(next++);
  }
  return order;
}
