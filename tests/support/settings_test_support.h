// Shared by the settings tests: a test directory holding PERSONAL.DAT, and whole screens
// compared row by row.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_machine.h"

// A row of the screen as shown, without the blanks at its end.
inline std::string ShownRow(int row) {
  std::string text = ScreenRowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The 25 rows against the expected ones (written without trailing blanks).
inline void ExpectScreen(const std::vector<std::string>& expected) {
  ASSERT_EQ(expected.size(), 25u);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(ShownRow(row), expected[row - 1]) << "row " << row << "\n" << ScreenText();
  }
}

class SettingsTest : public MachineTest {
 protected:
  void Store(const PersonalSettings& settings) { StoreSettings(dir_, settings); }
  PersonalSettings Stored() const { return StoredSettings(dir_); }
  // Keys typed into a field, then Enter.
  void Enter(const std::string& text) {
    keys_.Type(text);
    keys_.Add(keys::Enter);
  }
};
