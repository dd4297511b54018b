/*
 * Drives ViewTextFile with scripted keys and checks the screen, the files written and the files
 * left open. A test writes view.txt, queues keys and runs the viewer; once the keys are used up,
 * the wait for another throws ScriptExhausted, so the screen can be read as it was in the middle
 * of a session. Such a run skips the normal exit, and CloseAllFiles then closes what it left open.
 * Printer commands and editors are shell scripts in bin/.
 */
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "records/globals.h"
#include "settings/startup_checks.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/viewer_test_support.h"

namespace {

// A title and `lines` numbered lines, "line 01" and on.
std::string NumberedText(int lines) {
  std::string text = "The Title\r\n";
  for (int n = 1; n <= lines; ++n) text += "line " + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\r\n";
  return text;
}

// The numbers of the lines shown on rows 2 to 23, 0 for a blank row.
std::vector<int> ShownLines() {
  std::vector<int> shown;
  for (int row = 2; row <= 23; ++row) {
    const std::string text = ScreenBytes(row, 1, 7);
    shown.push_back(text.rfind("line ", 0) == 0 ? std::stoi(text.substr(5)) : 0);
  }
  return shown;
}

// The expected rows: first to last, then blanks as 0. They have to come to 22 entries, as in
// Window(11, 30, 2) with 20 + 2; Window(1, 0, 22) has no lines at all.
std::vector<int> Window(int first, int last, int blanks = 0) {
  std::vector<int> lines;
  for (int n = first; n <= last; ++n) lines.push_back(n);
  lines.insert(lines.end(), blanks, 0);
  return lines;
}

using TextViewerTest = ViewerTest;

TEST_F(TextViewerTest, WindowKeys) {
  struct Case {
    int lines;
    std::vector<DosKey> keys;
    std::vector<int> shown;
  };
  const DosKey down = keys::Down;
  const Case table[] = {
      {30, {}, Window(1, 22)},
      {30, {keys::PgDn}, Window(9, 30)},
      {30, {keys::End}, Window(9, 30)},
      {30, {keys::End, keys::Up}, Window(8, 29)},
      {30, {keys::PgDn, keys::PgUp}, Window(1, 22)},
      {30, {down, down, down}, Window(4, 25)},
      {30, {down, down, keys::Up}, Window(2, 23)},
      {30, {keys::Up}, Window(1, 22)},
      {30, {down, down, down, down, down, down, down, down, down, down}, Window(11, 30, 2)},
      {30, {down, down, down, down, down, down, down, down, down, down, keys::Home}, Window(1, 22)},
      {60, {keys::PgDn, keys::PgDn}, Window(39, 60)},
      {60, {keys::PgDn, down, keys::PgDn}, Window(39, 60)},
      {5, {}, Window(1, 5, 17)},
      {5, {keys::End}, Window(1, 5, 17)},
      {5, {keys::PgDn}, Window(1, 5, 17)},
      {5, {down, down, down}, Window(4, 5, 20)},
      {5, {down, down, down, keys::End}, Window(1, 5, 17)},
      {5, {down, down, down, down, down, down, keys::PgDn}, Window(1, 5, 17)},
      {0, {}, Window(1, 0, 22)},
      {0, {keys::End, keys::PgDn, down}, Window(1, 0, 22)},
  };
  for (const Case& c : table) {
    dir_.Write("view.txt", NumberedText(c.lines));
    // A cleared screen keeps rows of the case before from passing for this one.
    Screen() = ScreenModel{};
    for (DosKey k : c.keys) keys_.Add(k);
    keys_.Add(keys::Char('x'));  // ignored
    ASSERT_TRUE(ViewUntilKeysRunOut("VIEW.TXT"));
    std::string keysText;
    for (DosKey k : c.keys) keysText += KeyName(k) + " ";
    EXPECT_EQ(ShownLines(), c.shown) << c.lines << " lines, keys " << keysText << "\n" << ScreenText();
    EXPECT_EQ(Row(1), "The Title");
    CloseAllFiles();
  }
}

TEST_F(TextViewerTest, TitleAndBarsInTheBarColours) {
  // The line of 100 is cut at 80 columns, on the screen and in the scratch file alike.
  dir_.Write("view.txt", "Title\n" + std::string(100, 'w') + "\n");
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  EXPECT_EQ(Row(1), "Title");
  EXPECT_EQ(Row(2), std::string(80, 'w'));
  EXPECT_EQ(Row(24), "                          Vantrell FILE BROWSER");
  EXPECT_EQ(Row(25), "           PGUP - PGDN - ARROWS - HOME - END - ESC - P PRINT - E EDIT");
  const std::string bar = "07", text = "F1";  // black on grey bars, white on blue text
  for (int row : {1, 24, 25}) EXPECT_EQ(ScreenRowColours(row), [&] {
    std::string all;
    for (int i = 0; i < 80; ++i) all += bar;
    return all;
  }()) << row;
  EXPECT_EQ(ScreenRowColours(3).substr(0, 2), text);
  // The scratch file holds the lines after the title, 80 characters each.
  CloseAllFiles();
  EXPECT_EQ(dir_.Read("temptext.$$$"), std::string(80, 'w'));
}

TEST_F(TextViewerTest, EscOrLeftLeavesWithTheScratchFileGone) {
  dir_.Write("view.txt", NumberedText(3));
  for (DosKey leave : {keys::Esc, keys::Left}) {
    keys_.Add(leave);
    ViewTextFile("view.txt", 22);
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_FALSE(dir_.Exists("temptext.$$$"));
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_EQ(Row(1), "");
  }
}

TEST_F(TextViewerTest, ScratchFileGoesToTheScratchPath) {
  std::filesystem::create_directory(dir_.File("scratch"));
  ScratchPath = dir_.Dos() + "SCRATCH\\";
  dir_.Write("view.txt", NumberedText(3));
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  CloseAllFiles();
  EXPECT_TRUE(dir_.Exists("scratch/temptext.$$$"));
}

// P, then the FILE row of the print box and a typed name.
void PrintToFile(ScriptedKeyboard& keys, const std::string& name) {
  // One Down from the row the box opens on is LPT2, so three go past LPT3 and reach FILE.
  keys.Add({keys::Char('p'), keys::Down, keys::Down, keys::Down, keys::Enter});
  keys.Type(name);
  keys.Add(keys::Enter);
}

TEST_F(TextViewerTest, PrintsTheWholeFileToAFileTwiceOver) {
  const std::string text = "Title\r\n" + std::string(120, 'l') + "\r\nlast\n";
  dir_.Write("view.txt", text);
  PrintToFile(keys_, "out.txt");
  keys_.Add(keys::Char('P'));  // then Esc in the print box: nothing printed
  keys_.Add(keys::Esc);
  PrintToFile(keys_, "OUT.TXT");
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  // Printing takes lines whole, all 120 characters, ends them with CR LF whatever the source had,
  // and closes with a form feed and CR LF. The second print is appended, as OUT.TXT and out.txt
  // are one file.
  const std::string once = "Title\r\n" + std::string(120, 'l') + "\r\nlast\r\n\f\r\n";
  EXPECT_EQ(dir_.Read("out.txt"), once + once);
  EXPECT_EQ(Row(3), "last");  // the text is back, not reloaded
  EXPECT_EQ(Row(19), "");
}

TEST_F(TextViewerTest, PrintsToPortsMappedToAFileAndToACommand) {
  dir_.Write("view.txt", "Title\nbody\n");
  // A plain value names the file printed to; one that starts with | names a command that gets the
  // print on its input.
  SetEnv("ROLVANE_LPT2", dir_.File("lpt2.out"));
  Program("printjob", "cat > printed.out");
  SetEnv("ROLVANE_LPT3", "|printjob");
  keys_.Add({keys::Char('p'), keys::Down, keys::Enter});
  // Up from the first row wraps to FILE, and a second Up reaches LPT3.
  keys_.Add({keys::Char('p'), keys::Up, keys::Up, keys::Enter});
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  EXPECT_EQ(dir_.Read("lpt2.out"), "Title\r\nbody\r\n\f\r\n");
  EXPECT_EQ(dir_.Read("printed.out"), "Title\r\nbody\r\n\f\r\n");
}

// The print is appended to the very file being read. A single copy after the old text shows that
// reading stops at the old end and does not run on into its own output.
TEST_F(TextViewerTest, PrintingOntoTheViewedFileStopsAtItsEnd) {
  dir_.Write("view.txt", "Title\nbody\n");
  PrintToFile(keys_, "view.txt");
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  EXPECT_EQ(dir_.Read("view.txt"), "Title\nbody\nTitle\r\nbody\r\n\f\r\n");
}

TEST_F(TextViewerTest, AFileNameThatCannotBeWrittenIsNamedAndTheTextStays) {
  dir_.Write("view.txt", "Title\nbody\n");
  RowTwelveAtSleeps clock;
  SetClock(&clock);
  PrintToFile(keys_, "nodir\\out.txt");
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));  // still in the viewer after it
  SetClock(&clock_);
  // One entry, since the clock drops a row equal to the one before it; the beep count shows that
  // the message came once.
  EXPECT_EQ(clock.rows, std::vector<std::string>{"Path not found: nodir\\out.txt"});
  EXPECT_EQ(Screen().beeps, 1);
  EXPECT_EQ(Row(2), "body");
  EXPECT_EQ(Row(12), "");  // the text shown again over the message

  PrintToFile(keys_, "nodir\\out.txt");
  PrintToFile(keys_, "out.txt");  // another try
  keys_.Add(keys::Esc);
  ViewTextFile("view.txt", 22);
  EXPECT_EQ(dir_.Read("out.txt"), "Title\r\nbody\r\n\f\r\n");
  EXPECT_FALSE(dir_.Exists("temptext.$$$"));
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(TextViewerTest, FailuresAreReportedAndTheViewerReturns) {
  struct Case {
    std::string file;
    std::vector<DosKey> keys;
    std::string message;
  };
  dir_.Write("view.txt", NumberedText(2));
  dir_.Write("empty.txt", "");
  Program("fails", "exit 1");
  SetEnv("ROLVANE_LPT3", "|fails");
  // The first three fail before any text is shown, the empty file because it has no title line to
  // read. LPT2 is unmapped, as SetUp unsets its variable, and LPT3 goes to a command that exits
  // with 1. Unlike a bad file name in the print box, a failing port ends the viewer, and the
  // message names the viewed file.
  const Case table[] = {
      {"rolvane.man", {}, "File not found: rolvane.man"},
      {"NODIR\\rolvane.man", {}, "Path not found: NODIR\\rolvane.man"},
      {"empty.txt", {}, "Input past end of file: empty.txt"},
      {"view.txt", {keys::Char('p'), keys::Down, keys::Enter}, "Device fault: view.txt"},
      {"view.txt", {keys::Char('p'), keys::Up, keys::Up, keys::Enter}, "Device fault: view.txt"},
  };
  for (const Case& c : table) {
    RowTwelveAtSleeps clock;
    SetClock(&clock);
    Screen() = ScreenModel{};
    for (DosKey k : c.keys) keys_.Add(k);
    ViewTextFile(c.file, 22);
    EXPECT_EQ(keys_.Remaining(), 0u) << c.file;
    ASSERT_EQ(clock.rows.size(), 1u) << c.file;
    EXPECT_EQ(clock.rows[0], c.message);
    EXPECT_NEAR(clock.steady, 2.0, 0.05) << c.file;
    EXPECT_EQ(Screen().beeps, 1) << c.file;
    EXPECT_EQ(OpenFileCount(), 0) << c.file;
    SetClock(&clock_);
  }
}

