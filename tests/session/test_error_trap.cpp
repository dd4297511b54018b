/*
 * Trapped runs an activity and repeats it while a file is in use elsewhere, and FatalError ends
 * the program with a message. The tests throw DOS errors from small activities, or lock a contact
 * file under the main screen. They check the retries, the notice, the switch to local files with
 * Esc and that unfinished writes are discarded. A test clock takes the place of real waiting in
 * several of them.
 */
#include "session/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/lock_holder.h"
#include "tests/support/main_screen_support.h"

namespace {

using ErrorTrapTest = MainScreenTest;

const std::string kNotice = "Network file in use - please wait. (ESC = local)";

TEST_F(ErrorTrapTest, OtherErrorsGoOnToTheCaller) {
  // The counter shows that an error other than a conflict is passed on after one try.
  int calls = 0;
  try {
    Trapped([&] {
      ++calls;
      throw DosError(dos::kFileNotFound);
    });
    // Reached only if Trapped returns normally, which would mean that the error was swallowed.
    ADD_FAILURE() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), dos::kFileNotFound);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ScreenText().find("Network"), std::string::npos);
}

TEST_F(ErrorTrapTest, ConflictInsideAnActivityGoesToTheActivitysOwnTrap) {
  // This file is open before Trapped starts, which marks the call as part of a larger activity.
  // The conflict is then passed on instead of retried; a retry would go on without end, since the
  // body fails each time.
  const FileNumber file = OpenRandom(DataPath + "OUTER.DAT", 1);
  EXPECT_THROW(Trapped([] { throw DosError(dos::kPermissionDenied); }), DosError);
  CloseFile(file);
}

TEST_F(ErrorTrapTest, ConflictShowsTheNoticeAndRetriesUntilItSucceeds) {
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  int calls = 0;
  Trapped([&] {
    // Calls 1 to 3 fail and the fourth succeeds, which gives the three pauses checked below.
    if (++calls < 4) throw DosError(dos::kPermissionDenied);
  });
  EXPECT_EQ(calls, 4);
  EXPECT_GE(clock.steady, 3 * 0.1);  // pauses between the tries, on the clock
  // Lines counts from 0, so index 11 is screen row 12.
  EXPECT_NE(Lines(clock.screen)[11].find(kNotice), std::string::npos) << clock.screen;
  // The notice is still on the screen after the activity has succeeded; Trapped does not remove
  // it.
  EXPECT_EQ(ScreenBytes(12, 8, 7 + static_cast<int>(kNotice.size())), kNotice);
  EXPECT_EQ(ScreenBytes(11, 5, 5), "\xC9");  // double frame from row 11, column 5
  EXPECT_EQ(ScreenBytes(13, 57, 57), "\xBC");
  std::string whiteOnBlue;
  // Each cell is two hex digits, foreground 15 and background 1. The frame spans columns 5 to 57,
  // which is 53 cells.
  for (int i = 0; i < 53; ++i) whiteOnBlue += "F1";
  EXPECT_EQ(ScreenRowColours(12).substr(4 * 2, 53 * 2), whiteOnBlue);
  EXPECT_EQ(ScreenBytes(14, 6, 6), " ");  // no shadow
  EXPECT_EQ(DataPath, dir_.Dos());
}

