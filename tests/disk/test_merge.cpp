// The merge as the user meets it: the questions, the counts line, the files it leaves,
// and its own error screen.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk/merge.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "tests/support/disk_test_support.h"
#include "tests/support/lock_holder.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/record_test_support.h"

namespace {

const std::string kOld = "03-01-2025 3600", kNew = "03-01-2025 3601";

class MergeTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    adams_ = WithStamp(Individual("Adams", "Al", "555-0001"), kOld);
    carter_ = WithStamp(Individual("Carter", "Cy", "555-0003"), kOld);
    adamsNewer_ = WithStamp(Individual(" ADAMS", "al ", "555-9999"), kNew);
    baker_ = WithStamp(Individual("Baker", "Bo", "555-0002"), kOld);
    Store({carter_, adams_});
    dir_.Write("KEYWORD.DAT", KeywordBytes({"Golf", "Tennis"}));
  }
  // Continue, the drive, (P)ublic or (B)ackup, replace-if-newer; then the re-sort's key.
  void Answer(char drive, char kind, char replace) {
    keys_.Add({keys::Char('y'), keys::Char(static_cast<std::uint8_t>(drive)),
               keys::Char(static_cast<std::uint8_t>(kind)), keys::Char(static_cast<std::uint8_t>(replace))});
  }
  // The re-sort's closing key, held back past the pauses and the passes that look for Esc.
  void AnswerTheSort() { keys_.Add(keys::Enter, 1000); }
  void Merge() { RUN_SCRIPT(MergeFromFloppy()); }
  // A whole merge of the backup on A:, replacing newer records; the screen of the
  // counts line (the first pause).
  std::string MergeBackupShowingCounts() {
    ScreenAtFirstSleep clock;
    SetClock(&clock);
    Answer('a', 'b', 'y');
    AnswerTheSort();
    Merge();
    SetClock(&clock_);
    return clock.screen;
  }

  ContactRecord adams_, carter_, adamsNewer_, baker_;
};

// Runs `action` once, at the first pause: the counts line's.
class AtFirstSleep : public FakeClock {
 public:
  std::function<void()> action;
  void Sleep(double s) override {
    if (action) std::exchange(action, nullptr)();
    FakeClock::Sleep(s);
  }
};

TEST_F(MergeTest, BackupMergedReplacingTheNewerAndReSorted) {
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({adamsNewer_, baker_}));
  dir_.Write(Floppy("KEYWORD.BAK"), KeywordBytes({"golf ", "Chess", "~Home"}));
  const std::string counts = MergeBackupShowingCounts();

  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes({adamsNewer_, baker_, carter_}));
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), KeywordBytes({"Chess", "Golf", "Tennis", "~Home"}));
  for (const char* left : {"contacts.old", "keywords.old", "temp.$$$"})
    EXPECT_FALSE(dir_.Exists(left)) << left;
  EXPECT_EQ(OpenFileCount(), 0);
  // The counts line, over the progress box of the last source record, under the bar.
  EXPECT_EQ(RowOf(counts, 1).find("                       MERGING FILES - DO NOT INTERUPT!█"), 0u);
  EXPECT_EQ(RowOf(counts, 3), "                 ║ Looking for duplicate entries...          ║                  ");
  EXPECT_EQ(RowOf(counts, 5), "                 ║ Baker                Bo                   ║                  ");
  EXPECT_EQ(RowOf(counts, 9), "                 ║   Added  1  entries. Replaced  1          ║                  ");
}

TEST_F(MergeTest, QuestionScreens) {
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({baker_}));
  keys_.Add({keys::Char('Y'), keys::Char('a')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { MergeFromFloppy(); }));
  const std::vector<std::string> first = Lines(waitScreen_);
  EXPECT_EQ(first[1], Line({{1, " This utility will merge the files CONTACT.BAK and KEYWORD.BAK "}}));
  EXPECT_EQ(first[12], Line({{1, " should back them up first."}}));
  EXPECT_EQ(first[14], Line({{1, " Continue? (y/N) "}}));
  EXPECT_EQ(first[16], Line({{1, " drive containing file(s) you wish to merge? (ie A or B) "}}));
  EXPECT_EQ(first[17], Line({{1, " look for (P)ublic merge files (.MER) or complete (B)ackups (.BAK)?"}}));

  keys_.Add({keys::Char('y'), keys::Char('a'), keys::Char('x'), keys::Char('B')});
  ASSERT_TRUE(RunUntilKeysRunOut([] { MergeFromFloppy(); }));
  const std::vector<std::string> second = Lines(waitScreen_);
  EXPECT_EQ(second[1], Line({{1, " Records are considered duplicates if the entry last name, first name,"}}));
  EXPECT_EQ(second[7], Line({{1, " If a duplicate record in the merge file is *newer*, should it replace"}}));
  EXPECT_EQ(second[8], Line({{1, " your existing record? (y/N)"}}));
  AbandonAllFiles();
}