TEST_F(TextViewerTest, EditorRunsOnTheFileAndTheChangeIsShown) {
  dir_.Write("view.txt", NumberedText(2));
  // The script lists its arguments one to a line, then appends to the second one, the file, as an
  // editor saving a change would.
  Program("fakeed", "printf '%s\\n' \"$@\" > args.txt; printf 'line 99\\n' >> \"$2\"");
  EditorCommandAsTyped = "fakeed  -x";
  EditorCommand = "FAKEED  -X";
  RowTwelveAtSleeps clock;
  SetClock(&clock);
  keys_.Add(keys::Char('e'));
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  // The command as typed is run; the upper-cased one is only shown. Its double blank makes no
  // empty argument, and the file comes last.
  EXPECT_EQ(dir_.Read("args.txt"), "-x\n" + dir_.File("view.txt") + "\n");
  EXPECT_EQ(ShownLines(), (std::vector<int>{1, 2, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(clock.rows, (std::vector<std::string>{"starting external editor FAKEED  -X ...", ""}));
  SetClock(&clock_);
}

TEST_F(TextViewerTest, EditWithoutAnEditorOnTheCommandLineRunsTheUsersEditor) {
  // Debian's run-mailcap installed as edit, and the user's EDITOR: the EDITOR edits.
  dir_.Write("view.txt", NumberedText(1));
  Program("run-mailcap", "echo 'Warning: no edit mailcap rules found' >&2; exit 3  # mailcap");
  std::filesystem::create_symlink("run-mailcap", dir_.File("bin/edit"));
  Program("myeditor", "printf '%s\\n' \"$@\" > args.txt; printf 'line 07\\n' >> \"$1\"");
  SetEnv("EDITOR", "myeditor");
  RowTwelveAtSleeps clock;
  SetClock(&clock);
  keys_.Add(keys::Char('E'));
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  SetClock(&clock_);
  EXPECT_EQ(dir_.Read("args.txt"), dir_.File("view.txt") + "\n");
  EXPECT_EQ(ShownLines()[1], 7);
  // The message says EDIT, not the name of the program that ran.
  EXPECT_EQ(clock.rows[0], "starting external editor EDIT ...");
}

TEST_F(TextViewerTest, AnEditorThatFailsIsSaidToInAWarningBox) {
  struct Case {
    const char* editor;  // EDITOR, a program in bin/ or none
    std::string body;
    std::string message;
  };
  // The box shows the last line of the error output with its blanks trimmed or, with no output,
  // the program's name and exit status.
  const Case table[] = {
      {"grumpy", "echo 'grumpy: first line' >&2; echo '  cannot open the terminal  ' >&2; exit 2",
       "cannot open the terminal"},
      {"silent", "exit 4", "silent ended with status 4"},
      {nullptr, "", "Bad command or file name"},  // no editor of any kind on PATH
  };
  dir_.Write("view.txt", NumberedText(2));
  for (const Case& c : table) {
    if (c.editor) {
      Program(c.editor, c.body);
      SetEnv("EDITOR", c.editor);
    } else {
      Unset("EDITOR");
      std::filesystem::remove_all(dir_.File("bin"));
      std::filesystem::create_directory(dir_.File("bin"));
    }
    keys_.Add(keys::Char('e'));
    Screen() = ScreenModel{};
    ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));  // waiting in the box for any key
    const auto boxLine = [](int row) {
      // A row of blanks gives npos, and npos + 1 is 0, so erase empties the text. The length 2 is
      // needed below: without it the set would end at the zero byte and hold only the blank.
      std::string text = ScreenBytes(row, 10, 61);
      return text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);  // the box is filled with 0
    };
    EXPECT_EQ(boxLine(11), "The external editor EDIT failed:") << c.message;
    EXPECT_EQ(boxLine(12), c.message);
    EXPECT_EQ(boxLine(13), "");
    EXPECT_EQ(boxLine(14), "any key");
    EXPECT_EQ(Screen().At(12, 10).fg, ColourScheme.warningFg);
    EXPECT_EQ(Screen().At(12, 10).bg, ColourScheme.warningBg);
  }
  // After the key the file is shown again.
  keys_.Add({keys::Char('e'), keys::Char('x')});
  // bin/ is still empty, so e fails again; x is taken by the box, and the next wait is the
  // viewer's own.
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  EXPECT_EQ(Row(2), "line 01");
}

