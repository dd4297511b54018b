// PERSONAL.DAT written straight to disk, so a test sets up its settings without the code
// under test.
#pragma once

#include <algorithm>
#include <string>

#include "records/personal_settings.h"
#include "tests/support/test_machine.h"

// The colours of a new PERSONAL.DAT, in their stored order.
constexpr int kStoredDefaultColours[16] = {0, 7, 15, 5, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 11, 14};

// The settings of a new user who has started the program today already and asked for
// no reminders: the next start goes straight on.
inline PersonalSettings SettledSettings(const std::string& today) {
  PersonalSettings settings = NewPersonalSettings();
  for (int n = 1; n <= 16; ++n) settings.colours[n - 1].Set(kStoredDefaultColours[n - 1]);
  settings.reminderOption.Set(reminder_option::kNever);
  settings.lastStartDate.Set(today);
  return settings;
}

inline std::string SettingsBytes(const PersonalSettings& settings) {
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

inline void StoreSettings(const TestDirectory& dir, const PersonalSettings& settings) {
  dir.Write(kPersonalFileName, SettingsBytes(settings));
}

inline PersonalSettings StoredSettings(const TestDirectory& dir) {
  PersonalSettings settings{};
  const std::string bytes = dir.Read(kPersonalFileName);
  bytes.copy(reinterpret_cast<char*>(&settings), std::min(bytes.size(), sizeof settings));
  return settings;
}
