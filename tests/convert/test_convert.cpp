#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/convert_files.h"
#include "convert/legacy_contact_record.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/stamp.h"
#include "tests/support/killed_child.h"
#include "tests/support/test_machine.h"

namespace {

// The new size is the old plus 60 for a web address, 18 more for each of the two notes and 19 for
// the stamp.
constexpr std::size_t kOld = 418, kNew = 533;

// An old record with every field filled, so that each one's place shows: field k holds
// its letter and the record's number.
std::string OldRecord(int n, const std::string& notes1 = "") {
  const int widths[] = {1, 20, 20, 40, 14, 4, 14, 45, 40, 40, 20, 2, 10, 2, 14, 14, 14, 52, 52};
  std::string bytes;
  char letter = 'a';
  for (int width : widths) {
    std::string value = std::string(1, letter++) + std::to_string(n);
    // The one-character field holds a digit from 1 to 4 instead, for example 4 for record 3 and 1
    // for record 4.
    if (width == 1) value = std::to_string(1 + n % 4);
    // letter has already moved on, so s here means the field marked r, the first of the two notes.
    if (letter == 's' && !notes1.empty()) value = notes1;
    // resize also cuts: in record 10 the first two-character field gets l1, not l10.
    value.resize(static_cast<std::size_t>(width), ' ');
    bytes += value;
  }
  return bytes;
}

// The new record as the table of old and new places makes it, stamp left blank.
std::string ExpectedRecord(const std::string& old) {
  struct Place { std::size_t from, to, width, newWidth; };
  // Fields before offset 158 stay where they are. Those after it move by 60, the width of the new
  // web address, and the second note by 78, as the first note has also grown by 18.
  const Place places[] = {{0, 0, 1, 1},       {1, 1, 20, 20},     {21, 21, 20, 20},  {41, 41, 40, 40},
                          {81, 81, 14, 14},   {95, 95, 4, 4},     {99, 99, 14, 14},  {113, 113, 45, 45},
                          {158, 218, 40, 40}, {198, 258, 40, 40}, {238, 298, 20, 20}, {258, 318, 2, 2},
                          {260, 320, 10, 10}, {270, 330, 2, 2},   {272, 332, 14, 14}, {286, 346, 14, 14},
                          {300, 360, 14, 14}, {314, 374, 52, 70}, {366, 444, 52, 70}};
  std::string record(kNew, ' ');
  for (const Place& p : places) record.replace(p.to, p.width, old.substr(p.from, p.width));
  return record;
}

class ConvertTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    clock_.stepPerRead = 1.0 / 18.2;  // a tick a read, so stamps need no wait
  }
  // Runs the converter with these keys; gives its exit status.
  int Run(std::initializer_list<DosKey> keys) {
    keys_.Add(keys);
    int status = -1;
    RUN_SCRIPT(status = RunConverter());
    EXPECT_EQ(keys_.Remaining(), 0u);
    // This holds for failing runs too: the files must be closed after an error.
    EXPECT_EQ(OpenFileCount(), 0);
    return status;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // Screen rows count from 1 and the vector from 0, so rows[23] is screen row 24.
    for (int row = 1; row <= kScreenRows; ++row) {
      std::string text = ScreenRowText(row);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      rows.push_back(text);
    }
    return rows;
  }
};

