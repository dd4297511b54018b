#include "platform/machine/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

class SystemClock : public Clock {
 public:
  std::string Today() override {
    // The same clock as the seconds: time() runs a few milliseconds behind it, which at
    // midnight would stamp the new day's first tick with the old day's date.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    char text[40];  // room for any int, so the compiler sees no truncation
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    return text;
  }
  double SecondsSinceMidnight() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
    return ToWholeTicks(seconds);
  }
  double Steady() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

SystemClock systemClock;
Clock* current = &systemClock;

}  // namespace

void SetClock(Clock* clock) { current = clock ? clock : &systemClock; }
Clock& TheClock() { return *current; }

double ToWholeTicks(double seconds) {
  double ticks = std::floor(seconds * kTicksPerSecond + 1e-9);
  return ticks / kTicksPerSecond;
}
