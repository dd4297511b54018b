/*
 * Checks the lines that ask for an 80x25 terminal: a sweep over smaller sizes tests fit and
 * content, and a table fixes the exact wording, including sizes too small for the full request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/curses_terminal.h"

namespace {

// A bar marks each line break, so wrapped output compares with a single string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "|") + line;
  return out;
}

TEST(EnlargeRequest, FitsEveryTerminalDownTo20x3AndAlwaysNamesItsSize) {
  for (int cols = 20; cols <= 200; ++cols) {
    for (int rows = 3; rows <= 60; ++rows) {
      // One short side is enough to need the request: 200x24 is still checked.
      if (cols >= 80 && rows >= 25) continue;
      const std::vector<std::string> lines = EnlargeRequestLines(cols, rows);
      const std::string where = std::to_string(cols) + "x" + std::to_string(rows);
      ASSERT_LE(static_cast<int>(lines.size()), rows) << where;
      // Strictly less, so the last column stays free.
      for (const std::string& line : lines) ASSERT_LT(static_cast<int>(line.size()), cols) << where;
      EXPECT_NE(Joined(lines).find("(now " + where + ")"), std::string::npos) << where;
      EXPECT_NE(Joined(lines).find("80x25"), std::string::npos) << where;
    }
  }
}

TEST(EnlargeRequest, TheWholeSentenceWrappedWhereItFitsShorterWhereNot) {
  // At 40x1 the full sentence (47 characters) gives way to the short form (27). At 8x1 even "(now
  // 8x1)" is too long and is cut to 7 characters.
  const struct {
    int cols, rows;
    const char* expected;
  } cases[] = {
      {79, 25, "Please enlarge the terminal to 80x25 (now 79x25)"},
      {80, 24, "Please enlarge the terminal to 80x25 (now 80x24)"},
      {20, 3, "Please enlarge the|terminal to 80x25|(now 20x3)"},
      {20, 2, "Enlarge to 80x25|(now 20x2)"},
      {40, 1, "Enlarge to 80x25 (now 40x1)"},
      {14, 1, "(now 14x1)"},
      {8, 1, "(now 8x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Joined(EnlargeRequestLines(c.cols, c.rows)), c.expected) << c.cols << "x" << c.rows;
}

}  // namespace
