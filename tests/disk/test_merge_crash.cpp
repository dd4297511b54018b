// A merge killed at any moment leaves each data file whole and the two agreeing:
// CONTACT.DAT and KEYWORD.DAT both as they were or both merged (then sorted), never missing.
#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disk/disk_utilities.h"
#include "disk/merge.h"
#include "disk/merge_records.h"
#include "disk/public_merge.h"
#include "tests/support/disk_test_support.h"
#include "tests/support/killed_child.h"

namespace {

constexpr int kContacts = 20000;
constexpr int kTrials = 12;

class MergeCrashTest : public DiskTest {
 protected:
  // Runs the merge in a child process killed after `delay` seconds (never when
  // negative); returns how long it ran.
  double RunKilledAfter(double delay) {
    keys_.Add({keys::Char('y'), keys::Char('a'), keys::Char('b'), keys::Char('y')});
    keys_.Add(keys::Enter, 10 * kContacts);  // the re-sort's closing key, after its passes
    const double ran = RunInChildKilledAfter([] { MergeFromFloppy(); }, delay);
    keys_ = ScriptedKeyboard{};
    return ran;
  }
  void Prepare() {
    for (const char* name : {"contacts.old", "keywords.old", "temp.$$$"})
      std::filesystem::remove(dir_.File(name));
    dir_.Write("CONTACT.DAT", current_);
    dir_.Write("KEYWORD.DAT", keywords_);
  }
  std::string current_, keywords_;
};

TEST_F(MergeCrashTest, KilledAtRandomMoments) {
  // The current file out of order, so that merged and sorted are told apart; every
  // other source record a newer copy of a current one.
  std::mt19937 rng(15);
  std::vector<ContactRecord> current = NumberedContacts(kContacts);
  std::shuffle(current.begin(), current.end(), rng);
  std::vector<ContactRecord> source;
  for (int i = 0; i < kContacts; ++i) {
    ContactRecord r = i % 2 == 0 ? current[static_cast<std::size_t>(i)]
                                 : Individual("New " + std::to_string(i), "N");
    source.push_back(WithStamp(r, "12-24-2030 3600"));
  }
  current_ = ContactBytes(current);
  keywords_ = KeywordBytes({"Zebra", "Apple"});
  dir_.Write(Floppy("CONTACT.BAK"), ContactBytes(source));
  dir_.Write(Floppy("KEYWORD.BAK"), KeywordBytes({"Mango"}));

  const std::vector<ContactRecord> merged = MergeContactRecords(current, source, true).records;
  std::vector<ContactRecord> sorted = merged;
  std::stable_sort(sorted.begin(), sorted.end(), [](const ContactRecord& a, const ContactRecord& b) {
    return UpperCase(FilingName(a)) < UpperCase(FilingName(b));
  });
  // The two files go in together, then are sorted one after the other: keywords first.
  const std::string keywordsMerged = KeywordBytes({"Zebra", "Apple", "Mango"}),
                    keywordsSorted = KeywordBytes({"Apple", "Mango", "Zebra"});
  const std::set<std::pair<std::string, std::string>> pairs{{current_, keywords_},
                                                            {ContactBytes(merged), keywordsMerged},
                                                            {ContactBytes(merged), keywordsSorted},
                                                            {ContactBytes(sorted), keywordsSorted}};

  Prepare();
  const double whole = RunKilledAfter(-1);
  ASSERT_TRUE(dir_.Read("CONTACT.DAT") == ContactBytes(sorted));
  ASSERT_EQ(dir_.Read("KEYWORD.DAT"), KeywordBytes({"Apple", "Mango", "Zebra"}));

  std::uniform_real_distribution<double> delay(0, whole * 1.2);
  for (int trial = 0; trial < kTrials; ++trial) {
    Prepare();
    RunKilledAfter(delay(rng));
    ASSERT_TRUE(dir_.Exists("CONTACT.DAT") && dir_.Exists("KEYWORD.DAT")) << "trial " << trial;
    StartAgainIn(DataPath + "CONTACT.DAT");
    EXPECT_TRUE(pairs.count({dir_.Read("CONTACT.DAT"), dir_.Read("KEYWORD.DAT")})) << "trial " << trial;
  }
}

// A backup or public merge files killed at any moment: the two files on the drive are
// both as they were or both new, never one of each.
TEST_F(MergeCrashTest, CopiesToADriveKilledAtRandomMomentsKeepThePairAgreeing) {
  std::vector<ContactRecord> contacts = NumberedContacts(kContacts);
  for (std::size_t i = 0; i < contacts.size(); i += 2) contacts[i].keyword1.Set("Apple");
  dir_.Write("CONTACT.DAT", ContactBytes(contacts));
  dir_.Write("KEYWORD.DAT", KeywordBytes({"Apple", "Zebra"}));
  const struct {
    const char* what;
    const char *contactFile, *keywordFile;
    void (*run)();
  } copies[] = {
      {"backup", "CONTACT.BAK", "KEYWORD.BAK", [] { BackupToFloppy(); }},
      {"public merge files", "CONTACT.MER", "KEYWORD.MER", [] { WritePublicMergeFiles("contact.dat"); }},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.what);
    const std::pair<std::string, std::string> old{"old contacts", "old keywords"};
    auto run = [&](double delay) {
      dir_.Write(Floppy(c.contactFile), old.first);
      dir_.Write(Floppy(c.keywordFile), old.second);
      keys_.Add(keys::Char('a'));
      RunInChildKilledAfter(c.run, delay);
      keys_ = ScriptedKeyboard{};
      StartAgainIn("A:\\" + std::string(c.contactFile));
      return std::pair<std::string, std::string>{dir_.Read(Floppy(c.contactFile)), dir_.Read(Floppy(c.keywordFile))};
    };
    const auto start = std::chrono::steady_clock::now();
    const std::pair<std::string, std::string> made = run(-1);
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(made.first, old.first);
    ASSERT_NE(made.second, old.second);
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> delay(0, whole);
    for (int trial = 0; trial < kTrials; ++trial) {
      const auto now = run(delay(rng));
      EXPECT_TRUE(now == old || now == made) << "trial " << trial << ": the pair disagrees";
    }
  }
}

}  // namespace
