/*
 * Runs the start of the program with scripted keys and a set date, and checks the greeting, the
 * passcode prompt, the settings loaded and what is written to PERSONAL.DAT. A test stores a
 * record, sets the clock, queues keys and calls StartupCheck, which may return, wait for a key the
 * script lacks, or throw ProgramEnd. Two moments can be looked at: the first pause, where
 * ScreenAtFirstSleep keeps the screen with the notice or the farewell, and the end, where the
 * screen model holds what was drawn last. The loaded values are read from DataPath, ScratchPath
 * and ColourScheme.
 */
#include "settings/startup_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "settings/settings_file.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/settings_test_support.h"
#include "tests/support/small_disk.h"

namespace {

using StartupCheckTest = SettingsTest;

// Polls a key is held back for, so that a pause runs its full time before it is read.
constexpr int kAfterThePause = 1000;

// Gives a number as the file stores it: two bytes, the low one first, negatives in two's
// complement. 15 becomes 0F 00 and -5 becomes FB FF.
std::string Int16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The text must not be longer than the width: the difference is unsigned and would wrap to a huge
// count, for which std::string throws.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// The reminder box over the backup notice.
const std::vector<std::string> kFirstReminders = {
    "",
    "                        please back up your data often",
    "",
    "         ╔══ Don't Forget... ══════════════════════════════════════╗",
    "         ║                                                         ║░",
    "         ║   08-23      sample important date <G>                  ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ║                                                         ║░",
    "         ╚══ Today is: 12-24-2026 ═════════════════════════════════╝░",
    "          ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "             No editor specified on command line. Will try: EDIT",
    "",
    "                    Press F10 at main screen to run SETUP",
    "                      Press any key to clear this screen",
    "",
    "",
};

TEST_F(StartupCheckTest, FirstStartMakesTheFileThenGreetsWithTheNoticeAndReminders) {
  ScreenAtFirstSleep clock;
  clock.date = "12-24-2026";
  SetClock(&clock);
  keys_.Add(keys::Enter, kAfterThePause);
  RUN_SCRIPT(StartupCheck());
  EXPECT_EQ(keys_.Remaining(), 0u);

  // Builds the whole record byte by byte: 28 + 5 + 60 + 3 is 96, the sixteen colours bring it to
  // 128, the first reminder to 178, the nine unused ones to 628, and the last number and the date
  // to 640. Lengths are given wherever zero bytes occur, since a plain literal would stop at the
  // first.
  std::string expected = Padded("Your Name (run SETUP)", 28) + std::string(5, '\0') +
                         std::string(60, ' ') + std::string("\0$\0", 3);
  for (int c : kStoredDefaultColours) expected += Int16(c);
  expected += Padded("08-23", 10) + Padded("sample important date <G>", 40);
  expected += std::string(450, '\0') + Int16(0) + "12-24-2026";
  EXPECT_EQ(dir_.Read("PERSONAL.DAT"), expected);

  // No passcode was asked for; the notice came first, alone on a cleared screen.
  ASSERT_FALSE(clock.screen.empty());
  const std::vector<std::string> notice = Lines(clock.screen);
  EXPECT_EQ(notice[1], Padded(std::string(24, ' ') + "please back up your data often", 80));
  // Rows 12 and 14 are where the passcode prompt and its error message go, so finding them empty
  // shows that no prompt came before the notice.
  for (int row : {1, 3, 12, 14}) EXPECT_EQ(notice[row - 1], std::string(80, ' '));
  ExpectScreen(kFirstReminders);
  EXPECT_EQ(ScreenRowColours(6).substr(13 * 2, 2), "F1");  // Main Screen FG on BG
  EXPECT_EQ(DataPath, "");
  EXPECT_EQ(ScratchPath, "");
  EXPECT_EQ(OpenFileCount(), 0);
}

// With an editor given, row 20 must stay empty while the lines below it keep their places.
// ShowReminders is called directly, so the box appears whatever the date or the option.
TEST_F(StartupCheckTest, EditorLineOnlyWithoutACommandLine) {
  Store(SettledSettings(clock_.date));
  EditorCommand = "VIM";
  EditorCommandAsTyped = "vim";
  keys_.Add(keys::Enter);
  RUN_SCRIPT(ShowReminders(ReadSettings()));
  EXPECT_EQ(ShownRow(20), "");
  EXPECT_EQ(ShownRow(22), "                    Press F10 at main screen to run SETUP");
}

// What a start shows, by the date of the start before and today.
TEST_F(StartupCheckTest, NoticeOnANewMonthAndRemindersByTheOption) {
  struct Dates {
    const char* last;
    const char* today;
    bool newMonth;
  };
  // It is the change of month that counts, not the time gone by: one day from May to June is a new
  // month, while the same month a year later is not.
  const Dates dates[] = {
      {"05-31-1996", "06-01-1996", true},
      {"05-02-1996", "05-30-1996", false},
      {"05-10-1996", "05-02-1997", false},
  };
  const int options[] = {reminder_option::kAlways, reminder_option::kNever,
                         reminder_option::kOnNewMonth, 7};
  for (const Dates& d : dates) {
    for (int option : options) {
      SCOPED_TRACE(std::string(d.last) + " then " + d.today + ", option " + std::to_string(option));
      PersonalSettings settings = SettledSettings(d.last);
      settings.reminderOption.Set(option);
      Store(settings);
      ScreenAtFirstSleep clock;
      clock.date = d.today;
      SetClock(&clock);
      Screen() = ScreenModel{};
      bool reminded = false;
      try {
        // No keys are queued, so the reminder box ends the run with ScriptExhausted, whose screen
        // shows the box. A start without reminders simply returns and leaves `reminded` false.
        StartupCheck();
      } catch (const ScriptExhausted& e) {
        reminded = e.screen.find("Don't Forget...") != std::string::npos;
      }
      SetClock(&clock_);
      // Option 7 is neither of the two named here, so it falls to the new month, just as
      // kOnNewMonth does.
      const bool expectReminders = option == reminder_option::kAlways ||
                                   (option != reminder_option::kNever && d.newMonth);
      EXPECT_EQ(reminded, expectReminders);
      EXPECT_EQ(clock.screen.find("please back up your data often") != std::string::npos,
                d.newMonth);
      // This holds even where the run stopped in the reminder box, so the new date must be in the
      // file before the box waits for its key.
      EXPECT_EQ(Stored().lastStartDate.Text(), d.today);
      CloseAllFiles();
    }
  }
}

// PERSONAL.DAT is written only when the start changes it (a new day); a start where it
// cannot be written (a full disk) shows a notice and goes on with the settings read.
TEST_F(StartupCheckTest, TheSettingsFileIsWrittenOnlyWhenChangedAndAFullDiskIsNoEnd) {
  PersonalSettings settings = SettledSettings("12-24-2026");
  settings.dataPath.Set("C:\\DATA\\");
  Store(settings);
  struct stat before, after;
  ASSERT_EQ(stat(dir_.File("PERSONAL.DAT").c_str(), &before), 0);
  StartupCheck();  // the same day as the last start
  ASSERT_EQ(stat(dir_.File("PERSONAL.DAT").c_str(), &after), 0);
  // A file replaced by a new one would have another inode, and one written in place another time
  // of change; both must be the same.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  SmallDisk disk(dir_.File("small"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  // A last start on the day before gives this start a new date to write. The file is put on the
  // small disk before the disk is filled, as there would be no room for it afterwards.
  settings.lastStartDate.Set("12-23-2026");
  dir_.Write("small/PERSONAL.DAT", SettingsBytes(settings));
  disk.Fill();
  ASSERT_EQ(chdir(dir_.File("small").c_str()), 0);
  // Cleared so that the path found at the end can only have come from this start, the one whose
  // write failed.
  DataPath.clear();
  struct NoticeKeyboard : ScriptedKeyboard {
    std::string screen;  // at the first key wait
    std::optional<DosKey> NextKey(int timeoutMs) override {
      // Keeps the screen at the first real wait. Polls with a timeout of 0 are passed over, since
      // the notice may not be drawn yet.
      if (screen.empty() && timeoutMs != 0) screen = ScreenText();
      return ScriptedKeyboard::NextKey(timeoutMs);
    }
  } keyboard;
  keyboard.Add(keys::Char('x'));
  SetKeySource(&keyboard);
  RUN_SCRIPT(StartupCheck());
  SetKeySource(&keys_);
  ASSERT_EQ(chdir(dir_.File("").c_str()), 0);
  EXPECT_EQ(keyboard.Remaining(), 0u);
  EXPECT_NE(keyboard.screen.find("PERSONAL.DAT cannot be written: Disk full"), std::string::npos) << keyboard.screen;
  EXPECT_EQ(DataPath, "C:\\DATA\\");
  // The failed write must leave the old record whole, still with the date of the day before.
  EXPECT_EQ(dir_.Read("small/PERSONAL.DAT"), SettingsBytes(settings));
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(StartupCheckTest, TheStoredPasscodeOpensTheProgram) {
  struct Case {
    int passcode;
    std::vector<std::string> typed;
  };
  // The typed text is read as a number from its start, then rounded: 12.5 gives 12 and 13.5 gives
  // 14, and "7-3" stops at the 7. "-.5" rounds to 0, so it is refused for -1 and a second try is
  // needed.
  const Case cases[] = {
      {1234, {"1234"}},
      {1234, {"4321", "1234"}},
      {1234, {"", "12", "1234"}},
      {-12, {"-12"}},
      {12, {"12.5"}},  // halves go to the even neighbour
      {14, {"13.5"}},
      {7, {"7-3"}},    // the number the text starts with
      {-1, {"-.5", "-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("passcode " + std::to_string(c.passcode) + ", typed " + c.typed.back());
    PersonalSettings settings = SettledSettings("05-31-1996");
    settings.passcode.Set(c.passcode);
    Store(settings);
    clock_.date = "06-01-1996";
    Screen() = ScreenModel{};
    Screen().beeps = 0;
    for (const std::string& t : c.typed) Enter(t);
    ScreenAtFirstSleep clock;  // the notice shows after the prompt, the month being new
    clock.date = clock_.date;
    SetClock(&clock);
    RUN_SCRIPT(StartupCheck());
    SetClock(&clock_);
    EXPECT_EQ(keys_.Remaining(), 0u);
    // One beep for each refused try; the last text of a case is the right one, so {"", "12",
    // "1234"} gives two.
    EXPECT_EQ(Screen().beeps, static_cast<int>(c.typed.size()) - 1);
    EXPECT_NE(clock.screen.find("please back up your data often"), std::string::npos);
    // Row 2, column 25 is the first letter of the notice.
    EXPECT_EQ(Screen().At(2, 25).fg, 7);  // readable, though the prompt typed black on black
    EXPECT_EQ(Stored().passcode.Value(), c.passcode);
  }
}

// One wrong passcode and then no more keys, so the run stops at the second prompt with the error
// still shown. The cursor is back at column 41, right behind the prompt, and the four cells from
// there keep the black on black of the first try.
TEST_F(StartupCheckTest, ThePromptAndWhatIsTypedThere) {
  PersonalSettings settings = SettledSettings(clock_.date);
  settings.passcode.Set(4321);
  Store(settings);
  Enter("1111");
  try {
    StartupCheck();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(ScreenBytes(12, 26, 40), "passcode please");
  EXPECT_EQ(ScreenBytes(14, 20, 47), "Invalid passcode. Try again.");
  EXPECT_EQ(ScreenRowColours(14).substr(19 * 2, 2), "70");  // light grey on black
  EXPECT_EQ(ScreenRowColours(12).substr(40 * 2, 4 * 2), "00000000");  // black on black
  EXPECT_EQ(Screen().row, 12);
  EXPECT_EQ(Screen().col, 41);
  EXPECT_EQ(Screen().beeps, 1);
}

TEST_F(StartupCheckTest, ThreeWrongPasscodesEndTheProgramAndTouchNoDataFile) {
  PersonalSettings settings = SettledSettings("11-30-2026");
  settings.passcode.Set(4321);
  settings.dataPath.Set(dir_.Dos());
  Store(settings);
  dir_.Write("CONTACT.DAT", std::string(533, 'c'));
  dir_.Write("KEYWORD.DAT", std::string(14, 'k'));
  Enter("1");
  // Rounds to 4322, the even neighbour, so it misses 4321 by one. The empty entry after it counts
  // as 0 and is the third miss.
  Enter("4321.5");
  Enter("");
  keys_.Add(keys::Esc, kAfterThePause);  // left unread: the program ends first
  ScreenAtFirstSleep clock;
  clock.date = clock_.date;
  SetClock(&clock);
  bool ended = false;
  try {
    StartupCheck();
  } catch (const ProgramEnd& end) {
    ended = true;
    EXPECT_NE(end.status, 0);
  }
  SetClock(&clock_);
  ASSERT_TRUE(ended);
  EXPECT_EQ(Screen().beeps, 3);
  EXPECT_EQ(keys_.Remaining(), 1u);

  ASSERT_FALSE(clock.screen.empty());
  const std::vector<std::string> sorry = Lines(clock.screen);
  EXPECT_EQ(sorry[11], Padded(std::string(19, ' ') + " Sorry. (Three strikes and 'yer OUT!) ", 80));
  for (int row : {1, 14}) EXPECT_EQ(sorry[row - 1], std::string(80, ' '));
  // The farewell is seen just during the pause; by the time the program ends, the screen is blank
  // and back to light grey on black.
  for (const std::string& row : Lines(ScreenText())) EXPECT_EQ(row, std::string(80, ' '));
  EXPECT_EQ(Screen().fg, 7);
  EXPECT_EQ(Screen().bg, 0);

  EXPECT_EQ(dir_.Read("CONTACT.DAT"), std::string(533, 'c'));
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), std::string(14, 'k'));
  // The record was stored with 11-30-2026, so the date is brought up to date even when the
  // passcode is refused. The paths are not: DataPath stays empty although the record names one.
  EXPECT_EQ(Stored().lastStartDate.Text(), clock_.date);
  EXPECT_EQ(DataPath, "");  // nothing was loaded
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(StartupCheckTest, TheSettingsAreLoaded) {
  PersonalSettings settings = SettledSettings(clock_.date);
  // The spaces in front are dropped on loading, so the path in effect starts with its drive
  // letter.
  settings.dataPath.Set("  D:\\DATA\\");
  settings.scratchPath.Set("E:");
  settings.colours[5].Set(3);    // Main Screen BG
  settings.colours[14].Set(10);  // Personal Records
  Store(settings);
  StartupCheck();
  EXPECT_EQ(DataPath, "D:\\DATA\\");
  EXPECT_EQ(ScratchPath, "E:");
  EXPECT_EQ(ColourScheme.mainScreenBg, 3);
  EXPECT_EQ(ColourScheme.personalRecords, 10);
  EXPECT_EQ(ColourScheme.publicRecords, 14);
}

// A file of 100 bytes falls short of the 640 of a record. Read as zeros it has passcode 0, so
// nothing is asked, and colours that would be black on black, in place of which the defaults are
// taken. The start then writes a record of full length.
TEST_F(StartupCheckTest, ADamagedFileStartsWithColoursThatShow) {
  // Short: read as zero bytes throughout, passcode and paths included.
  dir_.Write("PERSONAL.DAT", std::string(100, 'x'));
  keys_.Add(keys::Enter, kAfterThePause);  // option 0 shows the reminders
  RUN_SCRIPT(StartupCheck());
  EXPECT_EQ(DataPath, "");
  EXPECT_EQ(ScratchPath, "");
  EXPECT_EQ(ColourScheme.mainScreenFg, 15);
  EXPECT_EQ(ColourScheme.mainScreenBg, 1);
  EXPECT_EQ(dir_.Read("PERSONAL.DAT").size(), 640u);

  // Colours out of range keep their defaults; the others are taken; option 7 counts as
  // "on a new month".
  PersonalSettings settings = SettledSettings(clock_.date);
  settings.colours[0].Set(200);  // Main Function Bar FG
  settings.colours[1].Set(9);    // Main Function Bar BG: a background above 7
  settings.colours[4].Set(-5);   // Main Screen FG
  settings.colours[12].Set(3);   // Main Screen Pointer
  settings.reminderOption.Set(7);
  Store(settings);
  // Needs no key: the month has not changed, so option 7 shows no reminders. Of the four colours
  // set above, three are refused one by one and the pointer's 3 is still taken.
  RUN_SCRIPT(StartupCheck());
  EXPECT_EQ(ColourScheme.mainBarFg, 0);
  EXPECT_EQ(ColourScheme.mainBarBg, 7);
  EXPECT_EQ(ColourScheme.mainScreenFg, 15);
  EXPECT_EQ(ColourScheme.mainPointer, 3);
}

}  // namespace