TEST_F(TextViewerTest, HideAsksForThePasscodeThenReloads) {
  PersonalSettings settings = SettledSettings(clock_.date);
  settings.passcode.Set(1234);
  StoreSettings(dir_, settings);
  dir_.Write("view.txt", NumberedText(2));
  keys_.Add({keys::Down, keys::Char('h'), keys::Char('q')});
  keys_.Type("1234");
  keys_.Add(keys::Enter);
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  EXPECT_EQ(ShownLines(), Window(1, 2, 20));
  EXPECT_EQ(DataPath, "D:\\");  // the stored path is empty: the current directory

  // Three wrong passcodes end the program from here too.
  keys_.Add({keys::Char('H'), keys::Char('q')});
  for (int i = 0; i < 3; ++i) {
    keys_.Type("1");
    keys_.Add(keys::Enter);
  }
  EXPECT_THROW(ViewTextFile("view.txt", 22), ProgramEnd);
}

TEST_F(TextViewerTest, HideWithoutAPasscodeShowsAnyKeyThenTheText) {
  StoreSettings(dir_, SettledSettings(clock_.date));
  dir_.Write("view.txt", NumberedText(2));
  keys_.Add(keys::Char('h'));
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  // The script ends at the prompt, so this is the hidden state: grey on black, with no scratch
  // file and no open file.
  EXPECT_EQ(Row(12), "                                  any key...");
  EXPECT_EQ(ScreenRowColours(12).substr(0, 2), "70");
  EXPECT_FALSE(dir_.Exists("temptext.$$$"));
  EXPECT_EQ(OpenFileCount(), 0);

  keys_.Add({keys::Char('h'), keys::Char('z')});
  // With no passcode stored, z alone brings the text back.
  ASSERT_TRUE(ViewUntilKeysRunOut("view.txt"));
  EXPECT_EQ(ShownLines(), Window(1, 2, 20));
}

}  // namespace