TEST_F(ErrorTrapTest, TheFailedTryLeavesNoChangeBehind) {
  dir_.Write("DATA.DAT", "AB");
  int calls = 0;
  std::vector<long> countsSeen;
  // The first try appends a record and fails with the file still open. The second must count 2
  // records again; had the write been kept, it would count 3 and the file would end as "ABCC".
  Trapped([&] {
    const FileNumber file = OpenRandom(DataPath + "DATA.DAT", 1);
    countsSeen.push_back(RecordCount(file));
    WriteRecord(file, RecordCount(file) + 1, "C");
    if (++calls == 1) throw DosError(dos::kPermissionDenied);
    CloseFile(file);
  });
  EXPECT_EQ(countsSeen, (std::vector<long>{2, 2}));
  EXPECT_EQ(dir_.Read("DATA.DAT"), "ABC");
  // The activity closes only the file of its second try, so the trap must have closed the first.
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(ErrorTrapTest, EscSwitchesToTheCurrentDirectoryForTheRetry) {
  std::filesystem::create_directory(dir_.File("net"));
  DataPath = "D:\\NET\\";
  keys_.Add(keys::Esc, 13);  // pressed while the notice has been up a while
  std::vector<std::string> pathsTried;
  Trapped([&] {
    pathsTried.push_back(DataPath);
    const FileNumber file = OpenRandom(DataPath + "DATA.DAT", 1);
    // The error is thrown while the file is open, so each failed try leaves one for the trap to
    // close.
    if (DataPath == "D:\\NET\\") throw DosError(dos::kPermissionDenied);
    CloseFile(file);
  });
  // At least two tries on the network path come before the local one. The activity reads DataPath
  // afresh each time, which is how the switch takes effect.
  ASSERT_GE(pathsTried.size(), 3u);
  EXPECT_EQ(pathsTried.back(), kHere);
  EXPECT_EQ(pathsTried[pathsTried.size() - 2], "D:\\NET\\");
  EXPECT_EQ(DataPath, kHere);
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(OpenFileCount(), 0);
}

// The network directory gets 25 contacts and the local one a single contact, so the screen shows
// which file is in use.
class SharingConflictTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    std::filesystem::create_directory(dir_.File("net"));
    dir_.Write("net/CONTACT.DAT", ContactBytes(NumberedContacts(25)));
    Store({Individual("Local", "Lou")});
    DataPath = "D:\\NET\\";
  }
};

TEST_F(SharingConflictTest, MainScreenWaitsForTheOtherCopyAndCarriesOn) {
  LockHolder other(dir_.File("net/CONTACT.DAT"));
  ReleaseAtFirstSleep clock;
  // The clock gives up the lock at the trap's first pause, so the conflict is met once and then
  // ends.
  clock.holder = &other;
  SetClock(&clock);
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_NE(clock.screen.find(kNotice), std::string::npos) << clock.screen;
  EXPECT_EQ(ShownNumbers(), Range(1, 20));
  // Here the main screen has been drawn again over the notice.
  EXPECT_EQ(ScreenText().find("Network"), std::string::npos) << ScreenText();
  EXPECT_EQ(DataPath, "D:\\NET\\");
  EXPECT_EQ(dir_.Read("net/CONTACT.DAT"), ContactBytes(NumberedContacts(25)));
}

TEST_F(SharingConflictTest, EscOnTheNoticeSwitchesToTheLocalFiles) {
  // Nothing releases this lock during the run, so Esc is the way out of the waiting.
  LockHolder other(dir_.File("net/CONTACT.DAT"));
  keys_.Add(keys::Esc, 30);
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(DataPath, kHere);
  EXPECT_EQ(ScreenBytes(3, 5, 9), "Local");
  const std::string status = std::string("    1  RECORDS \x04 <F9> DIRECTORY ->  ") + kHere;
  EXPECT_EQ(ScreenBytes(24, 1, static_cast<int>(status.size())), status);
  EXPECT_EQ(ScreenText().find("Network"), std::string::npos);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(ErrorTrapTest, FatalErrorGivesTheMessageAndKeepsTheFilesAsTheyWere) {
  dir_.Write("DATA.DAT", "AB");
  const FileNumber file = OpenRandom(DataPath + "DATA.DAT", 1);
  // The record is written but the file is not closed, so FatalError has to discard it for the file
  // to stay "AB".
  WriteRecord(file, 3, "C");
  testing::internal::CaptureStderr();
  const int status = FatalError(DosError(dos::kDiskFull, "/somewhere/DATA.DAT: No space left"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  // The first line explains the error with its DOS number, and the second gives the detail carried
  // by the exception.
  EXPECT_EQ(said, "rolvane: " + DosErrorMessage(dos::kDiskFull) +
                      " (DOS error 61)\nrolvane: /somewhere/DATA.DAT: No space left\n");
  EXPECT_EQ(dir_.Read("DATA.DAT"), "AB");
  EXPECT_EQ(OpenFileCount(), 0);

  testing::internal::CaptureStderr();
  // An exception that is not a DosError has no number, so its own text is the only line.
  EXPECT_NE(FatalError(std::runtime_error("terminal lost")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "rolvane: terminal lost\n");
}

}  // namespace
