// Long work in the terminal (a sort's passes, a pass over every record, a conversion)
// costs what the work costs. Between its units of work (a record, a pass) an activity
// calls TakeKey, when it offers Esc, or Step, when it offers no key. Neither reads the
// clock each time: a counter does, every so many units (as many as take about a quarter
// of a millisecond). The keyboard and the termination signals are looked at once a
// millisecond at most, and always at the first unit; the progress line is written into
// the screen only when a frame is about to be presented (about 30 a second), and once
// more when the work ends, so its last value is always what shows.
#pragma once

#include <functional>
#include <optional>

#include "platform/terminal/keyboard.h"

class LongWork {
 public:
  // `progress` writes the progress line from the activity's own counters (colours
  // included); none: the work shows no progress.
  explicit LongWork(std::function<void()> progress = {});
  // Writes the progress a last time.
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // After a unit of work that Esc can stop: the key that was waiting, taken, when the
  // keyboard is looked at now (none otherwise).
  std::optional<DosKey> TakeKey() {
    if (!Due()) return std::nullopt;
    return Look(true);
  }
  // After a unit of work that offers no key: a termination signal ends the program and
  // the progress moves (work without progress presents nothing); typed keys stay for
  // the next read.
  void Step() {
    if (Due()) Look(false);
  }
  // Writes the progress now, for a screen that shows it while it waits for a key.
  void ShowProgress();

 private:
  bool Due() { return --countdown_ <= 0 && ReadClock(); }
  bool ReadClock();
  std::optional<DosKey> Look(bool takeKey);

  std::function<void()> progress_;
  long countdown_ = 1;
  long stride_ = 1;        // units between two clock reads
  long long lastRead_ = 0; // microseconds on the steady clock
  long long lastLook_ = 0;
  bool looked_ = false;
};
