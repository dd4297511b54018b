#include "platform/machine/shell.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/files/host_files.h"
#include "platform/files/random_file.h"
#include "platform/machine/programs.h"
#include "platform/terminal/console.h"
#include "tests/platform/program_fixture.h"

namespace {

class ShellTest : public ProgramsTest {
 protected:
  void SetUp() override {
    // The base fixture goes first; the screen is then replaced so that nothing printed by an
    // earlier test is read here.
    ProgramsTest::SetUp();
    Screen() = ScreenModel{};
  }
  // What a command said on row 20 from column 15, where the cursor was put.
  std::string Said(const std::string& command, bool* result = nullptr) {
    // Cleared on each call, so row 20 can hold only what this command printed.
    Screen() = ScreenModel{};
    Locate(20, 15);
    bool ok = RunShellCommand(command);
    if (result) *result = ok;
    // Columns count from 1 and string offsets from 0, so offset 14 is column 15.
    std::string row = ScreenRowText(20).substr(14);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so a silent command
    // yields an empty string.
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

TEST_F(ShellTest, CopyReportsAsDosDoes) {
  Write("contact.dat", "contacts");
  Write("old.bak", "a much longer old backup");
  MakeDir("floppy");
  SetEnv("ROLVANE_DRIVE_A", Host("floppy"));
  SetEnv("ROLVANE_DRIVE_B", Host("no floppy in it"));
  struct Case {
    std::string command;
    std::string message;
    std::string target;  // the file that must now hold "contacts"
  };
  const Case table[] = {
      {"copy CONTACT.DAT a:\\CONTACT.BAK", "        1 file(s) copied", "floppy/CONTACT.BAK"},
      {"COPY contact.dat old.bak", "        1 file(s) copied", "old.bak"},
      {"copy contact.dat a:", "        1 file(s) copied", "floppy/contact.dat"},
      {"copy contact.dat floppy", "        1 file(s) copied", "floppy/contact.dat"},
      {"copy contact.dat /y floppy\\", "        1 file(s) copied", "floppy/contact.dat"},
      {"copy nothing.dat a:\\X.BAK", "File not found - nothing.dat", ""},
      {"copy contact.dat q:\\CONTACT.BAK", "Invalid drive letter", ""},
      {"copy q:\\CONTACT.DAT a:\\", "Invalid drive letter", ""},
      {"copy contact.dat a:\\nodir\\CONTACT.BAK", "Path not found", ""},
      {"copy contact.dat b:\\CONTACT.BAK", "Not ready writing drive B", ""},
      {"copy b:\\CONTACT.BAK x", "Not ready reading drive B", ""},
      {"copy contact.dat CONTACT.DAT", "File cannot be copied onto itself", ""},
      {"copy", "Required parameter missing", ""},
      {"copy a b c", "Too many parameters - c", ""},
  };
  for (const Case& c : table) {
    bool copied = false;
    EXPECT_EQ(Said(c.command, &copied), c.message) << c.command;
    EXPECT_EQ(copied, !c.target.empty()) << c.command;
    if (!c.target.empty()) {
      EXPECT_EQ(Read(c.target), "contacts") << c.command;
    }
  }
  EXPECT_EQ(Read("contact.dat"), "contacts");
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(ShellTest, MessagesGoWhereTheCursorIsInTheColoursThere) {
  Write("a.dat", "x");
  SetColour(15, 1);
  PrintAt(20, 1, std::string(80, ' '));
  // The current colour differs from the one row 20 was painted in, so the message shows which of
  // the two it takes.
  SetColour(4, 0);
  Locate(20, 15);
  RunShellCommand("copy a.dat b.dat");
  EXPECT_EQ(ScreenRowText(20).substr(14, 24), "        1 file(s) copied");
  // Each cell gives two hex digits, foreground then background: colours 15 and 1 read as F1, and
  // column 15 starts at digit 28.
  EXPECT_EQ(ScreenRowColours(20).substr(2 * 14, 4), "F1F1");
  EXPECT_EQ(Screen().row, 21);
  EXPECT_EQ(Screen().col, 1);
}

TEST_F(ShellTest, CopyReplacesTheTargetKeepingItsPermissions) {
  Write("a.dat", std::string(100000, 'n'));
  Write("b.dat", "old");
  std::filesystem::permissions(Host("b.dat"), std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_write |
                                                  std::filesystem::perms::group_read);
  EXPECT_TRUE(CopyOneFile("A.DAT", "B.DAT").copied);
  EXPECT_EQ(Read("b.dat"), std::string(100000, 'n'));
  EXPECT_EQ(std::filesystem::status(Host("b.dat")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // The listing proves that the copy left no temporary file and no second B.DAT beside b.dat.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "bin"}));
}

// A copy that runs out of room is not done: no new file is left under the target's
// name (an empty CONTACT.BAK would pass for a backup), and a file that was there keeps
// what it held.
TEST_F(ShellTest, ACopyOutOfRoomLeavesNoNewFile) {
  Write("big.dat", std::string(200000, 'b'));
  Write("old.bak", "old");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;  // writes beyond it fail as on a full disk
  const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  // A link to a file not there yet: the failed copy takes away the file it made where
  // the link points, and leaves the link.
  ASSERT_EQ(symlink("made.bak", Host("link.bak").c_str()), 0);
  const CopyResult fresh = CopyOneFile("big.dat", "new.bak"), over = CopyOneFile("big.dat", "old.bak"),
                   linked = CopyOneFile("big.dat", "link.bak");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, signalBefore);

  EXPECT_FALSE(fresh.copied);
  EXPECT_EQ(fresh.message, "Insufficient disk space");
  EXPECT_FALSE(over.copied);
  EXPECT_FALSE(linked.copied);
  EXPECT_EQ(Read("old.bak"), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.dat", "bin", "link.bak", "old.bak"}));
  EXPECT_TRUE(std::filesystem::is_symlink(Host("link.bak")));
  EXPECT_EQ(OpenFileCount(), 0);
}

// A copy to a name that holds nothing is made there only by the rename that puts it in
// place whole: killed before that, alone or as the first of a pair written together (a
// backup to an empty drive), it leaves no file, not an empty one.
TEST_F(ShellTest, ACopyKilledBeforeItIsInPlaceLeavesNoFileWhereThereWasNone) {
  Write("contact.dat", std::string(5000, 'c'));
  Write("keyword.dat", std::string(28, 'k'));
  const struct {
    const char* what;
    void (*copy)();
  } ways[] = {
      {"one copy", [] { CopyOneFile("keyword.dat", "keyword.new"); }},
      {"a pair written together",
       [] {
         WritingTogether together;
         CopyOneFile("contact.dat", "contact.new");
         CopyOneFile("keyword.dat", "keyword.new");
         together.Commit();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    for (const int killedAt : {1, 2}) {
      for (const char* name : {"contact.new", "keyword.new"}) std::filesystem::remove(Host(name));
      const pid_t child = fork();
      if (child == 0) {
        static int writeBacks = 0;
        static int killAt = 0;
        killAt = killedAt;
        SetWriteBackHookForTest([] {
          if (++writeBacks == killAt) kill(getpid(), SIGKILL);
        });
        way.copy();
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFSIGNALED(status)) continue;  // one copy has no second write-back
      EXPECT_FALSE(std::filesystem::exists(Host("contact.new"))) << "killed at write-back " << killedAt;
      EXPECT_FALSE(std::filesystem::exists(Host("keyword.new"))) << "killed at write-back " << killedAt;
    }
  }
}

TEST_F(ShellTest, ProgramsAreFoundWithoutRegardToCaseAndGetHostPaths) {
  MakeDir("Data");
  Write("Data/Notes.TXT", "n");
  SetEnv("ROLVANE_DRIVE_E", Host("Data"));
  Recorder("MyTool");
  // Four kinds of argument: a switch passes unchanged, a drive path becomes the host path with the
  // case found on disk, C:x is mapped though no such file exists, and quotes are removed while
  // their blank stays.
  EXPECT_EQ(Said("mytool -w e:\\notes.txt C:x \"two words\" plain"), "");
  EXPECT_EQ(Read("args.txt"), Host("bin/MyTool") + "\n-w\n" + Host("Data/Notes.TXT") +
                                  "\n" + Host("x") + "\ntwo words\nplain\n");
  Recorder("vim");
  // The .EXE ending is dropped to find vim, and a;b arrives whole, which it would not if a host
  // shell read the line.
  EXPECT_TRUE(RunShellCommand("VIM.EXE a;b"));
  EXPECT_EQ(Read("args.txt"), Host("bin/vim") + "\na;b\n");
  EXPECT_EQ(FindProgram("MYTOOL"), Host("bin/MyTool"));
  // args.txt exists in the test directory by now, but a plain data file there is not found as a
  // program.
  EXPECT_EQ(FindProgram("args.txt"), std::nullopt);
}

TEST_F(ShellTest, BadCommandOrFileName) {
  Write("bin/notrun", "#!/bin/sh\n");  // not executable
  // Starts as true, so the false checked below must come from the command.
  bool ran = true;
  EXPECT_EQ(Said("nosuchprogram x", &ran), "Bad command or file name");
  EXPECT_FALSE(ran);
  EXPECT_EQ(Said("notrun"), "Bad command or file name");
  EXPECT_EQ(Said("Q:\\ED\\ME.EXE file"), "Bad command or file name");
  Program("fails", "exit 3");
  // A program that starts and exits with 3 also gives false, but without a message; only the text
  // tells this from a program not found.
  EXPECT_EQ(Said("fails", &ran), "");
  EXPECT_FALSE(ran);
}

TEST_F(ShellTest, EditorFallsBackFromEditToTheUsersEditor) {
  Write("My File.txt", "x");
  Recorder("visual", "visual.txt");
  Recorder("ed", "ed.txt");
  Recorder("vi", "vi.txt");
  const std::string file = Host("My File.txt");

  EXPECT_TRUE(RunEditor("EDIT", "my file.txt").ran);
  EXPECT_EQ(Read("vi.txt"), Host("bin/vi") + "\n" + file + "\n");
  SetEnv("EDITOR", "ed -s");
  EXPECT_TRUE(RunEditor("edit", "MY FILE.TXT").ran);
  EXPECT_EQ(Read("ed.txt"), Host("bin/ed") + "\n-s\n" + file + "\n");
  SetEnv("VISUAL", "visual");
  EXPECT_TRUE(RunEditor("EDIT", "My File.txt").ran);
  EXPECT_EQ(Read("visual.txt"), Host("bin/visual") + "\n" + file + "\n");
  // An editor named on the command line is run as it was typed; EDIT itself wins when
  // there is one.
  Recorder("Edit", "edit.txt");
  EXPECT_TRUE(RunEditor("ed +3", "My File.txt").ran);
  EXPECT_EQ(Read("ed.txt"), Host("bin/ed") + "\n+3\n" + file + "\n");
  EXPECT_TRUE(RunEditor("EDIT", "My File.txt").ran);
  EXPECT_EQ(Read("edit.txt"), Host("bin/Edit") + "\n" + file + "\n");
}

TEST_F(ShellTest, TheUsersEditorIsNeverRunMailcap) {
  // Nothing on the command line: the user's editor, in this order; run-mailcap, as a
  // link named edit or as a copy of its script, is passed over.
  Write("notes.txt", "x");
  const std::string mailcap = "#!/usr/bin/perl\n# run-mailcap: runs the mailcap entry of a file\nexit 1\n";
  struct Case {
    std::vector<std::string> programs;  // stand-ins in bin/; "edit>mailcap" a link
    std::string visual, editor;
    std::string runs;  // the stand-in that must run, "" for none
  };
  const Case table[] = {
      {{"vi", "edit", "sensible-editor", "ed"}, "ed", "vi", "ed"},
      {{"vi", "edit", "sensible-editor", "ed"}, "", "ed -s", "ed"},
      {{"vi", "edit", "sensible-editor"}, "missing", "", "sensible-editor"},
      {{"vi", "edit"}, "", "", "edit"},
      {{"vi", "edit>mailcap"}, "", "", "vi"},
      {{"vi", "edit=mailcap"}, "", "", "vi"},
      {{"edit=mailcap"}, "", "", ""},
  };
  for (const Case& c : table) {
    std::filesystem::remove_all(Host("bin"));
    MakeDir("bin");
    std::string names;
    for (const std::string& program : c.programs) {
      names += program + " ";
      if (program == "edit>mailcap") {
        Write("bin/run-mailcap", mailcap);
        std::filesystem::permissions(Host("bin/run-mailcap"), std::filesystem::perms::owner_all);
        std::filesystem::create_symlink("run-mailcap", Host("bin/edit"));
      } else if (program == "edit=mailcap") {
        Write("bin/edit", mailcap);
        std::filesystem::permissions(Host("bin/edit"), std::filesystem::perms::owner_all);
      } else {
        Recorder(program, "ran.txt");
      }
    }
    if (c.visual.empty()) Unset("VISUAL");
    else SetEnv("VISUAL", c.visual);
    if (c.editor.empty()) Unset("EDITOR");
    else SetEnv("EDITOR", c.editor);
    std::filesystem::remove(Host("ran.txt"));
    const ProgramOutcome outcome = RunEditor("", "notes.txt");
    EXPECT_EQ(outcome.ran, !c.runs.empty()) << names;
    if (c.runs.empty()) {
      EXPECT_EQ(outcome.message, "Bad command or file name") << names;
      continue;
    }
    const std::string ran = Read("ran.txt");
    EXPECT_EQ(ran.substr(0, ran.find('\n')), Host("bin/" + c.runs)) << names;
    EXPECT_EQ(ran.substr(ran.rfind('\n', ran.size() - 2) + 1), Host("notes.txt") + "\n") << names;
  }
  // A run-mailcap typed as EDIT is passed over too.
  SetEnv("EDITOR", "ed");
  Recorder("ed", "ran.txt");
  EXPECT_TRUE(RunEditor("EDIT", "notes.txt").ran);
  EXPECT_EQ(Read("ran.txt").substr(0, Host("bin/ed").size()), Host("bin/ed"));
}

TEST_F(ShellTest, CommandWordsKeepQuotedBlanks) {
  // Quotes may open in the middle of a word, so a"b c"d is one word, ab cd. An empty pair still
  // makes a word, while an empty line makes none.
  const std::pair<std::string, std::vector<std::string>> table[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"lp -d \"office printer\"", {"lp", "-d", "office printer"}},
      {"sh -c 'cat | wc'", {"sh", "-c", "cat | wc"}},
      {"a\"b c\"d ''", {"ab cd", ""}},
  };
  for (const auto& [line, words] : table) EXPECT_EQ(CommandWords(line), words) << line;
}

}  // namespace
