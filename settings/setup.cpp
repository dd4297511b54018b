#include "settings/setup.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/box.h"
#include "screen/edit_field.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/save_failure.h"
#include "settings/colour_configuration.h"
#include "settings/settings_file.h"
#include "settings/startup_checks.h"

namespace {

// What the option row says. A value no copy of the program sets is taken at start-up as
// "On New Month", and said so here.
std::string OptionText(int option) {
  switch (option) {
    case reminder_option::kAlways: return "Always";
    case reminder_option::kNever: return "Never";
    default: return "On New Month";
  }
}

// Never, Always, On New Month, and round again.
int NextOption(int option) {
  switch (option) {
    case reminder_option::kNever: return reminder_option::kAlways;
    case reminder_option::kAlways: return reminder_option::kOnNewMonth;
    default: return reminder_option::kNever;
  }
}

// A set passcode is never shown: the same mask whatever its digits or their number.
std::string PasscodeShown(int passcode) { return passcode == 0 ? PrintedNumber(0) : " **** "; }

void DrawSetupScreen(const PersonalSettings& s) {
  SetColour(7, 0);
  ClearScreen();
  DrawBox(3, 6, 21, 72, 0, 2, 7, 0, 1);
  PrintAt(3, 7, " \x19 POINT TO DESIRED ITEM AND PRESS ENTER ");
  PrintAt(5, 10, "Current passcode : " + PasscodeShown(s.passcode.Value()));
  PrintAt(7, 10, "Change Screen Colors?");
  PrintAt(8, 10, "Data File Path    : " + s.dataPath.Text());
  PrintAt(9, 10, "Scratch File Path : " + s.scratchPath.Text());
  PrintAt(10, 10, "Show Reminders on Start-Up? " + OptionText(s.reminderOption.Value()));
  for (int i = 0; i < 10; ++i) {
    const ReminderEntry& entry = s.reminders[i];
    PrintAt(11 + i, 10,
            "Remember: " + entry.reminderDate.Text() + " " + entry.reminderText.Text());
  }
}

// A box of notes in white on black, one line a row from column 12.
void NoteBox(int top, int bottom, std::initializer_list<std::string_view> lines) {
  DrawBox(top, 8, bottom, 68, 0, 2, 15, 0, 1);
  int row = top + 1;
  for (std::string_view line : lines) PrintAt(row++, 12, line);
}

void EnterPasscode(PersonalSettings& s, std::string& typed) {
  NoteBox(6, 11, {" NOTE: make passcode of numbers 0 through 9 ONLY.    ",
                  " Maximum of 4 characters long, no spaces. (ie: 1234) ",
                  " NOTE: Set Passcode to <zero> to skip upon start-up. ",
                  " If forgotten, delete the file -> PERSONAL.DAT.      "});
  SetColour(0, 0);  // typed unseen, as at the start-up prompt
  int exitCode = 0;
  EditField(1, typed, 5, 29, 4, exitCode);
  s.passcode.Set(PasscodeValue(typed));
}

// A path typed on its row from column 30 below its notes, the 30 columns shown there
// cleared first.
std::string TypedPath(int row, std::initializer_list<std::string_view> notes) {
  NoteBox(17, 23, notes);
  PrintAt(row, 30, std::string(30, ' '));
  Locate(row, 30);
  return UpperAscii(InputLine());
}

// A path typed for the data or the scratch files is taken only when files can be made
// there and it fits its field, so that the next start finds what this one uses; one
// that cannot be taken is said in a box, and the old path stays. False when refused.
bool PathTaken(const std::string& path) {
  std::vector<std::string> says;
  if (path.size() > decltype(PersonalSettings::dataPath)::kWidth) {
    says = {"This path is longer than the 30 characters Setup can keep.",
            "Map a drive letter to it before starting the program, for",
            "example ROLVANE_DRIVE_D=/home/ann/long/path/to/the/data,",
            "and type that drive here (D:\\)."};
  } else {
    try {
      ProbePath(path);
      return true;
    } catch (const DosError& e) {
      says = {"DOS error: " + DosErrorMessage(e.number()), path + " is not a good path name.",
              "The path stays as it was."};
    }
  }
  const int bottom = 12 + static_cast<int>(says.size());
  DrawBox(10, 8, bottom, 68, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
  int row = 11;
  for (const std::string& line : says) PrintAt(row++, 10, line);
  PrintAt(row, 10, "any key");
  Beep();
  WaitKey();
  return false;
}

void EnterDataPath(PersonalSettings& s) {
  const std::string typed = CompleteDataPath(
      TypedPath(8, {" Specify a full drive and path name where your data",
                    " files may be found.               ",
                    " The path MUST end with a backslash ( \\ )!           ",
                    " Leave blank to use only local data files.           ",
                    " * Read the manual for additional information *      "}));
  if (!PathTaken(typed)) return;
  DataPath = typed;
  s.dataPath.Set(DataPath);
}

// Empty means the current directory. A drive (D:) or a path ending in "\\" is taken as
// typed; a directory named without its "\\" gets one, or the scratch files would be
// made beside it under names starting with its own.
void EnterScratchPath(PersonalSettings& s) {
  std::string typed = TypedPath(9, {" This program makes extensive use of temporary files.",
                                    " If you have a RAM drive set up, try using it for    ",
                                    " handling these Scratch Files. Save wear and tear on ",
                                    " your hard disk!                                     ",
                                    " Format: [drive letter]:\\ (ie: D:\\) * See the manual *"});
  if (!typed.empty() && typed.back() != '\\' && typed.back() != ':' && typed.back() != '/') typed += '\\';
  if (!typed.empty() && !PathTaken(typed)) return;
  ScratchPath = typed;
  s.scratchPath.Set(ScratchPath);
}

// A stored text for editing: the zero bytes of a never-used entry show as blanks and are
// edited as blanks.
std::string EditableText(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

void EditReminder(ReminderEntry& entry, int row) {
  NoteBox(3, 8, {" NOTE: Reminder DATE must be in format MM-DD-YYYY    ",
                 " (however, only the first two characters (month) are ",
                 " used by the program to remind you of things).       ",
                 " * See the manual for more information *             "});
  int exitCode = 0;
  std::string date = EditableText(entry.reminderDate.Text());
  EditField(1, date, row, 20, 10, exitCode);
  entry.reminderDate.Set(date);
  std::string text = EditableText(entry.reminderText.Text());
  EditField(0, text, row, 31, 40, exitCode);
  entry.reminderText.Set(text);
}

// The settings stored; when that fails the error is shown and they stay as changed
// here, on the screen, for the next change to store with them.
bool Stored(const PersonalSettings& s) {
  return SavedOrShown([&] {
    WriteSettings(s);
    CloseAllFiles();
  });
}

}  // namespace

void RunSetup() {
  std::string typedPasscode;  // what was typed at the last passcode entry of this visit
  for (;;) {
    CloseAllFiles();
    PersonalSettings s = ReadSettings();
    for (bool reread = false; !reread;) {
      DrawSetupScreen(s);
      const ActionCode code = PointerSelect(5, 8, 20, 15, 0);
      if (code == 5) {
        EnterPasscode(s, typedPasscode);
        Stored(s);
      } else if (code == 7) {
        CloseAllFiles();
        ConfigureColours();
        reread = true;
      } else if (code == 8 || code == 9) {
        if (code == 8) EnterDataPath(s);
        else EnterScratchPath(s);
        reread = Stored(s);
      } else if (code == 10) {
        s.reminderOption.Set(NextOption(s.reminderOption.Value()));
        reread = Stored(s);
      } else if (code >= 11 && code <= 20) {
        EditReminder(s.reminders[code - 11], code);
        Stored(s);
      } else if (code == action::kEsc) {
        CloseAllFiles();
        return;
      }
    }
  }
}
