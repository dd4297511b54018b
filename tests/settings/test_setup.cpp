/*
 * Drives the setup screen and the colour screen with scripted keys, then checks what was drawn,
 * the settings in effect and the stored record. A test first puts its keys in the queue with
 * Choose, Enter or keys_, then starts the screen, then reads the screen model, the globals
 * DataPath, ScratchPath and ColourScheme, and PERSONAL.DAT through Stored(). A screen keeps asking
 * for keys until it is left, so many runs end with ScriptExhausted, and the state at that moment
 * is what gets checked. Where a test starts a screen several times, the stored record and the
 * globals carry over from one run to the next.
 */
#include "settings/setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/colours.h"
#include "session/data_path.h"
#include "settings/colour_configuration.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/settings_test_support.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_environment.h"

namespace {

class SetupTest : public SettingsTest {
 protected:
  // The base class goes first, since the clock's date and the settings file are used right after
  // it. Always is stored so that the screen and the option cycle start from a known value: the
  // first Enter on row 10 must give On New Month.
  void SetUp() override {
    SettingsTest::SetUp();
    PersonalSettings settings = SettledSettings(clock_.date);
    settings.reminderOption.Set(reminder_option::kAlways);
    Store(settings);
  }
  // Enter on the item `row` of a pointer list that starts on `firstRow`.
  void Choose(int row, int firstRow = 5) {
    // One Down for each row between the start and the target: Choose(8) adds three Downs and an
    // Enter, Choose(5) just the Enter. The count holds only while the pointer is on firstRow,
    // where it stands when a screen opens and again after an item has been dealt with, so two
    // calls can follow each other in one script.
    for (int r = firstRow; r < row; ++r) keys_.Add(keys::Down);
    keys_.Add(keys::Enter);
  }
  // Runs a screen until it waits for a key the script lacks.
  static void RunUntilKeysRunOut(void (*screen)()) {
    // Running out of keys is the expected end here, and a screen that returns by itself is a
    // failure.
    try {
      screen();
      ADD_FAILURE() << "the screen ended";
    } catch (const ScriptExhausted&) {
    }
    // The exception leaves the screen in the middle of its work, so whatever it had open is closed
    // before the test reads the file or starts another run.
    CloseAllFiles();
  }
  static void RunSetupUntilKeysRunOut() { RunUntilKeysRunOut(RunSetup); }
};

// One string for each of the 25 screen rows, the first being row 1. That puts the passcode on row
// 5, the paths on rows 8 and 9, the reminder option on row 10 and the ten reminders on rows 11 to
// 20, the numbers given to Choose.
const std::vector<std::string> kNewUserSetup = {
    "",
    "",
    "     ╔ ↓ POINT TO DESIRED ITEM AND PRESS ENTER ════════════════════════╗",
    "     ║                                                                 ║░",
    "     ║ ► Current passcode :  0                                         ║░",
    "     ║                                                                 ║░",
    "     ║   Change Screen Colors?                                         ║░",
    "     ║   Data File Path    :                                           ║░",
    "     ║   Scratch File Path :                                           ║░",
    "     ║   Show Reminders on Start-Up? Always                            ║░",
    "     ║   Remember: 08-23      sample important date <G>                ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ║   Remember:                                                     ║░",
    "     ╚═════════════════════════════════════════════════════════════════╝░",
    "      ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "",
    "",
};

TEST_F(SetupTest, GoldenSetupScreen) {
  RunSetupUntilKeysRunOut();
  ExpectScreen(kNewUserSetup);
  // A colour row holds two hex digits a cell, foreground then background, so column n starts at
  // offset (n - 1) * 2. Offset 9 * 2 is column 10, and 61 cells reach column 70, inside the box's
  // frame.
  std::string lightGreyOnBlack;
  for (int i = 0; i < 61; ++i) lightGreyOnBlack += "70";
  EXPECT_EQ(ScreenRowColours(11).substr(9 * 2, 61 * 2), lightGreyOnBlack);
  EXPECT_EQ(ScreenRowColours(5).substr(7 * 2, 2), "F0");  // the pointer, white on black
  EXPECT_EQ(OpenFileCount(), 0);
}

// Row 6 is the blank line between the items. Enter there must leave the screen running, so that
// the Esc behind it is still read and ends the screen normally, with the file the same byte for
// byte.
TEST_F(SetupTest, EscLeavesAndTheEmptyRowOnlyRedraws) {
  const std::string before = dir_.Read("PERSONAL.DAT");
  Choose(6);
  keys_.Add(keys::Esc);
  RUN_SCRIPT(RunSetup());
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(dir_.Read("PERSONAL.DAT"), before);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(SetupTest, PasscodeIsTypedUnseenAndShownMasked) {
  struct Case {
    std::string typed;
    int stored;
    std::string shown;  // after "Current passcode : "
  };
  // The text is turned into a whole number with halves going to the even neighbour, so 12.5 is
  // stored as 12. Zero means no passcode and is shown as it is; other values show four stars
  // whatever their length, so 7 and 1234 look alike.
  const Case cases[] = {
      {"1234", 1234, " **** "}, {"7", 7, " **** "},  {"-12", -12, " **** "},
      {"12.5", 12, " **** "},   {"0", 0, " 0 "},      {"", 0, " 0 "},
      {"4x2", 42, " **** "},  // letters are not admitted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    Choose(5);
    keys_.Type(c.typed);
    keys_.Add(keys::Enter);
    // Without a blank screen, the stars left by the case before could pass for those of this one.
    Screen() = ScreenModel{};
    RunSetupUntilKeysRunOut();
    EXPECT_EQ(Stored().passcode.Value(), c.stored);
    // The label is 19 characters long and starts at column 10, so the value starts at column 29.
    // For " **** " the range ends at 28 + 6 = 34.
    EXPECT_EQ(ScreenBytes(5, 10, 28 + static_cast<int>(c.shown.size())),
              "Current passcode : " + c.shown);
  }
}

// No Enter follows the digits, so the run stops inside the entry with its two notes still on the
// screen.
TEST_F(SetupTest, PasscodeEntryNeverShowsItsDigits) {
  Choose(5);
  keys_.Type("9876");
  RunSetupUntilKeysRunOut();  // waiting in the entry
  EXPECT_EQ(ScreenBytes(7, 12, 64), " NOTE: make passcode of numbers 0 through 9 ONLY.    ");
  EXPECT_EQ(ScreenBytes(10, 12, 64), " If forgotten, delete the file -> PERSONAL.DAT.      ");
  EXPECT_EQ(ScreenRowColours(5).substr(28 * 2, 4 * 2), "00000000");
  // The digits may stand in these cells; equal foreground and background are what hide them.
  for (int col = 29; col <= 32; ++col) EXPECT_EQ(Screen().At(5, col).fg, Screen().At(5, col).bg);
}

// Both entries are in one script because the typed text is kept within a run of the screen. The
// cases above start a new run each time, and there a 7 typed after 1234 is stored as plain 7.
TEST_F(SetupTest, ASecondEntryStartsFromWhatWasTypedBefore) {
  Choose(5);
  Enter("1234");
  Choose(5);
  Enter("9");  // over the 1 of the 1234 kept from the first entry
  RunSetupUntilKeysRunOut();
  EXPECT_EQ(Stored().passcode.Value(), 9234);
}

TEST_F(SetupTest, PathsAreUpperCasedAndTheDataPathEndsInOneBackslash) {
  for (const char* dir : {"data", "work", "tmp"}) std::filesystem::create_directory(dir_.File(dir));
  struct Case {
    int row;
    std::string typed, inEffect;
  };
  const Case cases[] = {
      {8, "d:\\data", "D:\\DATA\\"},
      {8, "d:\\work\\", "D:\\WORK\\"},
      {8, "", "D:\\"},  // the current directory
      {9, "d:", "D:"},
      {9, "d:\\tmp", "D:\\TMP\\"},  // a directory: the scratch files go into it
      {9, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + ": '" + c.typed + "'");
    Choose(c.row);
    Enter(c.typed);
    RunSetupUntilKeysRunOut();
    const std::string& inEffect = c.row == 8 ? DataPath : ScratchPath;
    EXPECT_EQ(inEffect, c.inEffect);
    const PersonalSettings s = Stored();
    const std::string stored = c.row == 8 ? s.dataPath.Text() : s.scratchPath.Text();
    std::string expected = c.inEffect;
    // The record keeps a path in 30 characters filled up with spaces, and the screen shows the
    // same 30 in columns 30 to 59, so one expected string serves for both.
    expected.resize(30, ' ');
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(ScreenBytes(c.row, 30, 59), expected);  // read again and shown
  }
}

TEST_F(SetupTest, APathThatCannotBeUsedIsRefusedWhereItIsTyped) {
  dir_.Write("afile", "x");
  // This directory does exist, so its case can be refused for its length alone and not as a path
  // that is not found.
  std::filesystem::create_directories(dir_.File("a-rather-long-directory/name/x"));
  TestEnvironment env;
  env.Set("ROLVANE_DRIVE_P", "/sys");  // no file can be made there, not even by root
  struct Case {
    std::string typed;
    std::vector<std::string> says;  // the box's lines, then "any key"
  };
  const Case cases[] = {
      {"d:\\nodir", {"DOS error: Path not found", "D:\\NODIR\\ is not a good path name."}},
      {"d:\\afile", {"DOS error: Path not found", "D:\\AFILE\\ is not a good path name."}},
      {"q:\\", {"DOS error: Device unavailable", "Q:\\ is not a good path name."}},
      {"p:\\", {"DOS error: Path/File access error", "P:\\ is not a good path name."}},
      {"d:\\a-rather-long-directory\\name\\x",  // 31 characters with its backslash
       {"This path is longer than the 30 characters Setup can keep.",
        "Map a drive letter to it before starting the program, for",
        "example ROLVANE_DRIVE_D=/home/ann/long/path/to/the/data,", "and type that drive here (D:\\)."}},
  };
  PersonalSettings settings = Stored();
  settings.dataPath.Set("D:\\");
  settings.scratchPath.Set("D:");
  Store(settings);
  // The globals get the same paths as the record, so that a refused entry can be seen to change
  // neither of them.
  DataPath = "D:\\";
  ScratchPath = "D:";
  for (int row : {8, 9}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("row " + std::to_string(row) + ": '" + c.typed + "'");
      Choose(row);
      Enter(c.typed);
      RunSetupUntilKeysRunOut();  // waiting in the box
      std::vector<std::string> says = c.says;
      // The two-line DOS errors are followed by a line saying that the old path stays; the
      // four-line text about length goes straight to "any key". The box thus fills rows 11 to 14
      // or rows 11 to 15.
      if (says.size() == 2) says.push_back("The path stays as it was.");
      says.push_back("any key");
      for (std::size_t i = 0; i < says.size(); ++i) {
        std::string line = ScreenBytes(11 + static_cast<int>(i), 10, 67);
        // Both spaces and zero bytes count as blank at the end of a row. The length 2 is given
        // because a plain literal would end at its zero byte. A row with nothing else on it gives
        // npos, which plus one is 0, so the whole line is erased.
        line.erase(line.find_last_not_of(std::string(" \0", 2)) + 1);
        EXPECT_EQ(line, says[i]);
      }
      EXPECT_EQ(Screen().At(11, 10).bg, ColourScheme.warningBg);
      EXPECT_EQ(DataPath, "D:\\");
      EXPECT_EQ(ScratchPath, "D:");
      EXPECT_EQ(Stored().dataPath.Trimmed(), "D:\\");
      EXPECT_EQ(Stored().scratchPath.Trimmed(), "D:");
      // Any key, and the setup screen is back with the old path, still running.
      keys_.Add(keys::Char('x'));
      RunSetupUntilKeysRunOut();
      // Three columns are compared for both rows; the scratch path fills two of them, so the third
      // has to be a space.
      EXPECT_EQ(ScreenBytes(row, 30, 32), row == 8 ? "D:\\" : "D: ");
    }
  }
}

TEST_F(SetupTest, TheDataPathNotesAndAnEntryOverAnOldPath) {
  PersonalSettings s = Stored();
  // At 21 characters the old path is much longer than the two typed over it, so any part left
  // standing would show in the 30 columns checked below. The typed text is still in lower case
  // there, as Enter has not been pressed.
  s.dataPath.Set("D:\\A-LONGER-OLD-PATH\\");
  Store(s);
  Choose(8);
  keys_.Type("c:");
  RunSetupUntilKeysRunOut();  // waiting in the entry
  EXPECT_EQ(ScreenBytes(18, 12, 62), " Specify a full drive and path name where your data");
  EXPECT_EQ(ScreenBytes(20, 12, 64), " The path MUST end with a backslash ( \\ )!           ");
  EXPECT_EQ(ScreenBytes(8, 30, 59), "c:" + std::string(28, ' '));  // nothing old shows through
}

TEST_F(SetupTest, ReminderOptionCycles) {
  const std::vector<std::pair<int, std::string>> cycle = {
      {reminder_option::kOnNewMonth, "On New Month"},
      {reminder_option::kNever, "Never"},
      {reminder_option::kAlways, "Always"},
  };
  // Each pass starts from the option the pass before has stored, so the order of the table
  // matters: Always goes to On New Month, then to Never, then back to Always.
  for (const auto& [option, text] : cycle) {
    SCOPED_TRACE(text);
    Choose(10);
    RunSetupUntilKeysRunOut();
    EXPECT_EQ(Stored().reminderOption.Value(), option);
    // The filling keeps the right frame in place whatever the length of the text: "On New Month"
    // has 12 characters and gets 22 spaces, "Never" has 5 and gets 29.
    EXPECT_EQ(ShownRow(10), "     ║   Show Reminders on Start-Up? " + text +
                                std::string(34 - text.size(), ' ') + "║░");
  }
  // A value no copy of the program writes acts as On New Month at start-up: it says so,
  // and moves on from there.
  PersonalSettings s = Stored();
  s.reminderOption.Set(7);
  Store(s);
  RunSetupUntilKeysRunOut();
  EXPECT_EQ(ScreenBytes(10, 38, 49), "On New Month");
  Choose(10);
  RunSetupUntilKeysRunOut();
  EXPECT_EQ(Stored().reminderOption.Value(), reminder_option::kNever);
}

TEST_F(SetupTest, ReminderDateTakesOnlyNumbersThenTheText) {
  Choose(12);  // entry 2, never used: zero bytes
  // The letters are dropped as they are typed, which leaves 12-25-1996, ten characters that just
  // fill the date. Enter on the date leads on to the text, hence the second entry.
  Enter("12-25-xyz1996");
  Enter("Christmas");
  Choose(11);  // entry 1: Esc on the date still goes on to the text
  keys_.Add(keys::Esc);
  // The entry opens on the stored text, so End is needed to put the "!" behind it; without it the
  // first letter would be overwritten.
  keys_.Add(keys::End);
  Enter("!");
  RunSetupUntilKeysRunOut();
  const PersonalSettings s = Stored();
  EXPECT_EQ(s.reminders[1].reminderDate.Text(), "12-25-1996");
  EXPECT_EQ(s.reminders[1].reminderText.Trimmed(), "Christmas");
  EXPECT_EQ(s.reminders[1].reminderText.Text().size(), 40u);
  EXPECT_EQ(s.reminders[0].reminderDate.Trimmed(), "08-23");
  EXPECT_EQ(s.reminders[0].reminderText.Trimmed(), "sample important date <G>!");
  EXPECT_EQ(ScreenBytes(12, 10, 40), "Remember: 12-25-1996 Christmas ");
  // A reminder not yet used stays ten zero bytes. Saving its neighbours must not turn them into
  // spaces.
  EXPECT_EQ(s.reminders[2].reminderDate.Text(), std::string(10, '\0'));  // others untouched
}

// A change that cannot be stored (a full disk) is said in the Warning Box and stays on
// the screen; the next change, once there is room, stores both.
TEST_F(SetupTest, AChangeOnAFullDiskStaysForTheNextOneToStore) {
  SmallDisk disk(dir_.File("small"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  PersonalSettings settings = Stored();
  // The record is written while there is still room, and the disk is filled after that. Setup then
  // opens the file in the current directory, which is why the test moves there.
  dir_.Write("small/PERSONAL.DAT", SettingsBytes(settings));
  disk.Fill();
  ASSERT_EQ(chdir(dir_.File("small").c_str()), 0);
  // A keyboard that acts once in the middle of the script: when `when` keys are left and the
  // program really waits, it keeps rows 12 and 13 of the screen and then makes room on the disk.
  // Polls with a timeout of 0 do not count as waiting. The line break in `warning` makes it
  // non-empty even if both rows were empty, so this cannot happen twice.
  struct RoomMadeAtTheWarning : ScriptedKeyboard {
    std::size_t when = 0;
    std::string warning;
    std::function<void()> makeRoom;
    std::optional<DosKey> NextKey(int timeoutMs) override {
      if (Remaining() == when && timeoutMs != 0 && warning.empty()) {
        warning = ScreenRowText(12) + "\n" + ScreenRowText(13);
        makeRoom();
      }
      return ScriptedKeyboard::NextKey(timeoutMs);
    }
  } keyboard;
  keyboard.makeRoom = [&] { disk.Free(); };
  for (int r = 5; r < 12; ++r) keyboard.Add(keys::Down);  // entry 2
  keyboard.Add(keys::Enter);
  keyboard.Type("12-25-1996");
  keyboard.Add(keys::Enter);
  keyboard.Type("Christmas");
  keyboard.Add(keys::Enter);
  keyboard.Add(keys::Char('x'));  // the warning's key
  for (int r = 5; r < 10; ++r) keyboard.Add(keys::Down);  // the reminder option
  keyboard.Add(keys::Enter);
  // Seven keys are left when the warning waits: the x that answers it, five Downs and the last
  // Enter. A key added to the script after the reminder text changes this number.
  keyboard.when = 7;
  SetKeySource(&keyboard);
  try {
    RunSetup();
    ADD_FAILURE() << "setup ended";
  } catch (const ScriptExhausted&) {
  }
  CloseAllFiles();
  const std::string screen = ScreenText();
  // The local keyboard must be out of use before the test can return, and the ASSERT below returns
  // at once when it fails.
  SetKeySource(&keys_);
  ASSERT_EQ(chdir(dir_.File("").c_str()), 0);
  EXPECT_NE(keyboard.warning.find("Not saved - DOS error: Disk full"), std::string::npos) << keyboard.warning;
  EXPECT_NE(screen.find("Remember: 12-25-1996 Christmas"), std::string::npos) << screen;
  const std::string bytes = dir_.Read("small/PERSONAL.DAT");
  // The stored bytes are laid over the record in memory, at most its own size. Both changes must
  // be in them: the text that failed to be saved the first time, and the option moved on from
  // Always.
  bytes.copy(reinterpret_cast<char*>(&settings), sizeof settings);
  EXPECT_EQ(settings.reminders[1].reminderText.Trimmed(), "Christmas");
  EXPECT_EQ(settings.reminderOption.Value(), reminder_option::kOnNewMonth);
  EXPECT_EQ(OpenFileCount(), 0);
}

// The first loop runs out of keys inside setup, which shows that F10 opened it. The second loop
// starts afresh and gives an Esc too, so it runs out on the main screen, with the record count
// back on row 24.
TEST_F(SetupTest, F10OnTheMainScreenOpensSetup) {
  DataPath = dir_.Dos();
  keys_.Add(keys::F(10));
  try {
    MainLoop();
  } catch (const ScriptExhausted&) {
  }
  CloseAllFiles();
  EXPECT_EQ(ScreenBytes(5, 10, 27), "Current passcode :");
  keys_.Add({keys::F(10), keys::Esc});
  try {
    MainLoop();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(ScreenBytes(24, 1, 15), "    0  RECORDS ");
}

class ColourConfigurationTest : public SetupTest {
 protected:
  static void RunColoursUntilKeysRunOut() { RunUntilKeysRunOut(ConfigureColours); }
};

// Rows 4 to 19 hold the sixteen colours, so item n is on row n + 3. Row 20 is empty, row 21 saves
// and row 22 sets the defaults. The values shown are the defaults themselves.
const std::vector<std::string> kDefaultColourScreen = {
    "                                Main Function Bar █████████ Alt. Function Bar",
    "╔════════════════════════════╗╔═══ MAIN ══════════════════╗┌─ KEYWORDS ────────┐",
    "║         ITEM           VAL ║║                           ║│                   │",
    "║ ► Main Function Bar FG  0  ║║  ► Pointer                ║│  ► Pointer        │",
    "║   Main Function Bar BG  7  ║║                           ║│                   │",
    "║   Alt. Function Bar FG  15 ║║                           ║│                   │",
    "║   Alt. Function Bar BG  5  ║║   Personal Records        ║│   Keywords        │",
    "║   Main Screen FG        15 ║║   Public Records          ║│                   │",
    "║   Main Screen BG        1  ║║                           ║│                   │",
    "║   Keywords Box FG       11 ║║                           ║│                   │",
    "║   Keywords Box BG       1  ║║                           ║│                   │",
    "║   Information Box FG    15 ║║             ╔════════════════════════╗         │",
    "║   Information Box BG    5  ║║             ║ Information Box        ║░        │",
    "║   Warning Box FG        15 ║║             ╚════════════════════════╝░        │",
    "║   Warning Box BG        4  ║║              ░░░░░░░░░░░░░░░░░░░░░░░░░░        │",
    "║   Main Screen Pointer   15 ║║                           ║│                   │",
    "║   Keywords Pointer      12 ║║             ╔════════════════════════╗         │",
    "║   Personal Records      11 ║║             ║ Warning Box            ║░        │",
    "║   Public Records        14 ║║             ╚════════════════════════╝░        │",
    "║                            ║║              ░░░░░░░░░░░░░░░░░░░░░░░░░░        │",
    "║   Save Colors and EXIT     ║║                           ║│                   │",
    "║   Default Colors           ║║                           ║│                   │",
    "╚════════════════════════════╝╚═══════════════════════════╝└───────────────────┘",
    "██████████████████████████Screen Color Configuration████████████████████████████",
    "█████████████████████████████ Rolvane (tm) 2.1(E) ██████████████████████████████",
};

TEST_F(ColourConfigurationTest, GoldenColourScreen) {
  RunColoursUntilKeysRunOut();
  ExpectScreen(kDefaultColourScreen);
  // Each sample in its colours: the bar, the main box and its records, the keyword panel.
  EXPECT_EQ(ScreenRowColours(1).substr(32 * 2, 2), "07");
  // The foreground comes first, in hex: F5 is 15 on 5, the Alt. Function Bar's default pair, and
  // B1 further down is Personal Records, 11, on the main screen's background 1.
  EXPECT_EQ(ScreenRowColours(1).substr(60 * 2, 2), "F5");
  EXPECT_EQ(ScreenRowColours(4).substr(33 * 2, 2), "F1");
  EXPECT_EQ(ScreenRowColours(7).substr(34 * 2, 2), "B1");
  EXPECT_EQ(ScreenRowColours(8).substr(34 * 2, 2), "E1");
  EXPECT_EQ(ScreenRowColours(4).substr(62 * 2, 2), "C1");
  EXPECT_EQ(ScreenRowColours(13).substr(46 * 2, 2), "F5");
  EXPECT_EQ(ScreenRowColours(18).substr(46 * 2, 2), "F4");
  EXPECT_EQ(ScreenRowColours(6).substr(3 * 2, 2), "70");
}

TEST_F(ColourConfigurationTest, ItemsStepAndWrapAtTheirLimits) {
  struct Case {
    int row, before, after;
  };
  // Backgrounds go from 0 to 7 and foregrounds from 0 to 15, so a 7 wraps to 0 on row 9 but goes
  // on to 8 on row 19.
  const Case cases[] = {
      {9, 7, 0},    // Main Screen BG
      {8, 15, 0},   // Main Screen FG
      {19, 7, 8},   // Public Records
      {5, 6, 7},    // Main Function Bar BG
      {4, 14, 15},  // Main Function Bar FG
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    // The value is set in the scheme in use, not in the file, and the screen steps from there.
    // ColourItem counts from 1, so row 9 is item 6.
    ColourItem(c.row - 3) = c.before;
    Choose(c.row, 4);
    RunColoursUntilKeysRunOut();
    EXPECT_EQ(ColourItem(c.row - 3), c.after);
    const std::string shown = PrintedNumber(c.after);
    EXPECT_EQ(ScreenBytes(c.row, 26, 25 + static_cast<int>(shown.size())), shown);
  }
}

TEST_F(ColourConfigurationTest, DefaultsThenEscKeepTheDefaultsForThisRunOnly) {
  const std::string before = dir_.Read("PERSONAL.DAT");
  ColourScheme.mainScreenBg = 3;
  ColourScheme.warningFg = 2;
  Choose(22, 4);
  keys_.Add(keys::Esc);
  RUN_SCRIPT(ConfigureColours());
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(ColourScheme.mainScreenBg, 1);
  EXPECT_EQ(ColourScheme.warningFg, 15);
  EXPECT_EQ(dir_.Read("PERSONAL.DAT"), before);

  // Row 20 only redraws; saving stores the sixteen and keeps the rest of the record.
  ColourScheme.keywordsPointer = 9;
  // The pointer is back on row 4 after the redraw, so the second Choose counts from there again
  // and lands on the save line.
  Choose(20, 4);
  Choose(21, 4);
  RUN_SCRIPT(ConfigureColours());
  const PersonalSettings s = Stored();
  // The stored colours count from 0, so index 13 is the Keywords Pointer on row 17. Index 5 is the
  // Main Screen BG, still at the default set in the first half of the test.
  EXPECT_EQ(s.colours[13].Value(), 9);
  EXPECT_EQ(s.colours[5].Value(), 1);
  EXPECT_EQ(s.reminders[0].reminderDate.Trimmed(), "08-23");
  EXPECT_EQ(OpenFileCount(), 0);
}

// The first key group is for setup, the next two are for the colour screen, whose list starts on
// row 4. Saving returns to setup, which then waits for a key and ends the run.
TEST_F(ColourConfigurationTest, SetupOpensItAndRereadsTheFileAfter) {
  Choose(7);
  Choose(9, 4);  // Main Screen BG 1 -> 2
  Choose(21, 4);
  RunSetupUntilKeysRunOut();
  EXPECT_EQ(ColourScheme.mainScreenBg, 2);
  EXPECT_EQ(Stored().colours[5].Value(), 2);
  EXPECT_EQ(ScreenBytes(7, 10, 30), "Change Screen Colors?");
}

}  // namespace