TEST_F(MergeTest, AnythingButYesChangesNothing) {
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({baker_}));
  const std::string contacts = dir_.Read("CONTACT.DAT"), keywords = dir_.Read("KEYWORD.DAT");
  for (DosKey answer : {keys::Char('n'), keys::Enter, keys::Esc, keys::F(1)}) {
    keys_.Add(answer);
    Merge();
    EXPECT_EQ(keys_.Remaining(), 0u) << KeyName(answer);
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), contacts) << KeyName(answer);
    EXPECT_EQ(dir_.Read("KEYWORD.DAT"), keywords) << KeyName(answer);
    EXPECT_FALSE(dir_.Exists("temp.$$$")) << KeyName(answer);
  }
}

TEST_F(MergeTest, KeepingTheCurrentRecordsAndMergeFilesWithoutKeywords) {
  // Public merge files with no KEYWORD.MER: the contacts come in, an empty KEYWORD.MER
  // is made on the drive, no keyword is added. Replace-if-newer is off.
  dir_.Write(Floppy("CONTACT.MER"), ContactBytes({adamsNewer_, baker_}));
  Answer('A', 'p', 'n');
  AnswerTheSort();
  Merge();
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes({adams_, baker_, carter_}));
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), KeywordBytes({"Golf", "Tennis"}));
  // Made with the name as the merge spells it.
  EXPECT_TRUE(dir_.Exists(Floppy("keyword.MER")));
  EXPECT_EQ(dir_.Read(Floppy("keyword.MER")), "");
}

TEST_F(MergeTest, EmptySourcesAddNothingAndStillReSort) {
  Store({carter_, adams_});
  dir_.Write(Floppy("CONTACT.BAK"), "");
  dir_.Write(Floppy("KEYWORD.BAK"), "");
  const std::string counts = MergeBackupShowingCounts();
  EXPECT_EQ(RowOf(counts, 9), "                 ║   Added  0  entries. Replaced  0          ║                  ");
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes({adams_, carter_}));
}

TEST_F(MergeTest, ADamagedDataFilesPartialRecordStaysAtTheEnd) {
  const std::string contactTail = "half a contact\x1a", keywordTail = "Hal";
  dir_.Write("CONTACT.DAT", ContactBytes({carter_, adams_}) + contactTail);
  dir_.Write("KEYWORD.DAT", KeywordBytes({"Tennis", "Golf"}) + keywordTail);
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({baker_}) + "source tail");
  dir_.Write(Floppy("KEYWORD.BAK"), KeywordBytes({"Chess"}) + "src");
  MergeBackupShowingCounts();
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes({adams_, baker_, carter_}) + contactTail);
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), KeywordBytes({"Chess", "Golf", "Tennis"}) + keywordTail);
}

struct Failure {
  const char* what;
  char drive, kind;
  int number;
  const char* message;
};

TEST_F(MergeTest, FailuresShowTheirOwnScreenAndLeaveTheDataFiles) {
  dir_.Write(Floppy("CONTACT.MER"), ContactBytes({baker_}));
  const std::string contacts = dir_.Read("CONTACT.DAT"), keywords = dir_.Read("KEYWORD.DAT");
  const Failure failures[] = {
      {"no backup on the drive", 'a', 'b', 53, "File not found"},
      {"a drive with nothing behind it", 'q', 'p', 68, "Device unavailable"},
  };
  for (const Failure& f : failures) {
    Answer(f.drive, f.kind, 'y');
    keys_.Add(keys::Char('z'));  // "press any key"
    const int beeps = Screen().beeps;
    Merge();
    EXPECT_EQ(keys_.Remaining(), 0u) << f.what;
    EXPECT_EQ(Screen().beeps, beeps + 1) << f.what;
    const std::string extension = f.kind == 'b' ? ".BAK" : ".MER";
    const std::string drive(1, static_cast<char>(f.drive - 'a' + 'A'));
    EXPECT_EQ(RowBytes(2), Line({{1, " There is a problem reading the " + extension + " files "}})) << f.what;
    EXPECT_EQ(RowBytes(3), Line({{1, " from " + drive + ":"}})) << f.what;
    EXPECT_EQ(RowBytes(5), Line({{1, " It could be that the drive is not ready, or that the specified files"}}));
    EXPECT_EQ(RowBytes(11), Line({{1, " DOS ERROR  " + std::to_string(f.number) + " "}})) << f.what;
    EXPECT_EQ(RowBytes(12), Line({{1, std::string(" ") + f.message}})) << f.what;
    EXPECT_EQ(RowBytes(14), Line({{1, " press any key to continue..."}})) << f.what;
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), contacts) << f.what;
    EXPECT_EQ(dir_.Read("KEYWORD.DAT"), keywords) << f.what;
    EXPECT_FALSE(dir_.Exists("contacts.old")) << f.what;
    EXPECT_EQ(OpenFileCount(), 0) << f.what;
  }
}

