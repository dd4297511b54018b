// The PC clock: today's date and the seconds since midnight in whole ticks of about
// 1/18.2 second, so stamps look as they always did.
#pragma once

#include <string>

class Clock {
 public:
  virtual ~Clock() = default;
  // "MM-DD-YYYY", local time.
  virtual std::string Today() = 0;
  // Seconds since local midnight, rounded down to whole PC ticks.
  virtual double SecondsSinceMidnight() = 0;
  // Seconds on a steady clock, for measuring pauses.
  virtual double Steady() = 0;
  virtual void Sleep(double seconds) = 0;
};

constexpr double kTicksPerSecond = 1193180.0 / 65536.0;  // 18.2065...

void SetClock(Clock* clock);
Clock& TheClock();

// Rounds seconds down to the PC's tick resolution.
double ToWholeTicks(double seconds);
