/*
 * Checks a sort of the contact file that behaves like a bubble sort which can be stopped between
 * passes. The reference is a literal pass: neighbours are exchanged only when the left key is
 * greater, so equal keys keep their order. OrderAfterPasses is compared with such passes directly,
 * and SortContacts through the file it leaves, with Esc scripted to arrive before a chosen pass.
 * The fixture moves the clock at each reading so that the keyboard is looked at before every pass;
 * one test turns this off.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "contact_file/sort.h"
#include "contact_file/sort_keys.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

// Names chosen to collide: case variants, leading spaces, accented small and capital
// letters (130 é, 144 É, 132 ä, 142 Ä, 129 ü, 154 Ü), prefixes of one another.
const std::vector<std::string> kNames = {
    "smith", "SMITH", "Smith", " SMITH", "  adams", "ADAMS", "\x82mile", "\x90MILE",
    "EMILE", "\x84rger", "\x8eRGER", "ACME", "ACME CORP", "Acme", "", "zed", "O'Brien",
    "9 Lives", "\x81" "ber", "\x9a" "BER", "Zz"};

std::vector<ContactRecord> RandomContacts(std::mt19937& rng, int n) {
  std::uniform_int_distribution<std::size_t> name(0, kNames.size() - 1);
  std::uniform_int_distribution<int> category(0, 3);
  std::vector<ContactRecord> records;
  for (int i = 0; i < n; ++i) {
    const int c = category(rng);
    // The four categories give both kinds of contact, plain and personal: 0 is an individual, 1 an
    // organization, and 2 and 3 are the same two marked personal.
    const bool organization = c % 2 == 1, personal = c >= 2;
    ContactRecord r = organization ? Organization(kNames[name(rng)], "", personal)
                                   : Individual(kNames[name(rng)], "Pat", "", personal);
    // The field that is not the filing name must play no part.
    if (organization) r.lastName.Set(kNames[name(rng)]);
    else r.organization.Set(kNames[name(rng)]);
    // The tag records the starting position, which tells records with equal keys apart when their
    // order is checked.
    records.push_back(Tagged(r, i));
  }
  return records;
}

class SortTest : public ContactFileTest {
 protected:
  // Every pass is a millisecond of work, so the keyboard is looked at before each one.
  void SetUp() override {
    ContactFileTest::SetUp();
    clock_.steadyStepPerRead = 0.001;
  }
  void ExpectStored(const std::vector<ContactRecord>& expected, const std::string& what) {
    const std::vector<ContactRecord> stored = Stored();
    // The bytes decide the result; the tags are printed because they show at a glance which
    // records changed places.
    EXPECT_EQ(ContactBytes(stored), ContactBytes(expected))
        << what << "\n stored: " << Tags(stored) << "\n wanted: " << Tags(expected);
  }
};

TEST(OrderAfterPasses, MatchesLiteralPassesForEveryNumberOfPasses) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const int n = static_cast<int>(rng() % 40);
    std::vector<std::string> keys;
    // Five letters with or without an X make only ten different keys for up to 39 entries, so ties
    // are frequent and an unstable order is caught.
    for (int i = 0; i < n; ++i) keys.push_back(std::string(1, static_cast<char>('A' + rng() % 5)) +
                                               (rng() % 3 ? "" : "X"));
    std::vector<long> literal(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) literal[i] = i;
    // The comparison comes before the next pass is made, so zero passes must give the untouched
    // order. Going to n + 1 shows that further passes change nothing once the list is sorted.
    for (long passes = 0; passes <= n + 1; ++passes) {
      EXPECT_EQ(OrderAfterPasses(keys, passes), literal) << "n=" << n << " passes=" << passes;
      for (int j = 0; j + 1 < n; ++j)
        if (keys[literal[j]] > keys[literal[j + 1]]) std::swap(literal[j], literal[j + 1]);
    }
  }
}

TEST(SortKeys, WholeFieldForTheSortTrimmedForTheInsert) {
  ContactRecord person = Individual(" \x82mile", "Ann");
  ContactRecord firm = Organization("acme corp");
  firm.lastName.Set("ZZZ");
  // The sort key keeps the leading blank and the full field: 1 + 5 + 14 = 20 characters. The
  // insert key drops the outer blanks, so the two can place such a name differently.
  EXPECT_EQ(SortKey(person), " \x90MILE" + std::string(14, ' '));
  EXPECT_EQ(InsertKey(person), "\x90MILE");
  // An organization is keyed by its 40-character name, 9 + 31, and the ZZZ in its last name plays
  // no part.
  EXPECT_EQ(SortKey(firm), "ACME CORP" + std::string(31, ' '));
  EXPECT_EQ(InsertKey(firm), "ACME CORP");
  EXPECT_EQ(InsertKey(Individual("", "Ann")), "");
}

// The file after Esc at the start of pass k + 1 is what k literal passes make of it; with
// no Esc the result is the stable sort by key.
TEST_F(SortTest, EscAfterAnyPassLeavesWhatThoseLiteralPassesLeave) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 60; ++round) {
    const std::vector<ContactRecord> original = RandomContacts(rng, static_cast<int>(rng() % 10));
    const long n = static_cast<long>(original.size());
    for (long k = 0; k <= n; ++k) {
      // Each round starts again from the unsorted file, since the previous one has left its own
      // passes in it.
      Store(original);
      // With k empty looks and one look a pass, Esc is read just before pass k + 1. When k equals
      // n there is no Esc, and Enter answers the wait that follows the last pass.
      if (k < n) keys_.Add(keys::Esc, static_cast<int>(k));
      else keys_.Add(keys::Enter, static_cast<int>(n));  // after the last pass
      RUN_SCRIPT(SortContacts());
      EXPECT_EQ(keys_.Remaining(), 0u);
      EXPECT_EQ(OpenFileCount(), 0);
      ExpectStored(LiteralPasses(original, k),
                   "round " + std::to_string(round) + ", Esc before pass " + std::to_string(k + 1));
    }
    std::vector<ContactRecord> stable = original;
    std::stable_sort(stable.begin(), stable.end(), [](const ContactRecord& a, const ContactRecord& b) {
      return NaiveSortKey(a) < NaiveSortKey(b);
    });
    // This relies on the loop's last round, k = n, whose complete sort is still in the file.
    ExpectStored(stable, "full sort, round " + std::to_string(round));
  }
}

struct SortCase {
  const char* what;
  std::vector<ContactRecord> before;
  std::vector<int> order;  // the tags, in the order the sort leaves them
};

TEST_F(SortTest, EdgeCases) {
  // Keys compare by byte value after capitals are made: a blank comes before 9 and 9 before B,
  // while the accented capital comes after Z. ACME comes before ACME CORP because its padding
  // holds a blank where the other has C.
  const std::vector<SortCase> cases = {
      {"case variants keep their order",
       {Tagged(Individual("smith", "A"), 0), Tagged(Individual("SMITH", "B"), 1),
        Tagged(Individual("Adams", "C"), 2), Tagged(Individual("Smith", "D"), 3)},
       {2, 0, 1, 3}},
      {"the individual ACME before the organization ACME CORP",
       {Tagged(Organization("ACME CORP"), 0), Tagged(Individual("ACME", "Al"), 1)},
       {1, 0}},
      {"a leading space sorts ahead of letters and digits",
       {Tagged(Individual("Baker", "A"), 0), Tagged(Individual("9 Lives", "B"), 1),
        Tagged(Individual(" Young", "C"), 2)},
       {2, 1, 0}},
      {"accented small letters sort as their capitals, after Z",
       {Tagged(Individual("\x82mile", "A"), 0), Tagged(Individual("Zorn", "B"), 1),
        Tagged(Individual("\x90MILE", "C"), 2), Tagged(Individual("Emile", "D"), 3)},
       {3, 1, 0, 2}},
      {"a single record", {Tagged(Individual("Solo", "A"), 0)}, {0}},
      {"an empty file", {}, {}},
  };
  for (const SortCase& c : cases) {
    Store(c.before);
    keys_.Add(keys::Enter, static_cast<int>(c.before.size()));
    // A new screen clears the text and the beep count of the previous case, so that one beep can
    // be expected each time.
    Screen() = ScreenModel{};
    RUN_SCRIPT(SortContacts());
    std::vector<ContactRecord> expected;
    for (int tag : c.order) expected.push_back(c.before[static_cast<std::size_t>(tag)]);
    ExpectStored(expected, c.what);
    EXPECT_EQ(RowBytes(20).substr(36, 7), " DONE! ") << c.what;
    EXPECT_EQ(RowBytes(21).substr(36, 7), "any key") << c.what;
    EXPECT_EQ(Screen().beeps, 1) << c.what;
    // Fewer than two records make no comparison, so the counter never shows.
    if (c.before.size() < 2) {
      EXPECT_EQ(RowBytes(17).substr(21, 11), std::string(11, ' ')) << c.what;
    }
  }
}

TEST_F(SortTest, ScreenOfAFinishedSort) {
  std::vector<ContactRecord> records = NumberedContacts(12);
  // Reversed order is the longest case: the record that belongs first moves up one place a pass
  // and needs 11 passes, yet the counter is still expected to reach 12.
  std::reverse(records.begin(), records.end());
  Store(records);
  keys_.Add(keys::Enter, 12);
  RUN_SCRIPT(SortContacts());

  const std::string top = "\xC9" + std::string(43, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(43, '\xCD') + "\xBC";
  const std::string side = "\xBA" + std::string(43, ' ') + "\xBA";
  EXPECT_EQ(RowBytes(12), Line({{18, top}}));
  EXPECT_EQ(RowBytes(13), Line({{18, side}, {22, "Hold on while file is re-sorted..."}}));
  EXPECT_EQ(RowBytes(14), Line({{18, bottom}, {26, " <ESC> to stop at next pass "}}));
  EXPECT_EQ(RowBytes(16), Line({{18, top}}));
  EXPECT_EQ(RowBytes(17), Line({{18, side}, {22, "pass number  12  of  12 "}}));
  EXPECT_EQ(RowBytes(18), Line({{18, bottom}}));
  EXPECT_EQ(RowBytes(20), Line({{37, " DONE! "}}));
  EXPECT_EQ(RowBytes(21), Line({{37, "any key"}}));
  const Cell& done = Screen().At(20, 38);
  EXPECT_EQ(done.fg, ColourScheme.infoFg);
  EXPECT_EQ(done.bg, ColourScheme.infoBg);
  EXPECT_EQ(Screen().At(17, 22).bg, ColourScheme.infoBg);
  EXPECT_EQ(Screen().beeps, 1);
  // The wait for a key after the last pass is not counted as a look, so the number equals the
  // number of passes.
  EXPECT_EQ(keys_.Polls(), 12);  // one look at the keyboard a pass
  ExpectStored(NumberedContacts(12), "sorted");
}

// Passes that take no time are not worth a look each: the keyboard is looked at at the
// first pass only, and the counter still ends on the last pass.
TEST_F(SortTest, PassesThatTakeNoTimeLookAtTheKeyboardOnce) {
  clock_.steadyStepPerRead = 0;
  std::vector<ContactRecord> records = NumberedContacts(300);
  std::reverse(records.begin(), records.end());
  Store(records);
  // The 1000 exceeds the number of passes, so Enter is left for the final wait even if each pass
  // were to look.
  keys_.Add(keys::Enter, 1000);
  RUN_SCRIPT(SortContacts());
  EXPECT_EQ(keys_.Polls(), 1);
  EXPECT_EQ(RowBytes(17).substr(21, 26), "pass number  300  of  300 ");
  EXPECT_EQ(RowBytes(20).substr(36, 7), " DONE! ");
  ExpectStored(NumberedContacts(300), "sorted");
}

TEST_F(SortTest, EscDuringPassThreeOfFortyStopsBeforePassFour) {
  std::mt19937 rng(3);
  std::vector<ContactRecord> records = NumberedContacts(40);
  std::shuffle(records.begin(), records.end(), rng);
  Store(records);
  // The look before pass 1 finds nothing and the one before pass 2 takes x. Pass 3 again finds
  // nothing and the look before pass 4 gets Esc, so exactly three passes are made.
  keys_.Add(keys::Char('x'), 1);  // any other key is read and thrown away
  keys_.Add(keys::Esc, 1);
  RUN_SCRIPT(SortContacts());
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(RowBytes(17).substr(21, 24), "pass number  3  of  40  ");
  // A stopped sort returns at once: no DONE! notice, no beep and no wait for another key.
  EXPECT_EQ(RowBytes(20), std::string(80, ' '));
  EXPECT_EQ(Screen().beeps, 0);
  EXPECT_EQ(OpenFileCount(), 0);
  ExpectStored(LiteralPasses(records, 3), "three passes");
}

TEST_F(SortTest, EscBeforeTheFirstPassLeavesTheFileUntouched) {
  std::vector<ContactRecord> records = NumberedContacts(5);
  std::reverse(records.begin(), records.end());
  Store(records);
  // Comparing raw bytes covers the tail as well, which a comparison of whole records would miss.
  const std::string before = dir_.Read("CONTACT.DAT") + "tail";  // a partial record too
  dir_.Write("CONTACT.DAT", before);
  keys_.Add(keys::Esc);
  RUN_SCRIPT(SortContacts());
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
}

}  // namespace