TEST_F(MergeTest, AnOldFileInTheWayStopsTheMerge) {
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({baker_}));
  dir_.Write(Floppy("KEYWORD.BAK"), KeywordBytes({"Chess"}));
  const std::string contacts = dir_.Read("CONTACT.DAT"), keywords = dir_.Read("KEYWORD.DAT");

  // contacts.old there: CONTACT.DAT stays as it was, and so does contacts.old.
  dir_.Write("contacts.old", "left from before");
  Answer('a', 'b', 'y');
  AnswerTheSort();
  Merge();
  EXPECT_EQ(RowBytes(11), Line({{1, " DOS ERROR  58 "}}));
  EXPECT_EQ(RowBytes(12), Line({{1, " File already exists"}}));
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), contacts);
  EXPECT_EQ(dir_.Read("contacts.old"), "left from before");
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), keywords);

  // keywords.old there: the two files go in together or not at all, so neither is
  // merged, and contacts.old is taken back.
  std::filesystem::remove(dir_.File("contacts.old"));
  dir_.Write("keywords.old", "left from before");
  Answer('a', 'b', 'y');
  AnswerTheSort();
  Merge();
  EXPECT_EQ(RowBytes(11), Line({{1, " DOS ERROR  58 "}}));
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), contacts);
  EXPECT_FALSE(dir_.Exists("contacts.old"));
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), keywords);
  EXPECT_EQ(dir_.Read("keywords.old"), "left from before");
}

// While the counts line shows, another copy stores an edit of a contact, or opens
// CONTACT.DAT and keeps it open: the merged result does not go in over it. The merge
// stops with the sharing conflict, CONTACT.DAT keeps the other copy's edit, and
// contacts.old is taken back, so the next merge is not refused.
TEST_F(MergeTest, AnotherCopyAtWorkDuringTheCountsKeepsItsChange) {
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({baker_}));
  ContactRecord carterMoved = carter_;
  carterMoved.phone.Set("555-7777");
  const std::string original = ContactBytes({carter_, adams_}), edited = ContactBytes({carterMoved, adams_});
  const std::string keywords = dir_.Read("KEYWORD.DAT");
  const struct {
    const char* what;
    bool storesAnEdit, keepsItOpen;
  } others[] = {{"stores an edit", true, false}, {"keeps the file open", false, true}};
  for (const auto& other : others) {
    dir_.Write("CONTACT.DAT", original);
    for (const char* left : {"contacts.old", "keywords.old"}) std::filesystem::remove(dir_.File(left));
    std::unique_ptr<LockHolder> holder;
    AtFirstSleep clock;
    clock.action = [&] {
      if (other.storesAnEdit) StoreAsAnotherCopy(dir_, "CONTACT.DAT", edited);
      if (other.keepsItOpen) holder = std::make_unique<LockHolder>(dir_.File("CONTACT.DAT"));
    };
    SetClock(&clock);
    Answer('a', 'b', 'y');
    keys_.Add(keys::Char('z'), 1000);  // "press any key", held back past the counts' pause
    Merge();
    SetClock(&clock_);
    holder.reset();
    EXPECT_EQ(keys_.Remaining(), 0u) << other.what;
    EXPECT_EQ(RowBytes(11), Line({{1, " DOS ERROR  70 "}})) << other.what;
    EXPECT_EQ(RowBytes(12), Line({{1, " Permission denied"}})) << other.what;
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), other.storesAnEdit ? edited : original) << other.what;
    EXPECT_EQ(dir_.Read("KEYWORD.DAT"), keywords) << other.what;
    EXPECT_FALSE(dir_.Exists("contacts.old")) << other.what;
    EXPECT_EQ(OpenFileCount(), 0) << other.what;
  }
}

TEST_F(MergeTest, AFileInUseIsReportedNotWaitedFor) {
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes({baker_}));
  const std::string contacts = dir_.Read("CONTACT.DAT");
  LockHolder other(dir_.File("CONTACT.DAT"));
  Answer('a', 'b', 'y');
  AnswerTheSort();
  Merge();
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(RowBytes(11), Line({{1, " DOS ERROR  70 "}}));
  EXPECT_EQ(RowBytes(12), Line({{1, " Permission denied"}}));
  other.Release();
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), contacts);
}

}  // namespace
