#include "records/stamp.h"

#include <cmath>

#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"

namespace {

constexpr std::size_t kStampLength = 19;

std::string StampNow() {
  Clock& clock = TheClock();
  std::string date = clock.Today();
  double seconds = clock.SecondsSinceMidnight();
  std::string dateAfter = clock.Today();
  if (dateAfter != date) {  // midnight passed between the two reads
    date = dateAfter;
    seconds = clock.SecondsSinceMidnight();
  }
  std::string time = NumberText(seconds);
  // The first tick after midnight needs exponent form, which would not fit in the field
  // and would read back as a later time; hundredths keep it fixed (" .05").
  if (time.find('E') != std::string::npos) time = NumberText(std::floor(seconds * 100) / 100);
  std::string stamp = date + time;
  stamp.resize(kStampLength, ' ');
  return stamp;
}

}  // namespace

std::string NewStamp() {
  // Busy-wait for the next tick as saves always did; a clock that seems to stand still
  // is read once a tick instead of in a hot loop. The wait is long work to the converter,
  // which waits once a record: a termination signal ends it.
  constexpr double kHotWaitSeconds = 2.0;
  constexpr long kHotReads = 100000;
  Clock& clock = TheClock();
  std::string stamp = StampNow();
  double waitStart = clock.Steady();
  LongWork wait;
  for (long reads = 0; stamp == LastStamp; ++reads) {
    wait.Step();
    if (reads >= kHotReads || clock.Steady() - waitStart >= kHotWaitSeconds)
      clock.Sleep(1.0 / kTicksPerSecond);
    stamp = StampNow();
  }
  LastStamp = stamp;
  return stamp;
}

double StampDate(const std::string& stamp) {
  std::string padded = stamp;
  if (padded.size() < 10) padded.resize(10, ' ');
  return NumericValue(padded.substr(6, 4) + padded.substr(0, 2) + padded.substr(3, 2));
}

double StampTime(const std::string& stamp) {
  if (stamp.size() <= 10) return 0;
  return NumericValue(stamp.substr(10));
}
