#include "settings/startup_checks.h"

#include <cmath>
#include <string_view>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/box.h"
#include "screen/colours.h"
#include "screen/edit_field.h"
#include "screen/prompts.h"
#include "session/error_trap.h"
#include "settings/settings_file.h"

namespace {

// A stored path without the blanks around it; a zero byte, which shows as a blank, counts
// as one (a damaged file holds them where the text should be).
std::string StoredPath(const std::string& text) {
  constexpr std::string_view kBlanks(" \0", 2);
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The settings as found, with today written as the last start; `lastDate` the start
// before. A file of no bytes at all is made with the settings a new user starts with.
// The file is written only when that changes it, and a start where it cannot be written
// (a full disk, a directory that cannot be written) goes on with the settings it has,
// after a notice.
PersonalSettings OpenSettings(std::string& lastDate) {
  PersonalSettings settings = NewPersonalSettings();
  SetDefaultColours();
  StoreColours(settings);
  try {
    Trapped([&] {
      const FileNumber file = OpenRandom(kPersonalFileName, kPersonalSettingsLength);
      const bool made = FileLength(kPersonalFileName) == 0;
      if (!made) GetRecord(file, 1, settings);
      lastDate = settings.lastStartDate.Text();
      const std::string today = TheClock().Today();
      if (made || lastDate != today) {
        settings.lastStartDate.Set(today);
        PutRecord(file, 1, settings);
      }
      // Closed before the prompt, so the date is on disk whatever happens there and the
      // file is not held while the user thinks.
      CloseFile(file);
    });
  } catch (const DosError& e) {
    if (e.number() == dos::kPermissionDenied) throw;
    AbandonAllFiles();
    SetColour(7, 0);
    ClearScreen();
    DrawBox(10, 10, 14, 70, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
    PrintAt(11, 12, "PERSONAL.DAT cannot be written: " + DosErrorMessage(e.number()));
    PrintAt(12, 12, "Changes to the settings are not kept in this run.");
    PrintAt(13, 12, "Press any key to go on...");
    Beep();
    WaitKey();
    SetColour(7, 0);
    ClearScreen();
  }
  return settings;
}

bool PasscodePassed(int passcode) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    PrintAt(12, 26, "passcode please");
    SetColour(0, 0);  // what is typed stays unseen
    std::string typed;
    int exitCode = 0;
    EditField(1, typed, 12, 41, 4, exitCode);
    if (PasscodeValue(typed) == passcode) return true;
    Beep();
    SetColour(7, 0);
    PrintAt(14, 20, "Invalid passcode. Try again.");
  }
  return false;
}

[[noreturn]] void ThreeStrikes() {
  ClearScreen();
  SetColour(14, 12);
  PrintAt(12, 20, " Sorry. (Three strikes and 'yer OUT!) ");
  SetColour(7, 0);
  CloseAllFiles();
  TimedPause(3);
  ClearScreen();
  throw ProgramEnd{1};
}

}  // namespace

int PasscodeValue(const std::string& typed) {
  const double value = std::nearbyint(NumericValue(typed));  // ties to even
  if (!(value > -32769 && value < 32768)) return 0;          // no 16-bit passcode is that
  return static_cast<int>(value);
}

void StartupCheck() {
  std::string lastDate;
  const PersonalSettings settings = OpenSettings(lastDate);

  const int passcode = settings.passcode.Value();
  if (passcode != 0) {
    if (!PasscodePassed(passcode)) ThreeStrikes();
    SetColour(7, 0);  // the prompt left the colours at black on black
  }

  DataPath = StoredPath(settings.dataPath.Text());
  ScratchPath = StoredPath(settings.scratchPath.Text());
  LoadColours(settings);

  const std::string today = TheClock().Today();
  const bool newMonth = lastDate.substr(0, 2) != today.substr(0, 2);
  if (newMonth) {
    ClearScreen();
    PrintAt(2, 25, "please back up your data often");
    TimedPause(3);
  }

  const int option = settings.reminderOption.Value();
  if (option == reminder_option::kNever) return;
  if (option == reminder_option::kAlways || newMonth) ShowReminders(settings);
}

void ShowReminders(const PersonalSettings& settings) {
  DrawBox(4, 10, 17, 68, 0, 2, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 1);
  PrintAt(4, 13, " Don't Forget... ");
  for (int i = 0; i < 10; ++i) {
    const ReminderEntry& entry = settings.reminders[i];
    PrintAt(6 + i, 14, entry.reminderDate.Text() + " " + entry.reminderText.Text());
  }
  PrintAt(17, 13, " Today is: " + TheClock().Today() + " ");
  if (EditorCommandAsTyped.empty()) {
    PrintAt(20, 13, " No editor specified on command line. Will try: " + EditorCommand + " ");
  }
  PrintAt(22, 20, " Press F10 at main screen to run SETUP ");
  PrintAt(23, 20, "   Press any key to clear this screen  ");
  WaitKey();
}
