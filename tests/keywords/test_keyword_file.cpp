/*
 * Exercises sorting, paging, adding and first-letter lookup of the 14-byte keywords held in
 * KEYWORD.DAT. Each test writes the file, calls the routine under test, then compares the stored
 * bytes, the screen cells or the returned position with what is expected. Sorting is judged
 * against a slow exchange sort kept here, so the two must agree on ties as well as on order.
 * Keystrokes are queued before the call that reads them.
 */
#include "keywords/keyword_file.h"
#include "keywords/keyword_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/keyword_test_support.h"

namespace {

using KeywordFileTest = KeywordTest;

// n passes of j = 1 .. n - 1 over 14-character texts, exchanging j and j + 1 when j's
// upper-cased text is greater, byte by byte as unsigned codes.
std::vector<std::string> LiteralKeywordPasses(std::vector<std::string> texts) {
  const std::size_t n = texts.size();
  for (std::size_t pass = 1; pass <= n; ++pass) {
    // With j counted from 0, j + 1 < n stops at the last neighbouring pair.
    for (std::size_t j = 0; j + 1 < n; ++j) {
      const std::string a = UpperCase(texts[j]);
      const std::string b = UpperCase(texts[j + 1]);
      bool greater = false;
      // Reads 14 positions whatever the text's length, so callers must pad the texts first.
      for (std::size_t i = 0; i < 14; ++i) {
        // Plain char may be signed, which would put \x82 (130) below the letters instead of after
        // them.
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y) {
          greater = x > y;
          break;
        }
      }
      // Only a strictly greater text moves, so equal ones keep their file order: Apple, Mango,
      // apple becomes Apple, apple, Mango.
      if (greater) std::swap(texts[j], texts[j + 1]);
    }
  }
  return texts;
}

// Identifies the file itself rather than its contents, so a replacement holding the same bytes
// still shows up.
ino_t Inode(const std::string& hostPath) {
  struct stat st {};
  stat(hostPath.c_str(), &st);
  return st.st_ino;
}

TEST_F(KeywordFileTest, SortLeavesWhatTheLiteralPassesLeave) {
  std::vector<std::vector<std::string>> cases = {
      {"Apple", "Mango", "zebra"},
      {"zebra", "Mango", "Apple"},
      {"Apple", "Mango", "apple"},  // equal under upper case: never exchanged
      {"apple", "APPLE", "Apple"},
      {"~family", "zeta", "9lives", "Apple", "~Work", "0800"},
      {std::string(14, '\0'), "\x82mile", "Zed", "\x90mile", "", "  lead", "\xFF"},
      {},
      {"solo"},
  };
  // The fixed seed gives the same texts on every run. Upper-cased, the nine letters below fall to
  // six, so there are at most 6 * 6 * 6 = 216 different keys for 300 texts and ties are certain.
  std::mt19937 random(7);
  std::vector<std::string> many;
  const std::string letters = "aAbBcC~9 ";
  for (int i = 0; i < 300; ++i) {
    std::string text;
    for (int j = 0; j < 3; ++j) text += letters[random() % letters.size()];
    many.push_back(text);
  }
  cases.push_back(many);

  for (const auto& texts : cases) {
    SCOPED_TRACE(texts.size() > 0 ? texts[0] + "... (" + std::to_string(texts.size()) + ")" : "empty");
    StoreKeywords(texts);
    SortKeywordFile();
    EXPECT_EQ(StoredKeywords(), LiteralKeywordPasses(Padded(texts)));
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(KeywordFileTest, SortWritesNothingForASortedFileAndKeepsAPartialTail) {
  const std::string sorted = Kw("Apple") + Kw("mango") + Kw("Zed") + "tail";
  dir_.Write("KEYWORD.DAT", sorted);
  // Taken after the write and before the sort, since equal bytes alone could not show that the
  // file was left in place.
  const ino_t before = Inode(dir_.File("KEYWORD.DAT"));
  SortKeywordFile();
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), sorted);
  EXPECT_EQ(Inode(dir_.File("KEYWORD.DAT")), before);

  // Out of order this time: the two whole keywords change places while the four odd bytes stay at
  // the end.
  dir_.Write("KEYWORD.DAT", Kw("Zed") + Kw("Apple") + "tail");
  SortKeywordFile();
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), Kw("Apple") + Kw("Zed") + "tail");
}

