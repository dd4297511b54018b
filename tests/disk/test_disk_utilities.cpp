// The disk utility menu, the backup to a drive and the public merge files, as the user
// meets them: the screens, the files made, and what a failed copy says.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk/disk_utilities.h"
#include "disk/drive_copies.h"
#include "disk/public_merge.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "tests/support/disk_test_support.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/record_test_support.h"

namespace {

class DiskUtilitiesTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    pub_ = WithKeywords(Individual("Public", "Pat", "555-0001"), "Golf", "~Family");
    personal_ = WithKeywords(Individual("Private", "Pia", "555-0002", true), "Chess");
    org_ = WithKeywords(Organization("Acme", "555-0003"), "", "golf");
    Store({pub_, personal_, org_});
    dir_.Write("KEYWORD.DAT", KeywordBytes({"Chess", "Golf", "Tennis", "~Family"}));
  }
  ContactRecord pub_, personal_, org_;
};

TEST_F(DiskUtilitiesTest, MenuScreenAndKeysThatOnlyRedrawIt) {
  for (DosKey key : {keys::Char('5'), keys::Esc, keys::Char('x'), keys::F(7), keys::Enter}) {
    keys_.Add(key);
    ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
    const std::vector<std::string> rows = Lines(waitScreen_);
    const std::vector<std::string> menu = {
        " ╔══════════ Rolvane v.2.1 DISK UTILITY MENU ════════════╗  │                  │",
        " ║                                                       ║░ │                  │",
        " ║  1) BACKUP * ALL * FILES TO FLOPPY DRIVE              ║░ │                  │",
        " ║  2) CREATE PUBLIC MERGE FILES (No Personal Entries)   ║░ │                  │",
        " ║  3) MERGE CURRENT FILES WITH FLOPPY DISK FILES        ║░ │                  │",
        " ║  4) QUIT UTILITIES                                    ║░ │                  │",
        " ║                                                       ║░ │                  │",
        " ╚═══════════════════════════════════════════════════════╝░ │                  │",
        "  ░░░░░░░░░░░░░░░░ PRESS 1, 2, 3, or 4 ░░░░░░░░░░░░░░░░░░░░ │                  │"};
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 7, rows.begin() + 16), menu) << KeyName(key);
    EXPECT_EQ(rows[1], "                                                            ┌──────────────────┐");
    EXPECT_NE(rows[2].find("KEYWORDS"), std::string::npos);
    EXPECT_EQ(Screen().At(10, 5).fg, ColourScheme.mainScreenFg);
    EXPECT_EQ(Screen().At(10, 5).bg, ColourScheme.mainScreenBg);
    EXPECT_EQ(Screen().At(20, 5).bg, ColourScheme.mainScreenFg);  // the clearing box
    AbandonAllFiles();
  }
  keys_.Add(keys::Char('4'));
  RUN_SCRIPT(RunDiskUtilities());
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(DiskUtilitiesTest, BackupCopiesBothFilesByteForByte) {
  const std::string contacts = dir_.Read("CONTACT.DAT"), keywords = dir_.Read("KEYWORD.DAT");
  dir_.Write(Floppy("CONTACT.BAK"), "an older backup, overwritten");
  keys_.Add({keys::Char('1'), keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.BAK")), contacts);
  EXPECT_EQ(dir_.Read(Floppy("KEYWORD.BAK")), keywords);
  EXPECT_EQ(RowOf(waitScreen_, 22).find("Done!"), std::string::npos);  // the menu is back

  // A data directory with a blank in its name, or both kinds of quote as well.
  for (const std::string name : {"my data", "Ann's \"best\" data"}) {
    std::filesystem::create_directory(dir_.File(name));
    dir_.Write(name + "/CONTACT.DAT", ContactBytes({org_}));
    dir_.Write(name + "/KEYWORD.DAT", KeywordBytes({"Golf"}));
    DataPath = dir_.Dos() + name + "\\";
    dir_.Write(Floppy("CONTACT.BAK"), "");
    keys_.Add({keys::Char('1'), keys::Char('A')});
    ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
    EXPECT_EQ(dir_.Read(Floppy("CONTACT.BAK")), ContactBytes({org_})) << name;
    EXPECT_EQ(dir_.Read(Floppy("KEYWORD.BAK")), KeywordBytes({"Golf"})) << name;
  }
}

TEST_F(DiskUtilitiesTest, BackupScreenAndAFailedCopy) {
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  keys_.Add({keys::Char('1'), keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  EXPECT_EQ(RowOf(clock.screen, 18).substr(14, 27), "target drive? (A, B, etc.) ");
  EXPECT_EQ(RowOf(clock.screen, 19).substr(14, 10), "working...");
  EXPECT_NE(RowOf(clock.screen, 20).find("1 file(s) copied"), std::string::npos);
  EXPECT_NE(RowOf(clock.screen, 21).find("1 file(s) copied"), std::string::npos);
  EXPECT_EQ(RowOf(clock.screen, 22).substr(14, 6), "Done! ");

  // A drive with nothing behind it, or a blank or a quote typed as the drive letter
  // (which stays part of one word naming no drive): the copy's own message, then no
  // "Done!".
  for (char drive : {'q', ' ', '"', '\''}) {
    ScreenAtFirstSleep failed;
    SetClock(&failed);
    keys_.Add({keys::Char('1'), keys::Char(static_cast<std::uint8_t>(drive))});
    ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
    SetClock(&clock_);
    EXPECT_NE(RowOf(failed.screen, 20).find("Invalid drive letter"), std::string::npos) << drive;
    EXPECT_EQ(RowOf(failed.screen, 22).substr(14, 15), "Backup failed! ") << drive;
    EXPECT_EQ(failed.screen.find("Done!"), std::string::npos) << drive;
  }
}

// The two backups go in together: when the second copy fails, the first one's new
// content is not put in place either, and the old pair stays as it was.
TEST_F(DiskUtilitiesTest, ABackupWhoseSecondCopyFailsLeavesTheOldPair) {
  dir_.Write(Floppy("CONTACT.BAK"), "old contacts");
  dir_.Write("CONTACT.DAT", ContactBytes({Individual("Adams", "Al")}));
  ASSERT_EQ(mkfifo(dir_.File(Floppy("KEYWORD.BAK")).c_str(), 0600), 0);  // no file can go there
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  keys_.Add({keys::Char('1'), keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  SetClock(&clock_);
  EXPECT_NE(RowOf(clock.screen, 20).find("1 file(s) copied"), std::string::npos);
  EXPECT_NE(RowOf(clock.screen, 21).find("Access denied"), std::string::npos);
  EXPECT_EQ(RowOf(clock.screen, 22).substr(14, 15), "Backup failed! ");
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.BAK")), "old contacts");
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST(CopyCommand, TheCommandTexts) {
  EXPECT_EQ(CopyCommand("C:\\DATA\\CONTACT.DAT", 'b', "CONTACT.BAK"),
            "copy C:\\DATA\\CONTACT.DAT b:\\CONTACT.BAK");
  EXPECT_EQ(CopyCommand("temp.$$$", 'A', "CONTACT.MER"), "copy temp.$$$ A:\\CONTACT.MER");
  EXPECT_EQ(CopyCommand("C:\\MY DATA\\KEYWORD.DAT", 'a', "KEYWORD.BAK"),
            "copy \"C:\\MY DATA\\KEYWORD.DAT\" a:\\KEYWORD.BAK");
  // Each path stays one word as the command interpreter splits the line, whatever quotes
  // it holds.
  for (const std::string path : {"C:\\MY DATA\\", "C:\\Ann's \"best\" data\\", "C:\\a\"b\\", "C:\\x'y\\"}) {
    EXPECT_EQ(CommandWords(CopyCommand(path + "KEYWORD.DAT", '"', "KEYWORD.BAK")),
              (std::vector<std::string>{"copy", path + "KEYWORD.DAT", "\":\\KEYWORD.BAK"}))
        << path;
  }
}

TEST_F(DiskUtilitiesTest, PublicMergeFilesOfAllPublicContacts) {
  dir_.Write(Floppy("CONTACT.MER"), "an older merge file, overwritten");
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  keys_.Add({keys::Char('2'), keys::Char('x'), keys::Char('n'), keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  SetClock(&clock_);
  ContactRecord pubOut = pub_;
  pubOut.keyword2.Clear();
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.MER")), ContactBytes({pubOut, org_}));
  EXPECT_EQ(dir_.Read(Floppy("KEYWORD.MER")), KeywordBytes({"Golf"}));
  for (const char* scratch : {"temp.$$$", "tempkey.$$$", "tempmerg.$$$"})
    EXPECT_FALSE(dir_.Exists(scratch)) << scratch;
  EXPECT_EQ(RowOf(clock.screen, 17).substr(14, 24), "select by keyword? (y/n)");
  EXPECT_EQ(RowOf(clock.screen, 19).substr(14, 27), "target drive? (A, B, etc.) ");
  EXPECT_NE(RowOf(clock.screen, 21).find("1 file(s) copied"), std::string::npos);
  EXPECT_EQ(RowOf(clock.screen, 22).substr(14, 6), "Done! ");
}

TEST_F(DiskUtilitiesTest, PublicMergeFilesOfOneKeyword) {
  // Straight to the two steps, as the menu calls them for the keyword Golf: the records
  // carrying it exactly, the personal ones left out.
  const ContactRecord privateGolfer = WithKeywords(Individual("Quiet", "Q", "", true), "Golf");
  Store({pub_, privateGolfer, org_});
  keys_.Add(keys::Char('a'));
  RUN_SCRIPT({
    ExtractKeywordRecords(KeywordBytes({"Golf"}));
    EXPECT_EQ(dir_.Read("tempmerg.$$$"), ContactBytes({pub_, privateGolfer}));
    WritePublicMergeFiles("tempmerg.$$$");
  });
  ContactRecord pubOut = pub_;
  pubOut.keyword2.Clear();
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.MER")), ContactBytes({pubOut}));
  EXPECT_EQ(dir_.Read(Floppy("KEYWORD.MER")), KeywordBytes({"Golf"}));
  EXPECT_FALSE(dir_.Exists("tempmerg.$$$"));
  EXPECT_EQ(Screen().At(18, 15).fg, ColourScheme.infoFg);

  // A keyword only personal records carry gives two empty files.
  keys_.Add(keys::Char('a'));
  RUN_SCRIPT({
    ExtractKeywordRecords(KeywordBytes({"Chess"}));
    WritePublicMergeFiles("tempmerg.$$$");
  });
  Store({pub_, personal_, org_});
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.MER")), "");
  EXPECT_EQ(dir_.Read(Floppy("KEYWORD.MER")), "");
}

TEST_F(DiskUtilitiesTest, AFailedMergeFileCopyIsNotDone) {
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  keys_.Add({keys::Char('2'), keys::Char('N'), keys::Char('q')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  SetClock(&clock_);
  // The second copy's message moves up to the row above, where "Backup failed!" takes
  // the place of "Done!".
  EXPECT_EQ(RowOf(clock.screen, 21).substr(14, 21), "Invalid drive letter ");
  EXPECT_EQ(RowOf(clock.screen, 22).substr(14, 15), "Backup failed! ");
  EXPECT_EQ(RowOf(clock.screen, 23).substr(14, 46), std::string(46, ' '));
  EXPECT_EQ(clock.screen.find("Done!"), std::string::npos);
  for (const char* scratch : {"temp.$$$", "tempkey.$$$"}) EXPECT_FALSE(dir_.Exists(scratch)) << scratch;
}

}  // namespace

namespace {

TEST_F(DiskUtilitiesTest, KeywordPickedInTheBrowser) {
  // KEYWORD.DAT holds Chess, Golf, Tennis, ~Family: the fourth is personal and refused.
  ScreenAtFirstSleep refusal;
  SetClock(&refusal);
  keys_.Add({keys::Char('2'), keys::Char('y'), keys::Down, keys::Down, keys::Down, keys::Enter});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  SetClock(&clock_);
  EXPECT_EQ(RowOf(refusal.screen, 22).substr(60), "│ Please select    │");
  EXPECT_EQ(RowOf(refusal.screen, 23).substr(60), "│ a PUBLIC keyword │");
  EXPECT_EQ(Screen().beeps, 1);
  for (const char* name : {"CONTACT.MER", "KEYWORD.MER"}) EXPECT_FALSE(dir_.Exists(Floppy(name)));
  EXPECT_FALSE(dir_.Exists("tempmerg.$$$"));

  // Esc at the first pick of a visit leaves the keyword empty: empty files.
  keys_.Add({keys::Char('2'), keys::Char('y'), keys::Esc, keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.MER")), "");
  EXPECT_EQ(dir_.Read(Floppy("KEYWORD.MER")), "");

  // Golf picked, then kept by the menu: Esc at the next pick makes the same files again
  // (it would make empty ones with the keyword forgotten).
  keys_.Add({keys::Char('2'), keys::Char('Y'), keys::Down, keys::Enter, keys::Char('a'),
             keys::Char('2'), keys::Char('y'), keys::Esc, keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { RunDiskUtilities(); }));
  ContactRecord pubOut = pub_;
  pubOut.keyword2.Clear();
  EXPECT_EQ(dir_.Read(Floppy("CONTACT.MER")), ContactBytes({pubOut}));
  EXPECT_EQ(dir_.Read(Floppy("KEYWORD.MER")), KeywordBytes({"Golf"}));
  EXPECT_EQ(keys_.Remaining(), 0u);
}

}  // namespace
