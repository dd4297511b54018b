#include <algorithm>
#include <chrono>
#include <string>

#include "platform/machine.h"
#include "platform/terminal.h"
#include "tests/support/terminal_stand_in.h"
#include "tests/support/test_machine.h"

namespace {

class LongWorkTest : public MachineTest {};

struct PaceCase {
  const char* what;
  double unitSeconds;  // what one unit of work costs
  long units;
};

// However long a unit takes, the keyboard is looked at at the first unit and then no
// more than once a millisecond of work, and the looks keep coming while the work goes on.
TEST_F(LongWorkTest, TheKeyboardIsLookedAtOnceAMillisecondOfWorkAtMost) {
  const PaceCase cases[] = {
      {"units that take no time", 0, 200000},
      {"a fast pass over records", 0.4e-6, 500000},
      {"slower records", 20e-6, 20000},
      {"a unit longer than a millisecond", 5e-3, 50},
  };
  for (const PaceCase& c : cases) {
    const int pollsBefore = keys_.Polls();
    const double start = clock_.steady;
    {
      LongWork work;
      for (long i = 0; i < c.units; ++i) {
        EXPECT_FALSE(work.TakeKey().has_value());
        clock_.Advance(c.unitSeconds);
      }
    }
    const int polls = keys_.Polls() - pollsBefore;
    const double ms = (clock_.steady - start) * 1000;
    EXPECT_GE(polls, 1) << c.what;
    EXPECT_LE(polls, 1 + ms) << c.what;
    if (ms >= 10) {
      EXPECT_GE(polls, std::min<double>(c.units - 1, ms / 2)) << c.what << ": " << ms << " ms of work";
    }
  }
}

// A key typed during work that offers Esc is taken at the next look; work that offers
// no key leaves it for the next read.
TEST_F(LongWorkTest, TakeKeyTakesTheWaitingKeyStepLeavesIt) {
  keys_.Add(keys::Esc);
  {
    LongWork work;
    work.Step();
    clock_.Advance(0.002);
    work.Step();
  }
  EXPECT_EQ(keys_.Remaining(), 1u);
  LongWork work;
  EXPECT_EQ(work.TakeKey(), keys::Esc);
  EXPECT_EQ(keys_.Remaining(), 0u);
}

// The progress line is written only when a frame is due, about 30 times a second, and
// once more when the work ends, with the last value; without a terminal only then.
TEST_F(LongWorkTest, ProgressIsWrittenAtTheFrameRateAndAtTheEnd) {
  long value = 0, writes = 0, lastWritten = -1;
  const auto progress = [&] {
    ++writes;
    lastWritten = value;
  };
  {
    LongWork work(progress);
    for (value = 1; value <= 100000; ++value) work.Step();
    --value;
  }
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(lastWritten, 100000);

  SetClock(nullptr);  // frames follow the real clock
  TerminalStandIn terminal;
  terminal.Install();
  writes = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  {
    LongWork work(progress);
    for (value = 1; elapsed() < std::chrono::milliseconds(300); ++value) work.TakeKey();
    --value;
  }
  const double ms = std::chrono::duration<double, std::milli>(elapsed()).count();
  EXPECT_EQ(lastWritten, value);
  EXPECT_GE(writes, 2);
  EXPECT_LE(writes, 2 + ms / 33);
  EXPECT_LE(terminal.writes, 1 + ms / 33);
  EXPECT_LE(terminal.polls, 1 + ms);
  SetClock(&clock_);
}

}  // namespace
