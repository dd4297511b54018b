/*
 * Checks the 19-character record stamp, a date and the seconds since midnight, and its reading
 * back as numbers. A fake clock supplies both, and NewStamp also leaves its result in the shared
 * LastStamp. Two stamps in a row must differ, so a second call within one tick has to wait.
 */
#include <gtest/gtest.h>

#include "records/globals.h"
#include "records/stamp.h"
#include "tests/support/test_machine.h"

namespace {

class StampTest : public MachineTest {};

// The fake clock is read in whole PC ticks, so 600.5 s reads as 600.4455 s.
TEST_F(StampTest, DateThenTickSecondsPaddedTo19) {
  // Ten characters of date, a blank and eight for the seconds make 19. At 0.11 s two ticks have
  // passed, and 2 / 18.2065 gives .109851.
  const struct {
    const char* date;
    double seconds;
    const char* stamp;
  } cases[] = {
      {"12-24-2026", 600.5, "12-24-2026 600.4455"},
      {"01-02-2027", 0, "01-02-2027 0       "},
      {"12-24-2026", 86399.99, "12-24-2026 86399.95"},
      {"12-24-2026", 0.11, "12-24-2026 .109851 "},
      // The first tick after midnight would need exponent form; it is kept in hundredths.
      {"12-24-2026", 0.06, "12-24-2026 .05     "},
  };
  for (const auto& c : cases) {
    clock_.date = c.date;
    clock_.seconds = c.seconds;
    std::string stamp = NewStamp();
    EXPECT_EQ(stamp, c.stamp);
    EXPECT_EQ(LastStamp, stamp);
  }
}

TEST_F(StampTest, SecondStampInOneTickWaitsForTheNextTick) {
  // Each read moves the clock by a thousandth of a second, far less than a tick of about 0.055 s,
  // so re-reading it soon gives the same tick.
  clock_.stepPerRead = 0.001;
  std::string first = NewStamp();
  std::string second = NewStamp();
  EXPECT_NE(second, first);
  EXPECT_NEAR(StampTime(second) - StampTime(first), 1 / kTicksPerSecond, 0.01);
  EXPECT_EQ(second.size(), 19u);
}

TEST_F(StampTest, ClockThatOnlyMovesWhenSleptOnStillGivesANewStamp) {
  // Waiting by re-reading alone would never end on this clock; the wait has to sleep.
  std::string first = NewStamp();
  std::string second = NewStamp();
  EXPECT_NE(second, first);
}

TEST_F(StampTest, DateAndTimeReadBack) {
  // Dates become year, month, day in one number, so they compare in order of time. Blank, zeroed
  // or unreadable parts count as 0, and a date alone has time 0.
  const struct {
    std::string stamp;
    double date, time;
  } cases[] = {
      {"12-24-2026 600.5   ", 20261224, 600.5},
      {"01-02-2027 .05     ", 20270102, 0.05},
      {"12-24-2026 0       ", 20261224, 0},
      {"12-24-2026 86399.94", 20261224, 86399.94},
      {std::string(19, ' '), 0, 0},
      {"12-24-2026", 20261224, 0},
      {"", 0, 0},
      {std::string(19, '\0'), 0, 0},
      {"ab-cd-efgh xyz     ", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(StampDate(c.stamp), c.date) << '"' << c.stamp << '"';
    EXPECT_DOUBLE_EQ(StampTime(c.stamp), c.time) << '"' << c.stamp << '"';
  }
  clock_.date = "07-04-2026";
  clock_.seconds = 45296.2;
  std::string stamp = NewStamp();
  EXPECT_DOUBLE_EQ(StampDate(stamp), 20260704);
  // The tolerance covers the part of a tick lost in rounding down.
  EXPECT_NEAR(StampTime(stamp), 45296.2, 0.06);
}

}  // namespace
