// Pieces of a long text worked on by several threads and handed on in the order they
// were cut, with only a few of them in memory at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The processors this process may run on (a taskset or a container's CPU set leaves it
// fewer than the machine has); more threads than that only take turns.
std::size_t UsableProcessors();

// `pieces` are used over and over, so that reading a long text holds no more than they
// do: `cut` fills the next one (what it held before is its to reuse or clear) and says
// whether there was one; `work` does what is to be done with it; `handOn` gets every
// worked piece on the caller's thread, in the order they were cut. Each of `threads`
// threads (the caller's among them) works the oldest piece nobody has taken; when there
// is none, it cuts as many as there are free pieces (one thread cuts at a time), so that
// the others find theirs waiting. The caller's thread hands them on as well. Whatever
// `cut` or `work` throws is thrown here when its piece's turn to be handed on comes;
// every thread has ended before this returns.
template <class Piece, class Cut, class Work, class HandOn>
void SideBySide(std::size_t threads, std::vector<Piece>& pieces, Cut&& cut, Work&& work, HandOn&& handOn) {
  struct Slot {
    bool done = false;
    std::exception_ptr failure;
  };
  const std::size_t count = pieces.size();
  std::vector<Slot> slots(count);
  // Pieces cut: [oldest, oldest + held) round the ring; `untaken` of them, from `next`
  // on, not yet worked on (a piece whose cut failed comes after them, never worked).
  std::size_t oldest = 0, held = 0, untaken = 0, next = 0;
  std::mutex mutex;
  // The other threads wait for something to do, the caller's for the oldest piece.
  std::condition_variable waiting, oldestDone;
  bool more = count > 0, cutting = false, closing = false;
  // Under the lock: works a piece, cutting pieces first when none is waiting; whether
  // there was anything to do.
  auto step = [&](std::unique_lock<std::mutex>& lock) {
    if (untaken == 0) {
      if (!more || cutting || closing || held == count) return false;
      cutting = true;
      while (more && held < count) {
        const std::size_t at = (oldest + held) % count;
        lock.unlock();
        bool got = false;
        std::exception_ptr failure;
        try {
          got = cut(pieces[at]);
        } catch (...) {
          failure = std::current_exception();
        }
        lock.lock();
        if (!got && !failure) {
          more = false;
          break;
        }
        slots[at] = {failure != nullptr, failure};
        ++held;
        if (failure) {
          more = false;
        } else {
          if (untaken == 0) next = at;
          if (++untaken > 1) waiting.notify_one();  // the first is this thread's own
        }
      }
      cutting = false;
      // The caller, waiting for the oldest piece, may take one of these meanwhile, or
      // learn of a failure or the end.
      if (untaken != 1) oldestDone.notify_one();
      if (untaken == 0) return true;
    }
    const std::size_t at = next;
    next = (next + 1) % count;
    --untaken;
    lock.unlock();
    try {
      work(pieces[at]);
    } catch (...) {
      slots[at].failure = std::current_exception();
    }
    lock.lock();
    slots[at].done = true;
    if (at == oldest) oldestDone.notify_one();
    return true;
  };
  struct Helpers {
    std::mutex& mutex;
    std::condition_variable& waiting;
    bool& closing;
    std::vector<std::thread> threads;
    ~Helpers() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
      }
      waiting.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } helpers{mutex, waiting, closing, {}};
  for (std::size_t t = 1; t < threads && t < count; ++t)
    helpers.threads.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      while (!closing && (more || untaken > 0))
        if (!step(lock)) waiting.wait(lock);
    });
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    if (held > 0 && slots[oldest].done) {
      const std::size_t at = oldest;
      lock.unlock();
      if (slots[at].failure) std::rethrow_exception(slots[at].failure);
      handOn(pieces[at]);
      lock.lock();
      oldest = (oldest + 1) % count;
      --held;
      waiting.notify_one();  // a piece free to be cut again
      continue;
    }
    if (held == 0 && !more) return;
    if (!step(lock)) oldestDone.wait(lock);
  }
}
