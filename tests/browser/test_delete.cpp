/*
 * Checks the deletion of a contact, both through the record view with scripted keys and by calling
 * DeleteRecord directly. Each test starts from five numbered contacts and compares the bytes of
 * CONTACT.DAT with what should be left. The delete copies the remaining records to temp.$$$ and
 * renames that over CONTACT.DAT, so several tests step in between the two, through a hook run
 * before a lock is taken, or prepare a work file beforehand.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "browser/record_view.h"
#include "platform/files.h"
#include "platform/files/host_files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/lock_holder.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

class DeleteTest : public ContactFileTest {
 protected:
  void SetUp() override {
    ContactFileTest::SetUp();
    contacts_ = NumberedContacts(5);
    Store(contacts_);
  }
  // The expected contents after deleting record n, counted from 1, so n must be 1 to 5 here. It
  // works on a copy; contacts_ stays as the reference for the next case.
  std::vector<ContactRecord> Without(long n) const {
    std::vector<ContactRecord> rest = contacts_;
    rest.erase(rest.begin() + (n - 1));
    return rest;
  }
  std::vector<ContactRecord> contacts_;
};

TEST_F(DeleteTest, AnswersOtherThanYesKeepTheFile) {
  const std::string before = dir_.Read("CONTACT.DAT");
  for (DosKey command : {keys::Del, keys::F(10)}) {
    for (DosKey answer : {keys::Char('n'), keys::Char('N'), keys::Enter, keys::Esc, keys::Space}) {
      // A fresh screen for each of the ten cases, so the single beep and the box checked below
      // belong to this one.
      Screen() = ScreenModel{};
      keys_.Add({command, answer});
      long n = 3;
      RUN_SCRIPT(ShowRecord(n));
      const std::string what = KeyName(command) + " then " + KeyName(answer);
      // Both keys were taken, so the question was really asked and answered.
      EXPECT_EQ(keys_.Remaining(), 0u) << what;
      EXPECT_EQ(dir_.Read("CONTACT.DAT"), before) << what;
      EXPECT_EQ(Screen().beeps, 1) << what;
      // Offset 15 is column 16: the box is 49 wide and ends at column 64, which puts its shadow in
      // column 65.
      EXPECT_EQ(RowBytes(12).substr(15, 49),
                "\xBA ARE YOU SURE YOU WANT TO DELETE THIS ? (y/N)  \xBA") << what;
      EXPECT_EQ(Screen().At(12, 18).bg, ColourScheme.warningBg) << what;
      EXPECT_EQ(Screen().At(14, 65).ch, 176) << what;  // the shadow
      EXPECT_EQ(OpenFileCount(), 0) << what;
    }
  }
}

TEST_F(DeleteTest, YesRemovesExactlyTheShownRecord) {
  for (DosKey command : {keys::Del, keys::F(10)}) {
    for (long shown : {1L, 3L, 5L}) {
      dir_.Write("CONTACT.DAT", ContactBytes(contacts_));
      // Capital Y for the middle record, small y for the first and the last, so each command meets
      // both forms.
      keys_.Add({command, keys::Char(shown == 3 ? 'Y' : 'y')});
      long n = shown;
      RUN_SCRIPT(ShowRecord(n));
      const std::string what = KeyName(command) + " on " + std::to_string(shown);
      EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(Without(shown))) << what;
      EXPECT_FALSE(dir_.Exists("temp.$$$")) << what;
      EXPECT_EQ(RowBytes(17).substr(31, 17), "\xBA working...    \xBA") << what;
      EXPECT_EQ(OpenFileCount(), 0) << what;
    }
  }
}

// PgDn on the last record, 5, goes round to record 1, and that is the one the delete must take,
// not the one the view was opened on.
TEST_F(DeleteTest, PagedToRecordIsTheOneDeleted) {
  keys_.Add({keys::PgDn, keys::Del, keys::Char('y')});
  long n = 5;
  RUN_SCRIPT(ShowRecord(n));
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(Without(1)));
}

// What reaches the terminal, with how many contacts CONTACT.DAT held at that moment.
class RecordingTerminal : public Terminal {
 public:
  explicit RecordingTerminal(const TestDirectory& dir) : dir_(dir) {}
  std::vector<std::pair<std::string, std::size_t>> frames;
  void Present(const ScreenModel&) override {
    frames.emplace_back(ScreenText(), dir_.Read("CONTACT.DAT").size() / sizeof(ContactRecord));
  }
  void Bell() override {}
  void Suspend() override {}
  void Resume() override {}

 private:
  const TestDirectory& dir_;
};

// The last frame presented must show the notice while the file still holds five contacts; four are
// left only afterwards.
TEST_F(DeleteTest, WorkingIsOnTheTerminalBeforeTheCopy) {
  RecordingTerminal terminal(dir_);
  SetTerminal(&terminal);
  keys_.Add({keys::Del, keys::Char('y')});
  long n = 2;
  RUN_SCRIPT(ShowRecord(n));
  // Taken back before the ASSERT below can leave the test, since the terminal is a local and must
  // not be used after it.
  SetTerminal(nullptr);
  ASSERT_FALSE(terminal.frames.empty());
  const auto& [screen, contacts] = terminal.frames.back();
  EXPECT_NE(screen.find("working..."), std::string::npos) << screen;
  EXPECT_EQ(contacts, 5u);
  EXPECT_EQ(Stored().size(), 4u);
}

// Another copy opens CONTACT.DAT in the moment between the copy and the rename, and
// lets it go at the first pause of the notice.
TEST_F(DeleteTest, AConflictAtTheRenameMakesTheCopyAgain) {
  ReleaseAtFirstSleep clock;
  SetClock(&clock);
  std::unique_ptr<LockHolder> other;
  SetBeforeLockHookForTest([&] {
    // No file open while temp.$$$ exists means the copy is finished and closed but not yet
    // renamed. Once the holder is made, the hook does nothing, so the second try meets no new
    // conflict.
    if (other || OpenFileCount() != 0 || !dir_.Exists("temp.$$$")) return;
    other = std::make_unique<LockHolder>(dir_.File("CONTACT.DAT"));
    clock.holder = other.get();
  });
  DeleteRecord(2, contacts_[1]);
  // The hook refers to locals of this test, so it is removed before an ASSERT can return.
  SetBeforeLockHookForTest(nullptr);
  ASSERT_TRUE(other);
  EXPECT_NE(clock.screen.find("Network file in use"), std::string::npos) << clock.screen;
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(Without(2)));
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  EXPECT_EQ(OpenFileCount(), 0);
}

// Another copy stores an edit of another contact between the copy's close and the rename:
// the rename does not go in over it, and the copy made again keeps that edit.
TEST_F(DeleteTest, AnEditStoredBeforeTheRenameIsKeptAndTheDeleteStillDone) {
  std::vector<ContactRecord> edited = contacts_;
  // Element 3 is contact 4, not the one being deleted, so the edit and the delete can both be
  // kept.
  edited[3].phone.Set("555-7777");
  bool stored = false;
  SetBeforeLockHookForTest([&] {
    if (stored || OpenFileCount() != 0 || !dir_.Exists("temp.$$$")) return;
    StoreAsAnotherCopy(dir_, "CONTACT.DAT", ContactBytes(edited));
    stored = true;
  });
  DeleteRecord(2, contacts_[1]);
  SetBeforeLockHookForTest(nullptr);
  ASSERT_TRUE(stored);
  // The expected file is the edited set without contact 2; a result made from the first copy would
  // have the old phone number.
  edited.erase(edited.begin() + 1);
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(edited));
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  EXPECT_EQ(OpenFileCount(), 0);
}

// With nothing left to copy, CONTACT.DAT must still exist, with a length of zero.
TEST_F(DeleteTest, TheOnlyContactLeavesAnEmptyFile) {
  dir_.Write("CONTACT.DAT", ContactBytes({contacts_[0]}));
  DeleteRecord(1, contacts_[0]);
  EXPECT_TRUE(dir_.Exists("CONTACT.DAT"));
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), "");
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
}

// Someone who can write the data directory plants temp.$$$ as a link to a file of the
// user's elsewhere: the delete neither writes the contacts there nor leaves CONTACT.DAT
// a link to it.
TEST_F(DeleteTest, APlantedLinkAtTheWorkFileIsNotFollowed) {
  // A writable array, because mkdtemp puts the name it chose over the X's.
  char outsideTemplate[] = "/tmp/rvoutside.XXXXXX";
  ASSERT_NE(mkdtemp(outsideTemplate), nullptr);
  const std::string outside = std::string(outsideTemplate) + "/notes.txt";
  std::ofstream(outside) << "precious";
  ASSERT_EQ(symlink(outside.c_str(), dir_.File("temp.$$$").c_str()), 0);
  DeleteRecord(2, contacts_[1]);
  struct stat st;
  // lstat looks at the name itself and stat would follow it, so a link left as CONTACT.DAT fails
  // the regular file check.
  ASSERT_EQ(lstat(dir_.File("CONTACT.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(Without(2)));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  // This directory lies outside the test's own, so it is removed here.
  std::filesystem::remove_all(outsideTemplate);
}

// A damaged file's partial record stays at its end, never read as a contact.
TEST_F(DeleteTest, ADamagedFilesPartialTailStays) {
  // Eleven bytes after the last whole record. Deleting record 5 must move them up to follow record
  // 4 directly.
  const std::string tail = "half a rec\x1a";
  for (long n : {1L, 3L, 5L}) {
    dir_.Write("CONTACT.DAT", ContactBytes(contacts_) + tail);
    DeleteRecord(n, contacts_[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(Without(n)) + tail) << n;
  }
}

TEST_F(DeleteTest, ALeftoverWorkFileIsDiscarded) {
  // Nine contacts are longer than the four to be written, so any part of the old work file that
  // survived would show at the end of the result.
  dir_.Write("temp.$$$", ContactBytes(NumberedContacts(9)));
  DeleteRecord(2, contacts_[1]);
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(Without(2)));
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  EXPECT_EQ(OpenFileCount(), 0);
}

}  // namespace
