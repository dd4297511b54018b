/*
 * These tests follow the data path from start-up to a change by the user. Paths are completed with
 * a backslash and probed. An unusable one leads to an explanation and the current directory at
 * start-up, or to a new try in the dialogue. Directories are real ones below the test directory,
 * reached through DOS drive letters, and the screen is checked line by line. The editor command
 * taken from the program's arguments is tested here too.
 */
#include "session/data_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "program/startup.h"
#include "records/globals.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/settings_fixtures.h"

namespace {

using DataPathTest = MainScreenTest;

TEST_F(DataPathTest, EditorCommandFromTheCommandLine) {
  struct Case {
    std::vector<const char*> args;
    std::string command, asTyped;
  };
  // Arguments are joined with spaces and trimmed. The working copy is in capitals, and é becomes
  // the single byte 0x82 in it; the typed copy keeps its case and its UTF-8 bytes. When nothing
  // was typed the command is EDIT and the typed copy stays empty, so the two situations can be
  // told apart.
  const Case cases[] = {
      {{}, "EDIT", ""},
      {{"  q:\\ed\\me.exe"}, "Q:\\ED\\ME.EXE", "q:\\ed\\me.exe"},
      {{"vim", "-n"}, "VIM -N", "vim -n"},
      {{"   "}, "EDIT", ""},
      {{"nano", "caf\xc3\xa9.txt"}, "NANO CAF\x82.TXT", "nano caf\xc3\xa9.txt"},  // é stays small
  };
  for (const Case& c : cases) {
    // The program name comes first, as in a real argument list, and must not become part of the
    // command.
    std::vector<char*> argv{const_cast<char*>("rolvane")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    SetEditorCommand(CommandTail(static_cast<int>(argv.size()), argv.data()));
    EXPECT_EQ(EditorCommand, c.command);
    EXPECT_EQ(EditorCommandAsTyped, c.asTyped);
  }
}

TEST_F(DataPathTest, StoredPathsAreCompleted) {
  // A backslash is added only when it is missing, so completing a path twice does no harm.
  EXPECT_EQ(CompleteDataPath("D:\\DATA"), "D:\\DATA\\");
  EXPECT_EQ(CompleteDataPath("D:\\DATA\\"), "D:\\DATA\\");
  EXPECT_EQ(CompleteDataPath(""), kHere);
  std::filesystem::create_directory(dir_.File("Work"));
  ASSERT_EQ(chdir(dir_.File("Work").c_str()), 0);
  // The name of the current directory keeps its own case; it is not turned into capitals.
  EXPECT_EQ(CompleteDataPath(""), "D:\\Work\\");
  // The root already ends in a backslash and must not get a second one.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(CompleteDataPath(""), "C:\\");
  EXPECT_EQ(CurrentDirectoryPath(), "C:\\");
}

TEST_F(DataPathTest, StartUpRunsOnTheCurrentDirectory) {
  StoreSettings(dir_, SettledSettings(clock_.date));
  // A leftover path and old text show that StartUp replaces the one and clears the other.
  DataPath = "D:\\LEFT\\OVER\\";
  PrintAt(5, 5, "old screen");
  StartUp();
  EXPECT_EQ(DataPath, kHere);
  for (const std::string& row : Lines(ScreenText())) EXPECT_EQ(row, std::string(80, ' '));
}

TEST_F(DataPathTest, StartUpFromTheRootHasOneBackslash) {
  // The test directory as the root of C:, the only drive.
  ::unsetenv("ROLVANE_DRIVE_D");
  ::setenv("ROLVANE_DRIVE_C", dir_.path().c_str(), 1);
  // With C: mapped to the test directory, the current directory is the root of a drive.
  StoreSettings(dir_, SettledSettings(clock_.date));
  StartUp();
  ::unsetenv("ROLVANE_DRIVE_C");
  EXPECT_EQ(DataPath, "C:\\");
  // The probe creates this file in the data directory, so it has to be gone afterwards.
  EXPECT_FALSE(dir_.Exists("deleteme.$$$"));
}

TEST_F(DataPathTest, GoodPathIsProbedSilently) {
  std::filesystem::create_directory(dir_.File("sub"));
  // The directory was created as "sub", so the lookup must ignore case.
  DataPath = "D:\\SUB\\";
  // No key is queued, because a good path must not stop to ask for one.
  CheckDataPath();
  EXPECT_EQ(DataPath, "D:\\SUB\\");
  EXPECT_EQ(Screen().beeps, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("sub/deleteme.$$$")));
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(DataPathTest, UnusablePathExplainsAndFallsBackToTheCurrentDirectory) {
  // A missing drive and a missing directory give different DOS errors but the same layout on the
  // screen.
  const std::pair<std::string, int> cases[] = {{"Q:\\DATA\\", dos::kDeviceUnavailable},
                                               {"D:\\NOWHERE\\", dos::kPathNotFound}};
  for (const auto& [bad, error] : cases) {
    SCOPED_TRACE(bad);
    Screen() = ScreenModel{};
    DataPath = bad;
    keys_.Add(keys::Char('x'));
    RUN_SCRIPT(CheckDataPath());
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(DataPath, kHere);
    EXPECT_EQ(Screen().beeps, 1);
    const std::vector<std::string> rows = Lines(ScreenText());
    // rfind with position 0 tests whether the row starts with the text, whatever follows it.
    EXPECT_EQ(rows[0].rfind("DOS error: " + DosErrorMessage(error), 0), 0u) << ScreenText();
    EXPECT_EQ(rows[1], std::string(80, ' '));
    EXPECT_EQ(rows[2].rfind(bad + " is not a good path name. Press any key to continue.", 0), 0u);
    EXPECT_EQ(rows[4].rfind("Once in the program, press F10 to enter the SETUP utility", 0), 0u);
    EXPECT_EQ(rows[5].rfind("and specify a valid data path. ", 0), 0u);
    EXPECT_EQ(rows[7].rfind("Defaulting to the current directory...", 0), 0u);
  }
  // The 30 characters PERSONAL.DAT keeps of a longer path, and the backslash added at
  // start-up: too long for one line with the message, so the path has a line of its own.
  const std::string cut = "D:\\A-RATHER-LONG-DIRECTORY\\NAM\\";
  // The path has 31 characters and the message 51. With the space between them that makes 83, more
  // than the 80 columns, so the lines after the path stand one row lower than in the cases above.
  DataPath = cut;
  Screen() = ScreenModel{};
  keys_.Add(keys::Char('x'));
  RUN_SCRIPT(CheckDataPath());
  const std::vector<std::string> rows = Lines(ScreenText());
  EXPECT_EQ(rows[2], cut + std::string(80 - cut.size(), ' '));
  EXPECT_EQ(rows[3].rfind("is not a good path name. Press any key to continue.", 0), 0u) << ScreenText();
  EXPECT_EQ(rows[5].rfind("Once in the program, press F10 to enter the SETUP utility", 0), 0u);
  EXPECT_EQ(DataPath, kHere);
}

class ChangeDataPathTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    // This gives the tests one valid target, D:\SUB\, beside the test directory itself.
    std::filesystem::create_directory(dir_.File("sub"));
  }
  std::vector<std::string> Rows() { return Lines(ScreenText()); }
};

