#include "platform/terminal/long_work.h"

#include <algorithm>
#include <cmath>

#include "platform/machine/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal_guard.h"

namespace {

constexpr long long kLookEveryUs = 1000;  // the keyboard, once a millisecond at most
constexpr long long kReadEveryUs = 250;   // the clock, about this often
// Enough units between clock reads that a pass over a file costs nothing for them,
// few enough that a unit that suddenly takes longer is noticed soon.
constexpr long kMostStride = 4096;

long long SteadyMicroseconds() { return std::llround(TheClock().Steady() * 1e6); }

}  // namespace

LongWork::LongWork(std::function<void()> progress) : progress_(std::move(progress)) {
  lastRead_ = lastLook_ = SteadyMicroseconds();
}

LongWork::~LongWork() {
  try {
    ShowProgress();
  } catch (...) {
    // Only memory can fail here, and the screen is then the least of it.
  }
}

void LongWork::ShowProgress() {
  if (progress_) progress_();
}

// The units between reads follow the work's pace: twice as many while a read comes
// early, as many as fit the quarter millisecond when one comes late.
bool LongWork::ReadClock() {
  const long long now = SteadyMicroseconds();
  const long long sinceRead = now - lastRead_;
  lastRead_ = now;
  if (sinceRead < kReadEveryUs / 2) {
    stride_ = std::min(stride_ * 2, kMostStride);
  } else if (sinceRead > kReadEveryUs * 2) {
    stride_ = std::max(1L, static_cast<long>(stride_ * kReadEveryUs / sinceRead));
  }
  countdown_ = stride_;
  if (looked_ && now - lastLook_ < kLookEveryUs) return false;
  looked_ = true;
  lastLook_ = now;
  return true;
}

std::optional<DosKey> LongWork::Look(bool takeKey) {
  const bool frame = progress_ && FrameDue();
  if (frame) progress_();
  if (takeKey) return PollKey();  // a signal first, then the frame when one is due
  ExitOnPendingSignal();
  // Work that shows no progress leaves the screen alone: what it shows was presented.
  if (frame) PresentScreen();
  return std::nullopt;
}