TEST_F(ConvertTest, TheOpeningTextAndOnlyTheFourLettersAnswer) {
  EXPECT_EQ(Run({keys::Char('x'), keys::Char('1'), keys::Esc, keys::F(1), keys::Enter, keys::Char('q')}), 0);
  const std::vector<std::string> expected = {
      "This utility converts Rolvane version 2 and prior data files into",
      "version 2.1 format.",
      "",
      " Old format CONTACTS.DAT files become CONTACT.DAT",
      " Old format KEYWORDS.DAT files become KEYWORD.DAT",
      "",
      " Old format CONTACTS.MER files become CONTACT.MER",
      " Old format KEYWORDS.MER files become KEYWORD.MER",
      "",
      " Old format CONTACTS.BAK files become CONTACT.BAK",
      " Old format KEYWORDS.BAK files become KEYWORD.BAK",
      "",
      "The original files are unharmed and retained.",
      "",
      "The files to be converted need to be in the same directory as this",
      "conversion utility. If they are not, then quit this program, move the",
      "files, and start over.",
      "",
      "Press Q to quit",
      "Press D to convert .DAT files",
      "Press M to convert .MER files",
      "Press B to convert .BAK files",
      "", "", ""};
  EXPECT_EQ(Rows(), expected) << ScreenText();
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(ConvertTest, ChoicesNameTheirFileSetsInEitherCase) {
  struct Case { char key; const char* oldContacts; const char* oldKeywords; const char* newContacts; const char* newKeywords; };
  const Case cases[] = {
      {'d', "contacts.dat", "keywords.dat", "contact.dat", "keyword.dat"},
      {'M', "contacts.mer", "keywords.mer", "contact.mer", "keyword.mer"},
      {'b', "contacts.bak", "keywords.bak", "contact.bak", "keyword.bak"},
  };
  for (const Case& c : cases) {
    // In an ASCII letter the bit 0x20 is the case: d, 0x64, becomes D, 0x44.
    for (char key : {c.key, static_cast<char>(c.key ^ 0x20)}) {
      const std::optional<FileSet> set = FileSetFor(keys::Char(static_cast<std::uint8_t>(key)));
      ASSERT_TRUE(set) << key;
      EXPECT_EQ(set->oldContacts, c.oldContacts);
      EXPECT_EQ(set->oldKeywords, c.oldKeywords);
      EXPECT_EQ(set->newContacts, c.newContacts);
      EXPECT_EQ(set->newKeywords, c.newKeywords);
    }
  }
  for (DosKey other : {keys::Char('q'), keys::Char('x'), keys::Esc, keys::F(4)}) EXPECT_FALSE(FileSetFor(other));
}

// Ten old records (4,180 bytes, then half a record) become ten new ones (5,330 bytes),
// field by field, each with its own stamp of the conversion's day and time.
TEST_F(ConvertTest, TenRecordsConvertFieldByFieldWithIncreasingStamps) {
  std::string old;
  // Record 3 has a first note that fills its 52 characters, so a copy that is too short would
  // show.
  for (int n = 1; n <= 10; ++n) old += OldRecord(n, n == 3 ? std::string(52, 'N') : "");
  const std::string keywords = std::string("CLIENTS       FRIENDS       ~PRIVATE      ");
  // The 200 extra bytes are less than a record and are not converted.
  dir_.Write("contacts.dat", old + std::string(200, 'T'));
  dir_.Write("keywords.dat", keywords);
  dir_.Write("CONTACT.DAT", "an earlier conversion");
  const double start = clock_.seconds;
  EXPECT_EQ(Run({keys::Char('d')}), 0);

  const std::string converted = dir_.Read("CONTACT.DAT");
  ASSERT_EQ(converted.size(), 5330u);
  EXPECT_EQ(dir_.Read("keyword.dat"), keywords);
  EXPECT_EQ(dir_.Read("contacts.dat"), old + std::string(200, 'T'));  // the old files stay
  EXPECT_EQ(dir_.Read("keywords.dat"), keywords);
  double lastTime = 0;
  for (int n = 1; n <= 10; ++n) {
    const std::string record = converted.substr((n - 1) * kNew, kNew);
    // The stamp starts at 514 and is checked separately, as ExpectedRecord leaves it blank.
    EXPECT_EQ(record.substr(0, 514), ExpectedRecord(OldRecord(n, n == 3 ? std::string(52, 'N') : "")).substr(0, 514)) << n;
    const std::string stamp = record.substr(514);
    EXPECT_EQ(StampDate(stamp), 20261224) << stamp;
    EXPECT_GT(StampTime(stamp), lastTime) << stamp;
    EXPECT_GE(StampTime(stamp), start - 1) << stamp;
    EXPECT_LE(StampTime(stamp), clock_.seconds) << stamp;
    lastTime = StampTime(stamp);
  }
  EXPECT_EQ(converted.substr(2 * kNew + 374, 70), std::string(52, 'N') + std::string(18, ' '));
  EXPECT_EQ(converted.substr(158, 60), std::string(60, ' '));  // no URL before

  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[21], "        1 file(s) copied");
  EXPECT_EQ(rows[22], "converting number  10  records. working...");
  EXPECT_EQ(rows[23], "done!");
}

TEST_F(ConvertTest, AnEmptyOldFileStillCopiesTheKeywords) {
  dir_.Write("contacts.bak", "");
  dir_.Write("keywords.bak", "CLIENTS       ");
  EXPECT_EQ(Run({keys::Char('B')}), 0);
  EXPECT_TRUE(dir_.Exists("contact.bak"));
  EXPECT_EQ(dir_.Read("contact.bak"), "");
  EXPECT_EQ(dir_.Read("keyword.bak"), "CLIENTS       ");
  const std::vector<std::string> rows = Rows();
  // An old file with no records gives this count line instead of the progress line, and the run
  // still counts as a success.
  EXPECT_EQ(rows[22], "Old file contains  0  records. working...");
  EXPECT_EQ(rows[23], "done!");
}

// The copy of the keyword file says why it failed and the contacts are converted still;
// the exit status tells a script the set is not whole.
TEST_F(ConvertTest, AKeywordCopyThatFailsEndsWithAFailingStatus) {
  dir_.Write("contacts.bak", OldRecord(1));
  dir_.Write("keywords.bak", "CLIENTS       ");
  // Its target a link into a directory that is not there.
  std::filesystem::create_symlink(dir_.File("gone/keyword.bak"), dir_.File("keyword.bak"));
  EXPECT_EQ(Run({keys::Char('b')}), 1);
  EXPECT_EQ(dir_.Read("contact.bak").size(), kNew);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("keyword.bak")));
  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[23], "done!") << ScreenText();
  EXPECT_NE(rows[21], "        1 file(s) copied") << ScreenText();
}