TEST_F(ChangeDataPathTest, AnswersOtherThanYKeepThePath) {
  for (DosKey answer : {keys::Char('n'), keys::Enter, keys::Esc, keys::F(9)}) {
    SCOPED_TRACE(KeyName(answer));
    // The path is set again for each answer, so that one answer cannot affect the next.
    DataPath = dir_.Dos();
    keys_.Add(answer);
    RUN_SCRIPT(ChangeDataPath());
    EXPECT_EQ(DataPath, dir_.Dos());
    EXPECT_EQ(Rows()[0].rfind("using data files -> " + dir_.Dos() + "*.DAT", 0), 0u);
    EXPECT_EQ(Rows()[1].rfind("change this? (y/N)", 0), 0u);
  }
}

TEST_F(ChangeDataPathTest, NoAnswerStillProbesTheCurrentPath) {
  // The path has no backslash at the end, yet the message below shows one: it was completed before
  // the probe.
  DataPath = "D:\\NOWHERE";
  // The n answers the question, and Enter acknowledges the message about the bad path.
  keys_.Add({keys::Char('n'), keys::Enter});
  RUN_SCRIPT(ChangeDataPath());
  EXPECT_EQ(DataPath, kHere);
  EXPECT_NE(ScreenText().find("D:\\NOWHERE\\ is not a good path name. Press any key"), std::string::npos)
      << ScreenText();
}

TEST_F(ChangeDataPathTest, GoodPathIsTakenAndShown) {
  keys_.Add(keys::Char('Y'));
  keys_.Type("d:\\sub\r");
  // After a path is accepted the question is asked again with the new path, so a final n is needed
  // to leave.
  keys_.Add(keys::Char('n'));
  RUN_SCRIPT(ChangeDataPath());
  EXPECT_EQ(DataPath, "D:\\SUB\\");
  EXPECT_EQ(Rows()[0].rfind("using data files -> D:\\SUB\\*.DAT", 0), 0u) << ScreenText();
  EXPECT_EQ(keys_.Remaining(), 0u);
}

