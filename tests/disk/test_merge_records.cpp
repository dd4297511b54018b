// The merge's record work: duplicates, replacing by stamp, new keywords, and what the
// public merge files hold, against the rules written out plainly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "disk/merge_records.h"
#include "disk/public_merge.h"
#include "records/stamp.h"
#include "tests/support/contact_fixtures.h"

namespace {

// The phone doubles as a marker: records of one person with equal stamps still differ in it, so a
// comparison of their bytes tells which copy survived a merge.
ContactRecord Person(const std::string& last, const std::string& first,
                     const std::string& organization = "", const std::string& stamp = "",
                     const std::string& phone = "") {
  ContactRecord r = Individual(last, first, phone);
  r.organization.Set(organization);
  r.stamp.Set(stamp);
  return r;
}

KeywordRecord Keyword(const std::string& text) {
  KeywordRecord k;
  k.text.Set(text);
  return k;
}

// Comparing whole records as bytes makes a difference in any field count, not just in the names
// that decide a duplicate.
std::string Bytes(const std::vector<ContactRecord>& records) { return ContactBytes(records); }

std::vector<std::string> Texts(const std::vector<KeywordRecord>& keywords) {
  std::vector<std::string> texts;
  for (const KeywordRecord& k : keywords) texts.push_back(k.text.Text());
  return texts;
}

// The merge as its rules describe it, pass by pass, one record at a time.
std::string Stripped(const std::string& text) {
  // Blanks alone are cut, at both ends: for "  ADAMS " first is 2 and the last letter is at 6, so
  // five characters are kept.
  std::size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text has to leave here, because substr with npos as its start would
  // throw.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
// Two blank names count as equal, so records with nothing in all three fields are duplicates of
// each other. Phone and stamp play no part.
bool SameKey(const ContactRecord& a, const ContactRecord& b) {
  return UpperCase(Stripped(a.lastName.Text())) == UpperCase(Stripped(b.lastName.Text())) &&
         UpperCase(Stripped(a.firstName.Text())) == UpperCase(Stripped(b.firstName.Text())) &&
         UpperCase(Stripped(a.organization.Text())) == UpperCase(Stripped(b.organization.Text()));
}
// The plain quadratic version that the random test holds MergeContactRecords against. It is kept
// simple on purpose of comparison: each source record is looked at once, in order, and is added,
// used as a replacement or dropped.
ContactMerge LiteralMerge(const std::vector<ContactRecord>& current,
                          const std::vector<ContactRecord>& source, bool replaceIfNewer) {
  ContactMerge m;
  m.records = current;
  for (const ContactRecord& s : source) {
    bool duplicate = false;
    // The search runs over current and not over m.records, so a source record added earlier never
    // makes a later one a duplicate. Two source copies of a person who is not in current are both
    // added.
    for (const ContactRecord& c : current)
      if (SameKey(c, s)) duplicate = true;
    if (!duplicate) {
      m.records.push_back(s);
      ++m.added;
    } else if (replaceIfNewer) {
      // This search runs over m.records, so a later source copy is weighed against whatever an
      // earlier one put there. Added records stand behind the current ones, so the first match is
      // always in a current record's place.
      for (ContactRecord& k : m.records) {
        if (!SameKey(k, s)) continue;
        const double sd = StampDate(s.stamp.Text()), kd = StampDate(k.stamp.Text());
        // The second number decides between equal dates alone: "11-30-2026 10" beats "01-02-2025
        // 3600.5" by its date although 10 is the smaller number. Equal stamps keep the record
        // already there.
        if (sd > kd || (sd == kd && StampTime(s.stamp.Text()) > StampTime(k.stamp.Text()))) {
          k = s;
          ++m.replaced;
        }
        // The search ends at the first match whether or not it was replaced, so a second current
        // record with the same key stays as it is.
        break;
      }
    }
  }
  return m;
}

// The first two share a date and differ by half a unit, which a comparison in whole numbers would
// miss. The third has a later date and a smaller second number, so the date has to be compared
// first.
const std::string kOld = "01-02-2025 3600", kNew = "01-02-2025 3600.5", kNewer = "11-30-2026 10";

// The expected result lists the records in file order: a replacement keeps the place of the record
// it replaces, and additions go to the end.
struct Case {
  const char* what;
  std::vector<ContactRecord> current, source;
  bool replace;
  std::vector<ContactRecord> result;
  long added, replaced;
};

TEST(MergeContactRecords, DuplicatesAndReplacements) {
  const ContactRecord ann = Person("Adams", "Ann", "Acme", kOld, "1");
  // Stripped and upper-cased, its three names equal those of ann, so it is a duplicate with a
  // later stamp.
  const ContactRecord annNewer = Person("  ADAMS ", "ann", " acme", kNew, "2");
  const ContactRecord annNewest = Person("adams", "ANN  ", "ACME", kNewer, "3");
  const ContactRecord annTwin = Person("Adams", "Ann", "Acme", kOld, "twin");
  const ContactRecord bob = Person("Baker", "Bob", "", kOld);
  const ContactRecord blank = Person("Adams", "Ann", "Acme", "", "blank");
  const ContactRecord otherFirst = Person("Adams", "Anna", "Acme", kNew);
  // The order of the source decides the count. With annNewest first, it replaces ann and annNewer
  // is then older than what is there, giving 1. With annNewer first, both are newer in their turn,
  // giving 2.
  const std::vector<Case> cases = {
      {"case and blanks make a duplicate", {ann}, {annNewer}, false, {ann}, 0, 0},
      {"a newer duplicate replaces", {ann, bob}, {annNewer}, true, {annNewer, bob}, 0, 1},
      {"an older duplicate does not", {annNewer}, {ann}, true, {annNewer}, 0, 0},
      {"equal stamps keep the current record", {ann}, {annTwin}, true, {ann}, 0, 0},
      {"a blank stamp is older than any", {blank}, {ann}, true, {ann}, 0, 1},
      {"a blank source stamp never replaces", {ann}, {blank}, true, {ann}, 0, 0},
      {"only the first of two current records is replaced", {ann, annTwin}, {annNewer}, true,
       {annNewer, annTwin}, 0, 1},
      {"two source duplicates: the place ends up holding the newest", {ann},
       {annNewest, annNewer}, true, {annNewest}, 0, 1},
      {"two source duplicates, newest last: both replace", {ann}, {annNewer, annNewest}, true,
       {annNewest}, 0, 2},
      {"source duplicates of each other are all added", {bob}, {ann, annNewer}, true,
       {bob, ann, annNewer}, 2, 0},
      {"a different first name is no duplicate", {ann}, {otherFirst}, true, {ann, otherFirst}, 1, 0},
      {"merging the current file into itself adds nothing", {ann, bob}, {ann, bob}, true,
       {ann, bob}, 0, 0},
      {"an empty source", {ann, bob}, {}, true, {ann, bob}, 0, 0},
      {"an empty current file takes everything", {}, {ann, annNewer}, true, {ann, annNewer}, 2, 0},
  };
  for (const Case& c : cases) {
    const ContactMerge m = MergeContactRecords(c.current, c.source, c.replace);
    EXPECT_EQ(Bytes(m.records), Bytes(c.result)) << c.what;
    EXPECT_EQ(m.added, c.added) << c.what;
    EXPECT_EQ(m.replaced, c.replaced) << c.what;
  }
}

// Random small files of names that differ in case and blanks, with few stamps, so that
// every rule meets every other.
TEST(MergeContactRecords, GivesWhatTheLiteralMergeGives) {
  // The fixed seed repeats the same files on each run of one build, so a reported trial number can
  // be found again.
  std::mt19937 rng(2026);
  // These eight spellings fold to three last names: LEE, KIM and blank. With three first names and
  // two organizations there are 18 different keys at most, so files of up to 12 records collide
  // often.
  const std::vector<std::string> lasts{"Lee", "lee", " LEE", "Lee  ", "Kim", "kIm ", "", " "};
  const std::vector<std::string> firsts{"Jo", "JO", " jo", "", "Al"};
  const std::vector<std::string> organizations{"", "Acme", "ACME ", " acme"};
  const std::vector<std::string> stamps{"", kOld, kNew, kNewer, "12-31-2024 86399.9", "01-02-2025"};
  auto pick = [&rng](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  // Builds a file of 0 to most records, the empty file included. The index goes in as the phone,
  // which tells apart records that are otherwise alike.
  auto file = [&](int most) {
    std::vector<ContactRecord> records;
    const int n = std::uniform_int_distribution<int>(0, most)(rng);
    for (int i = 0; i < n; ++i)
      records.push_back(Person(pick(lasts), pick(firsts), pick(organizations), pick(stamps),
                               std::to_string(i)));
    return records;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const std::vector<ContactRecord> current = file(12), source = file(12);
    // Both settings run on the same pair of files, so a mismatch in one of them points at the
    // replacing step.
    for (bool replace : {false, true}) {
      const ContactMerge fast = MergeContactRecords(current, source, replace);
      const ContactMerge literal = LiteralMerge(current, source, replace);
      ASSERT_EQ(Bytes(fast.records), Bytes(literal.records)) << "trial " << trial;
      ASSERT_EQ(fast.added, literal.added) << "trial " << trial;
      ASSERT_EQ(fast.replaced, literal.replaced) << "trial " << trial;
    }
  }
}

// Nothing added means the capital spelling was taken for a duplicate, so upper-casing has to cover
// the accented bytes too. The letter after each \x escape is not a hex digit; one that was would
// be read as part of the escape.
TEST(MergeContactRecords, AccentedLettersMatchTheirCapitals) {
  // é (130) and É (144), ñ (164) and Ñ (165) in code page 437.
  const ContactRecord small = Person("M\x82ndez", "Se\xA4or"), capital = Person("M\x90NDEZ", "SE\xA5OR");
  EXPECT_EQ(MergeContactRecords({small}, {capital}, false).added, 0);
}

// Blanks and case are ignored, but the tilde is part of the text: "~Tennis" is a different keyword
// from "Tennis".
TEST(MergeKeywordRecords, AddsOnlyKeywordsNotAlreadyThere) {
  const auto merged = MergeKeywordRecords(
      {Keyword("Golf"), Keyword("~Family")},
      {Keyword(" GOLF"), Keyword("~family "), Keyword("Tennis"), Keyword("~Tennis"), Keyword("tennis")});
  // Source keywords are tested against the current file only, so both spellings of
  // tennis come in; a personal keyword is one like any other.
  EXPECT_EQ(Texts(merged), Texts({Keyword("Golf"), Keyword("~Family"), Keyword("Tennis"),
                                  Keyword("~Tennis"), Keyword("tennis")}));
  EXPECT_EQ(Texts(MergeKeywordRecords({}, {})), std::vector<std::string>{});
}

// Five contacts go in and two come out, in their old order. The tilde is recognised behind leading
// blanks as well, and a record whose category is '7' is left out like the personal ones.
TEST(PublicMerge, PersonalRecordsAndKeywordsStayOut) {
  ContactRecord pub = Person("Public", "Pat");
  pub.keyword1.Set("Golf");
  pub.keyword2.Set("  ~Family");
  pub.keyword3.Set("~Secret");
  ContactRecord org = Organization("Acme");
  org.keyword2.Set("golf ");
  const ContactRecord personal = Individual("Private", "Pia", "", true);
  ContactRecord personalOrg = Organization("Hidden", "", true);
  personalOrg.keyword1.Set("Chess");
  ContactRecord odd = Person("Odd", "Otto");
  odd.category.bytes[0] = '7';

  // The filtered contacts are also the input for the keywords below; with the unfiltered list,
  // personalOrg would bring Chess in.
  const std::vector<ContactRecord> contacts =
      PublicMergeContacts({personal, pub, personalOrg, org, odd});
  ContactRecord pubOut = pub;
  pubOut.keyword2.Clear();
  pubOut.keyword3.Clear();
  EXPECT_EQ(Bytes(contacts), Bytes({pubOut, org}));

  // Chess only a personal record carries; Golf is carried in two spellings and written
  // once, as KEYWORD.DAT has it; a personal keyword never goes.
  const auto keywords = PublicMergeKeywords(
      {Keyword("Chess"), Keyword("~Family"), Keyword("GOLF"), Keyword("Tennis"), Keyword("~Secret")},
      contacts);
  EXPECT_EQ(Texts(keywords), Texts({Keyword("GOLF")}));
}

// Matching here is exact, unlike in the merge: "golf" fails by its case and " Golf" by its leading
// blank. The keyword is passed as the field's own text, and the one match sits in the third slot.
TEST(PublicMerge, KeywordExtractComparesAllFourteenCharacters) {
  ContactRecord exact = Person("Exact", "E"), other = Person("Other", "O"),
                third = Person("Third", "T");
  exact.keyword3.Set("Golf");
  other.keyword1.Set("golf");
  third.keyword2.Set(" Golf");
  const std::string golf = Keyword("Golf").text.Text();
  EXPECT_EQ(Bytes(RecordsWithKeyword({other, exact, third}, golf)), Bytes({exact}));
  // Esc at the first pick leaves the keyword empty, which no record carries.
  EXPECT_TRUE(RecordsWithKeyword({other, exact, third}, "").empty());
}

}  // namespace