TEST_F(KeywordFileTest, PageAndMoreMarker) {
  enum Marker { kUntouched, kMore, kBlank };
  struct Case {
    int keywords;
    long first, last;
    Marker marker;
  };
  // The marker depends on last against the keyword count: below it shows more (18 of 19), equal to
  // it blanks the area (18 of 18), and beyond it leaves the area alone (18 of 17).
  const Case cases[] = {
      {5, 1, 18, kUntouched}, {5, 1, 5, kBlank},   {0, 1, 0, kBlank},
      {17, 1, 18, kUntouched}, {18, 1, 18, kBlank}, {19, 1, 18, kMore},
      {40, 1, 18, kMore},     {40, 18, 35, kMore},  {40, 23, 40, kBlank},
      {40, 30, 47, kUntouched},  // a jump near the end runs past the last keyword
  };
  const std::string more = " (MORE...)       ";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keywords) + " keywords, " + std::to_string(c.first) + "-" +
                 std::to_string(c.last));
    StoreKeywords(NumberedKeywords(c.keywords));
    Screen() = ScreenModel{};
    // Fills the marker area with x so that an untouched area can be told from a blanked one.
    PrintAt(22, 63, std::string(17, 'x'));
    ShowKeywordPage(4, 65, c.first, c.last);

    const std::string marker = ScreenBytes(22, 63, 79);
    EXPECT_EQ(marker, c.marker == kMore ? more : c.marker == kBlank ? std::string(17, ' ')
                                                                    : std::string(17, 'x'));
    // Clips the page to the keywords that exist: for 30-47 of 40, numbers 30 to 40 are shown and
    // rows 15 to 21 hold NUL bytes, not spaces.
    const long shownLast = std::min<long>(c.last, c.keywords);
    EXPECT_EQ(ShownKeywordNumbers(), Range(static_cast<int>(c.first), static_cast<int>(shownLast)));
    // Rows past the end of the file show blank entries.
    for (long k = shownLast + 1; k <= c.last && 4 + k - c.first <= 21; ++k)
      EXPECT_EQ(ScreenBytes(static_cast<int>(4 + k - c.first), 65, 78), std::string(14, '\0'));
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(KeywordFileTest, AddNewKeyword) {
  struct Case {
    std::vector<std::string> before;
    std::string typed;
    std::vector<DosKey> answer;
    std::vector<std::string> after;
  };
  using keys::Char;
  // Answer p stores the text as typed and r puts ~ in front, in either case; other keys are passed
  // over until one of them comes. The result is held to 14 characters, so r keeps only 13 of the
  // typed ones. The list ends up sorted, with a new keyword after an equal one already there.
  const Case cases[] = {
      {{"Apple", "Mango"}, "zebra", {Char('p')}, {"Apple", "Mango", "zebra"}},
      {{"Apple", "Mango"}, "apple", {Char('P')}, {"Apple", "apple", "Mango"}},
      {{}, "Solo", {Char('p')}, {"Solo"}},
      {{"Apple"}, "ABCDEFGHIJKLMNOP", {Char('r')}, {"Apple", "~ABCDEFGHIJKLM"}},
      {{"Apple"}, "ABCDEFGHIJKLMNOP", {Char('p')}, {"ABCDEFGHIJKLMN", "Apple"}},
      {{"Zed"}, "Family", {Char('x'), keys::Enter, keys::F(1), Char('R')}, {"Zed", "~Family"}},
      {{"Zed"}, "", {Char('p')}, {"", "Zed"}},
      {{"Zed"}, "\x82t\xE9", {Char('p')}, {"Zed", "\x82t\xE9"}},  // CP437 bytes as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StoreKeywords(c.before);
    Screen() = ScreenModel{};
    keys_.Type(c.typed);
    keys_.Add(keys::Enter);
    for (DosKey k : c.answer) keys_.Add(k);
    RUN_SCRIPT(AddNewKeyword());
    // Nothing left over proves that the whole script was read, including the keys that are not
    // answers.
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(StoredKeywords(), Padded(c.after));
    EXPECT_EQ(ScreenBytes(20, 63, 74), " Hold on... ");
    EXPECT_EQ(Screen().At(20, 63).bg, ColourScheme.warningBg);
    EXPECT_EQ(Screen().At(18, 61).ch, 218);  // a single frame
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

// Unlike a sort alone, adding does not keep the odd bytes: the file ends as exactly two whole
// keywords, in order.
TEST_F(KeywordFileTest, AddingReplacesAPartialTail) {
  dir_.Write("KEYWORD.DAT", Kw("Zed") + "tail");
  keys_.Type("Apple");
  keys_.Add({keys::Enter, keys::Char('p')});
  RUN_SCRIPT(AddNewKeyword());
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), Kw("Apple") + Kw("Zed"));
}

TEST_F(KeywordFileTest, FindByLetter) {
  StoreKeywords({"Apple", "mango", "Mars", "Zed", "~fam", "~work"});
  // Positions count from 1 and the first match wins, so m gives mango at 2 and not Mars at 3. No
  // match, or an empty letter, gives 0.
  const std::pair<std::string, long> cases[] = {
      {"m", 2}, {"M", 2}, {"a", 1}, {"z", 4}, {"~", 5}, {"q", 0}, {"1", 0}, {"", 0},
  };
  for (const auto& [typed, expected] : cases) {
    // A fresh copy, because the call upper-cases its argument in place.
    std::string letter = typed;
    EXPECT_EQ(FindKeywordByLetter(DataPath + "KEYWORD.DAT", letter), expected) << typed;
    EXPECT_EQ(letter, UpperCase(typed));
  }
  StoreKeywords({});
  std::string letter = "a";
  EXPECT_EQ(FindKeywordByLetter(DataPath + "keyword.dat", letter), 0);
  EXPECT_EQ(OpenFileCount(), 0);
}

}  // namespace