TEST_F(ChangeDataPathTest, EmptyInputIsTheCurrentDirectory) {
  // Starting from another directory shows that empty input means the current directory and does
  // not keep the old path.
  DataPath = "D:\\SUB\\";
  keys_.Add(keys::Char('y'));
  keys_.Type("\r");
  keys_.Add(keys::Char('n'));
  RUN_SCRIPT(ChangeDataPath());
  EXPECT_EQ(DataPath, kHere);
}

TEST_F(ChangeDataPathTest, BadPathIsRefusedUntilAGoodOneIsTyped) {
  keys_.Add(keys::Char('y'));
  keys_.Type("q:\\x\r");
  // After a refusal only the path is asked for again, not the y/N question.
  keys_.Type("d:\\nowhere\r");
  keys_.Type("d:\\sub\r");
  keys_.Add(keys::Char('n'));
  RUN_SCRIPT(ChangeDataPath());
  EXPECT_EQ(DataPath, "D:\\SUB\\");

  // Again, stopping before the good path to see the refusals below each other.
  DataPath = dir_.Dos();
  keys_.Add(keys::Char('y'));
  keys_.Type("q:\\x\r");
  keys_.Type("d:\\nowhere\r");
  // The call stands outside RUN_SCRIPT so that the exception for the missing key can be checked
  // here.
  EXPECT_THROW(ChangeDataPath(), ScriptExhausted);  // waiting for the third try
  // Each try takes five rows: prompt, blank, error, refusal, blank. The prompts are therefore on
  // rows 2, 7 and 12, counted from 0.
  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[2].rfind("type in new path -> q:\\x", 0), 0u) << ScreenText();
  EXPECT_EQ(rows[3], std::string(80, ' '));
  EXPECT_EQ(rows[4].rfind("DOS error: ", 0), 0u);
  EXPECT_EQ(rows[5].rfind("Q:\\X\\ is not a good path name. Try again.", 0), 0u);
  EXPECT_EQ(rows[6], std::string(80, ' '));
  EXPECT_EQ(rows[7].rfind("type in new path -> d:\\nowhere", 0), 0u);
  EXPECT_EQ(rows[10].rfind("D:\\NOWHERE\\ is not a good path name. Try again.", 0), 0u);
  EXPECT_EQ(rows[12].rfind("type in new path -> ", 0), 0u);
  // Refused paths leave DataPath as it was.
  EXPECT_EQ(DataPath, dir_.Dos());
}

TEST_F(ChangeDataPathTest, RefusalsPastTheLastRowMoveTheScreenUp) {
  keys_.Add(keys::Char('y'));
  for (int i = 1; i <= 6; ++i) keys_.Type("q:\\bad" + std::to_string(i) + "\r");
  EXPECT_THROW(ChangeDataPath(), ScriptExhausted);  // waiting for the seventh try
  // 33 lines were written: the first eight have gone off the top.
  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[0], std::string(80, ' ')) << ScreenText();
  EXPECT_EQ(rows[1].rfind("DOS error: ", 0), 0u) << ScreenText();
  EXPECT_EQ(rows[2].rfind("Q:\\BAD2\\ is not a good path name. Try again.", 0), 0u);
  EXPECT_EQ(rows[19].rfind("type in new path -> q:\\bad6", 0), 0u);
  EXPECT_EQ(rows[21].rfind("DOS error: " + DosErrorMessage(dos::kDeviceUnavailable), 0), 0u);
  EXPECT_EQ(rows[22].rfind("Q:\\BAD6\\ is not a good path name. Try again.", 0), 0u);
  EXPECT_EQ(rows[23], std::string(80, ' '));
  EXPECT_EQ(rows[24], "type in new path -> " + std::string(60, ' '));
  EXPECT_EQ(Screen().row, 25);
  // The prompt is 20 characters long, so input starts in column 21.
  EXPECT_EQ(Screen().col, 21);
}

TEST_F(ChangeDataPathTest, F9OnTheMainScreenSwitchesTheFiles) {
  Store(NumberedContacts(45));
  dir_.Write("sub/CONTACT.DAT", ContactBytes({Individual("Elsewhere", "Eve")}));
  // PgDn comes first so that the list is off its first page when the files change; the single
  // record of the new file must still be shown.
  keys_.Add({keys::PgDn, keys::F(9), keys::Char('y')});
  keys_.Type("d:\\sub\r");
  keys_.Add(keys::Char('n'));
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ScreenBytes(3, 5, 13), "Elsewhere");
  // The status line must show both the count and the path of the new directory.
  const std::string status = "    1  RECORDS \x04 <F9> DIRECTORY ->  D:\\SUB\\";
  EXPECT_EQ(ScreenBytes(24, 1, static_cast<int>(status.size())), status);
}

}  // namespace
