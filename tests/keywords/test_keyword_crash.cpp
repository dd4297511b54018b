// Keyword replace and remove killed at any moment: KEYWORD.DAT and CONTACT.DAT go in
// together, so the pair is as it was or as the change leaves it, never one without the other.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "records/globals.h"
#include "tests/support/disk_test_support.h"
#include "tests/support/killed_child.h"
#include "tests/support/record_test_support.h"

namespace {

constexpr int kContacts = 20000;
constexpr int kTrials = 12;

struct Change {
  const char* what;
  std::vector<DosKey> keys;
  void (*run)();
  std::string newName;  // "" to remove
};

class KeywordCrashTest : public ContactFileTest {};

TEST_F(KeywordCrashTest, ReplaceAndRemoveKilledAtRandomMomentsKeepThePairAgreeing) {
  std::vector<ContactRecord> contacts = NumberedContacts(kContacts);
  for (std::size_t i = 0; i < contacts.size(); i += 2) contacts[i].keyword2.Set("CLIENT");
  const std::string oldContacts = ContactBytes(contacts);
  const std::string oldKeywords = KeywordBytes({"CLIENT", "ZED", "APPLE"});
  auto contactsWith = [&](const std::string& name) {
    std::vector<ContactRecord> changed = contacts;
    for (std::size_t i = 0; i < changed.size(); i += 2) changed[i].keyword2.Set(name);
    return ContactBytes(changed);
  };
  std::vector<DosKey> replaceKeys = {keys::Enter};
  for (char c : std::string("CUSTOMER")) replaceKeys.push_back(keys::Char(static_cast<std::uint8_t>(c)));
  replaceKeys.push_back(keys::Enter);
  replaceKeys.push_back(keys::Char('p'));
  const Change changes[] = {
      {"replace", replaceKeys, [] { ReplaceKeyword(); }, "CUSTOMER"},
      {"remove", {keys::Enter, keys::Char('y'), keys::Char('y')}, [] { RemoveKeyword(); }, ""},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // The pairs the change may leave: before, after, and after with the keywords sorted.
    const std::string newContacts = contactsWith(change.newName);
    const std::set<std::pair<std::string, std::string>> pairs =
        change.newName.empty()
            ? std::set<std::pair<std::string, std::string>>{{oldKeywords, oldContacts},
                                                            {KeywordBytes({"ZED", "APPLE"}), newContacts}}
            : std::set<std::pair<std::string, std::string>>{
                  {oldKeywords, oldContacts},
                  {KeywordBytes({"CUSTOMER", "ZED", "APPLE"}), newContacts},
                  {KeywordBytes({"APPLE", "CUSTOMER", "ZED"}), newContacts}};
    auto run = [&](double delay) {
      dir_.Write("CONTACT.DAT", oldContacts);
      dir_.Write("KEYWORD.DAT", oldKeywords);
      for (DosKey k : change.keys) keys_.Add(k);
      keys_.Add(keys::Enter, 100000);  // held back past the closing pause
      const double ran = RunInChildKilledAfter(change.run, delay);
      keys_ = ScriptedKeyboard{};
      // The next run that comes to the directory finishes a pair a kill interrupted.
      StartAgainIn(DataPath + "KEYWORD.DAT");
      return ran;
    };
    const double whole = run(-1);
    ASSERT_TRUE(pairs.count({dir_.Read("KEYWORD.DAT"), dir_.Read("CONTACT.DAT")}));
    ASSERT_NE(dir_.Read("CONTACT.DAT"), oldContacts);
    std::mt19937 rng(25);
    std::uniform_real_distribution<double> delay(0, whole * 1.2);
    int before = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
      run(delay(rng));
      const std::pair<std::string, std::string> now{dir_.Read("KEYWORD.DAT"), dir_.Read("CONTACT.DAT")};
      EXPECT_TRUE(pairs.count(now)) << "trial " << trial << ": the pair disagrees";
      before += now.first == oldKeywords;
    }
    RecordProperty(std::string(change.what) + "_before", before);
  }
}

}  // namespace