TEST_F(ConvertTest, AMissingOldFileStopsBeforeAnythingIsWritten) {
  // The message names the file that is missing, the first of the two checked.
  EXPECT_EQ(Run({keys::Char('d')}), 1);
  EXPECT_EQ(Rows()[23], "File not found - contacts.dat") << ScreenText();
  dir_.Write("contacts.mer", OldRecord(1));
  EXPECT_EQ(Run({keys::Char('m')}), 1);
  EXPECT_FALSE(dir_.Exists("contact.mer"));
  EXPECT_FALSE(dir_.Exists("keyword.mer"));
  EXPECT_EQ(Rows()[23], "File not found - keywords.mer") << ScreenText();
}

// A clock that fails when the fourth record takes its stamp.
class FailingClock : public FakeClock {
 public:
  int reads = 0;
  double SecondsSinceMidnight() override {
    if (++reads == 4) throw DosError(dos::kDiskFull, "test");
    return FakeClock::SecondsSinceMidnight();
  }
};

// A failure part way (a full disk) leaves the contact file that was there as it was,
// and the records converted so far in the partial file the message names.
TEST_F(ConvertTest, AFailureDuringTheConversionKeepsTheOldFileAndTheRecordsSoFar) {
  FailingClock clock;
  clock.stepPerRead = 1.0 / 18.2;
  SetClock(&clock);
  std::string old;
  for (int n = 1; n <= 6; ++n) old += OldRecord(n);
  dir_.Write("contacts.dat", old);
  dir_.Write("keywords.dat", "");
  dir_.Write("contact.dat", "what the user had");
  EXPECT_EQ(Run({keys::Char('D')}), 1);
  SetClock(&clock_);
  EXPECT_EQ(dir_.Read("contact.dat"), "what the user had");
  const std::string converted = dir_.Read("contact.dat.new");
  ASSERT_EQ(converted.size(), 3 * kNew);
  EXPECT_EQ(converted.substr(2 * kNew, 514), ExpectedRecord(OldRecord(3)).substr(0, 514));
  const std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[21], "converting number  4  records. working...");
  EXPECT_EQ(rows[22], DosErrorMessage(dos::kDiskFull));
  EXPECT_EQ(rows[23], "The records converted so far are in contact.dat.new");
}

// A contact file that is a link to a shared file stays a link: the conversion lands on
// its target, and no partial file is left.
TEST_F(ConvertTest, AContactFileThatIsALinkGetsTheConversionAtItsTarget) {
  dir_.Write("contacts.dat", OldRecord(1));
  dir_.Write("keywords.dat", "");
  dir_.Write("shared.dat", "old");
  std::filesystem::create_symlink("shared.dat", dir_.File("contact.dat"));
  EXPECT_EQ(Run({keys::Char('D')}), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("contact.dat")));
  EXPECT_EQ(dir_.Read("shared.dat").size(), kNew);
  EXPECT_FALSE(dir_.Exists("contact.dat.new"));
}

// Killed at any moment, the conversion leaves contact.dat as it was or complete (never
// empty or part written), keyword.dat as it was or the old keyword file's copy, and
// whole converted records in the partial file beside it.
TEST_F(ConvertTest, KilledAtRandomMomentsTheOldFileStaysOrTheNewOneIsWhole) {
  constexpr int kRecords = 3000;
  constexpr int kTrials = 12;
  std::string old;
  for (int n = 1; n <= kRecords; ++n) old += OldRecord(n);
  dir_.Write("contacts.dat", old);
  dir_.Write("keywords.dat", std::string(14, 'k'));
  const std::string before = std::string(5 * kNew, 'p');
  auto prepare = [&] {
    dir_.Write("contact.dat", before);
    dir_.Write("keyword.dat", "old keywords");
    std::filesystem::remove(dir_.File("contact.dat.new"));
  };
  auto run = [&](double delay) {
    keys_.Add(keys::Char('d'));
    const double ran = RunInChildKilledAfter([] { RunConverter(); }, delay);
    keys_ = ScriptedKeyboard{};
    return ran;
  };
  prepare();
  const double whole = run(-1);
  ASSERT_EQ(dir_.Read("contact.dat").size(), kRecords * kNew);
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> delay(0, whole * 1.2);
  int old_ = 0, converted = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    prepare();
    run(delay(rng));
    const std::string now = dir_.Read("contact.dat");
    if (now == before) ++old_;
    else if (now.size() == kRecords * kNew) ++converted;
    else ADD_FAILURE() << "trial " << trial << ": contact.dat of " << now.size() << " bytes";
    const std::string keywords = dir_.Read("keyword.dat");
    EXPECT_TRUE(keywords == "old keywords" || keywords == std::string(14, 'k')) << "trial " << trial;
    if (dir_.Exists("contact.dat.new")) {
      const std::string partial = dir_.Read("contact.dat.new");
      for (std::size_t at = 0; at + kNew <= partial.size(); at += kNew)
        ASSERT_EQ(partial.substr(at, 514), ExpectedRecord(OldRecord(static_cast<int>(at / kNew) + 1)).substr(0, 514));
    }
  }
  RecordProperty("old", old_);
  RecordProperty("converted", converted);
}

}  // namespace
