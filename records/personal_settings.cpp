/*
 * Builds a fresh settings record by zeroing all 640 bytes first, so the passcode, colours and
 * unused reminders hold zeros, not blanks.
 */
#include "records/personal_settings.h"

#include <cstring>

PersonalSettings NewPersonalSettings() {
  PersonalSettings s;
  std::memset(&s, 0, sizeof s);
  s.userName.Set("Your Name (run SETUP)");
  s.dataPath.Clear();
  s.scratchPath.Clear();
  s.reserved2[1] = '$';
  s.reminders[0].reminderDate.Set("08-23");
  s.reminders[0].reminderText.Set("sample important date <G>");
  s.reminderOption.Set(reminder_option::kAlways);
  return s;
}
