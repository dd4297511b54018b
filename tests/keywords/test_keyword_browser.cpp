/*
 * Drives the keyword browser with scripted keys and checks the screen, the beeps and the bytes of
 * KEYWORD.DAT and CONTACT.DAT. The usual path is to store the files, queue keys in keys_ and call
 * Browse; either the browser returns, or the queue runs dry and an exception ends it with the last
 * screen still standing for the checks. Screen and key queue outlive a single run, so loops that
 * count beeps clear the screen between cases. Notices that are gone by the end of a run are caught
 * by a clock installed beforehand. Later tests bring in contacts that carry keywords and a second
 * copy that locks or rewrites the list.
 */
#include "keywords/keyword_panel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/files/host_files.h"
#include "platform/terminal.h"
#include "program/main_loop.h"
#include "records/globals.h"
#include "tests/support/keyword_test_support.h"
#include "tests/support/lock_holder.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

class KeywordBrowserTest : public KeywordTest {
 protected:
  // Runs the browser in `mode` until the script runs out (true) or it returns (false).
  bool Browse(std::string& result, int mode = keyword_mode::kSystem) {
    // Only the end of the script is caught here; any other exception goes on to the test framework
    // and fails the test.
    try {
      KeywordBrowser(result, mode);
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }
  bool Browse(int mode = keyword_mode::kSystem) {
    std::string result;
    return Browse(result, mode);
  }
};

std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Columns 61 to 80 of a row as bytes, code 0 read as the blank it shows.
std::string Panel(int row) { return RowBytes(row).substr(60); }

// A 20-column panel row: `left` and `right` frame bytes around blanks with the texts at
// their screen columns.
std::string PanelRow(char left, char right, std::initializer_list<std::pair<int, std::string>> texts = {}) {
  // Cutting 60 characters makes screen column 61 index 0, so a text given at column 63 lands at
  // index 2 of the result. The frame bytes go in last and replace whatever stood in the two outer
  // columns.
  std::string row = Line(texts).substr(60);
  row.front() = left;
  row.back() = right;
  return row;
}
// 18 line characters between two corners make up the 20 columns of the panel.
std::string PanelEdge(char left, char line, char right) {
  return left + std::string(18, line) + right;
}

constexpr char kDouble = '\xBA', kSingle = '\xB3';
const std::string kMore = " (MORE...)       ";

// The panel takes rows 2 to 23: edge, title, 18 keywords on rows 4 to 21, the (MORE...) row and
// the lower edge. With 20 keywords stored, two do not fit.
TEST_F(KeywordBrowserTest, GoldenSelectionScreen) {
  StoreKeywords(NumberedKeywords(20));
  ASSERT_TRUE(Browse());

  std::vector<std::string> expected;
  expected.push_back(PanelEdge('\xC9', '\xCD', '\xBB'));
  expected.push_back(PanelRow(kDouble, kDouble, {{63, " SELECT KEYWORD "}}));
  for (int k = 1; k <= 18; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "Keyword %02d", k);
    // The pointer has column 63 to itself and the keyword starts at column 65; it stands on the
    // first row when the browser opens.
    expected.push_back(PanelRow(kDouble, kDouble, {{63, k == 1 ? "\x10" : " "}, {65, text}}));
  }
  expected.push_back(PanelRow(kDouble, kDouble, {{63, kMore}}));
  expected.push_back(PanelEdge('\xC8', '\xCD', '\xBC'));
  // The first expected entry belongs to row 2, hence the offset of 2.
  for (int row = 2; row <= 23; ++row)
    EXPECT_EQ(Panel(row), expected[static_cast<std::size_t>(row - 2)]) << "row " << row << "\n"
                                                                    << ScreenText();
  EXPECT_EQ(ScreenRowText(1).rfind(
                " <ESC>│←↕ │<PGUP>│<PGDN>│<SPACE>JUMP│POINT+<ENTER>SELECT│<INS>│<DEL>│<F3>EDIT█", 0),
            0u);
  EXPECT_EQ(ScreenBytes(24, 30, 46), " KEYWORDS SYSTEM ");

  const ColourSchemeItems& c = ColourScheme;
  EXPECT_EQ(Screen().At(2, 61).fg, c.keywordsFg);
  EXPECT_EQ(Screen().At(5, 65).fg, c.keywordsFg);
  EXPECT_EQ(Screen().At(5, 65).bg, c.keywordsBg);
  EXPECT_EQ(Screen().At(4, 63).fg, c.keywordsPointer);
  EXPECT_EQ(Screen().At(4, 63).bg, c.keywordsBg);
  EXPECT_EQ(Screen().At(1, 10).bg, c.altBarBg);
  EXPECT_EQ(Screen().At(24, 35).fg, c.altBarFg);
  // The pointer column of the screen underneath is cleared in the Main Screen colours.
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(Screen().At(row, 3).ch, 0);
    EXPECT_EQ(Screen().At(row, 4).bg, c.mainScreenBg);
  }
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(KeywordBrowserTest, GoldenMainScreenPanel) {
  // One keyword more than the 18 rows hold, so that (MORE...) is due here too. This panel has
  // single frames and no pointer, and its keywords start at column 64, not 65.
  StoreKeywords(NumberedKeywords(19));
  Store(NumberedContacts(3));
  try {
    // No key is queued, so the loop draws the main screen and stops at its first wait for a key.
    MainLoop();
  } catch (const ScriptExhausted&) {
  }
  std::vector<std::string> expected;
  expected.push_back(PanelEdge('\xDA', '\xC4', '\xBF'));
  expected.push_back(PanelRow(kSingle, kSingle, {{65, "\x04 KEYWORDS \x04"}}));
  for (int k = 1; k <= 18; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "Keyword %02d", k);
    expected.push_back(PanelRow(kSingle, kSingle, {{64, text}}));
  }
  expected.push_back(PanelRow(kSingle, kSingle, {{63, kMore}}));
  expected.push_back(PanelEdge('\xC0', '\xC4', '\xD9'));
  for (int row = 2; row <= 23; ++row)
    EXPECT_EQ(Panel(row), expected[static_cast<std::size_t>(row - 2)]) << "row " << row << "\n"
                                                                    << ScreenText();
  EXPECT_EQ(Screen().At(10, 64).fg, ColourScheme.mainScreenFg);
  EXPECT_EQ(Screen().At(10, 64).bg, ColourScheme.mainScreenBg);
  EXPECT_NE(ScreenRowText(24).find("3  RECORDS"), std::string::npos);
}

// first and last are the numbers of the keywords on the page after the keys; a last below first,
// as in 1 to 0, stands for an empty list.
struct PagingCase {
  int keywords;
  std::vector<DosKey> keys;
  int first, last;
  int beeps;
};

// A page has 18 rows but moves by 17, so one keyword stays in view: with 40 keywords PgDn goes
// from 1 to 1 + 17 = 18 and shows 18 to 35. The next would start at 35 and run past the end, so it
// stops at 40 - 18 + 1 = 23 and beeps. PgUp from there gives 23 - 17 = 6.
TEST_F(KeywordBrowserTest, PagingMovesBySeventeenAndBeepsAtTheEnds) {
  using namespace keys;
  const PagingCase cases[] = {
      {5, {}, 1, 5, 0},
      {5, {PgDn}, 1, 5, 1},
      {5, {PgUp}, 1, 5, 1},
      {40, {PgDn}, 18, 35, 0},
      {40, {PgDn, PgDn}, 23, 40, 1},
      {40, {PgDn, PgDn, PgDn}, 23, 40, 2},
      {40, {PgDn, PgDn, PgUp}, 6, 23, 1},
      {40, {PgDn, PgUp}, 1, 18, 0},
      {40, {PgDn, PgUp, PgUp}, 1, 18, 1},
      {0, {PgDn}, 1, 0, 1},
  };
  for (const PagingCase& c : cases) {
    std::string trace = std::to_string(c.keywords) + " keywords:";
    for (DosKey k : c.keys) trace += " " + KeyName(k);
    SCOPED_TRACE(trace);
    StoreKeywords(NumberedKeywords(c.keywords));
    // A new screen model also starts the beep count again, which would otherwise add up over the
    // cases.
    Screen() = ScreenModel{};
    for (DosKey k : c.keys) keys_.Add(k);
    ASSERT_TRUE(Browse());
    EXPECT_EQ(ShownKeywordNumbers(), Range(c.first, c.last));
    EXPECT_EQ(Screen().beeps, c.beeps);
    EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

// The jump ignores case and goes to the first keyword with that initial, so m and M both stop at
// mango, ahead of Mars. A letter without a match beeps once and leaves Apple on top.
TEST_F(KeywordBrowserTest, JumpToALetter) {
  StoreKeywords({"Apple", "Banana", "Cherry", "mango", "Mars", "Zed", "~fam", "~work"});
  struct Case {
    char key;
    std::string top;  // the keyword then on row 4
    int beeps;
  };
  const Case cases[] = {{'m', "mango", 0}, {'M', "mango", 0}, {'~', "~fam", 0}, {'z', "Zed", 0},
                        {'q', "Apple", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key));
    // The notice is wiped before the browser takes its next key, so the final screen cannot show
    // it; this clock keeps the screen as it was at the first pause.
    ScreenAtFirstSleep clock;
    SetClock(&clock);
    Screen() = ScreenModel{};
    keys_.Add({keys::Space, keys::Char(static_cast<std::uint8_t>(c.key))});
    ASSERT_TRUE(Browse());
    // The clock above lives only for this pass of the loop, so the lasting one is put back before
    // it goes.
    SetClock(&clock_);
    EXPECT_EQ(ScreenBytes(4, 65, 78), Kw(c.top));
    EXPECT_EQ(Screen().beeps, c.beeps);
    if (c.beeps) {
      // The notice names the letter in upper case although q was typed.
      EXPECT_NE(clock.screen.find("║ No Q's found! ║"), std::string::npos) << clock.screen;
      EXPECT_EQ(ScreenBytes(1, 2, 6), "<ESC>");  // the bars again
    }
  }
}

// An extended key (F1, an Alt combination) is no initial: it finds nothing, not even a
// damaged record that starts with a zero byte.
TEST_F(KeywordBrowserTest, AnExtendedKeyAtTheJumpFindsNothing) {
  // Records are 14 bytes. The zero record is third, so if a key matched it, it would move to row 4
  // in place of Apple and no beep would sound.
  dir_.Write("KEYWORD.DAT", Kw("Apple") + Kw("Banana") + std::string(14, '\0'));
  for (DosKey key : {keys::F(1), keys::Scan(45) /* Alt+X */}) {
    SCOPED_TRACE(KeyName(key));
    Screen() = ScreenModel{};
    keys_.Add({keys::Space, key});
    ASSERT_TRUE(Browse());
    EXPECT_EQ(ScreenBytes(4, 65, 78), Kw("Apple"));
    EXPECT_EQ(Screen().beeps, 1);
  }
}

// Up on the first row wraps to the last, which is why it picks 18 on the first page and 40 on the
// page of 23 to 40. After PgDn the pointer is on the first row, so Down picks 19 from the page
// that starts at 18. Esc and Left return without a pick and leave the caller's string as it was.
TEST_F(KeywordBrowserTest, EnterPicksTheKeywordOfTheRow) {
  StoreKeywords(NumberedKeywords(40));
  struct Case {
    std::vector<DosKey> keys;
    std::string result;
  };
  using namespace keys;
  const Case cases[] = {
      {{Enter}, Kw("Keyword 01")},
      {{Down, Down, Enter}, Kw("Keyword 03")},
      {{Up, Enter}, Kw("Keyword 18")},
      {{PgDn, Down, Enter}, Kw("Keyword 19")},
      {{PgDn, PgDn, Up, Enter}, Kw("Keyword 40")},
      {{Space, Char('k'), Down, Enter}, Kw("Keyword 02")},
      {{Esc}, "kept"},
      {{Left}, "kept"},
      {{PgDn, Esc}, "kept"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (DosKey k : c.keys) trace += " " + KeyName(k);
    SCOPED_TRACE(trace);
    for (DosKey k : c.keys) keys_.Add(k);
    std::string result = "kept";
    EXPECT_FALSE(Browse(result));
    EXPECT_EQ(result, c.result);
    // A browser that returned too early would leave keys behind, and they would run into the next
    // case.
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

// With five keywords, five Downs put the pointer on the sixth row, which is empty. Enter there
// does not return; the list is drawn again from the top, and the Esc queued behind each script is
// what ends the run.
TEST_F(KeywordBrowserTest, AnEmptyRowOrAnotherKeyShowsTheFirstPageAgain) {
  using namespace keys;
  StoreKeywords(NumberedKeywords(5));
  for (const std::vector<DosKey>& script :
       {std::vector<DosKey>{Down, Down, Down, Down, Down, Enter}, {Home}, {F(1)}, {Tab}}) {
    Screen() = ScreenModel{};
    for (DosKey k : script) keys_.Add(k);
    keys_.Add(Esc);
    std::string result = "kept";
    EXPECT_FALSE(Browse(result));
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(ShownKeywordNumbers(), Range(1, 5));
    EXPECT_EQ(Screen().At(4, 63).ch, 16);  // the pointer back on the first row
  }
}

TEST_F(KeywordBrowserTest, ModesForThePanelAndTheQuietPick) {
  StoreKeywords(NumberedKeywords(3));
  // Anything but the panel call picks; 500 leaves the caller's bars and pointer column.
  for (int mode : {500, 1, 250, 0}) {
    SCOPED_TRACE(mode);
    Screen() = ScreenModel{};
    PrintAt(1, 1, "caller's bar");
    PrintAt(10, 3, "\x10");
    // Mode 250 is given a text other than firstscreen, and the call still has to pick.
    std::string result = mode == 250 ? "not firstscreen" : "";
    ASSERT_TRUE(Browse(result, mode));
    EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
    // Compares two truth values: the caller's bar has to survive in mode 500 and has to be gone in
    // the other modes.
    EXPECT_EQ(ScreenBytes(1, 1, 12) == "caller's bar", mode == 500);
    EXPECT_EQ(Screen().At(10, 3).ch == 16, mode == 500);
  }
  Screen() = ScreenModel{};
  std::string panel = "firstscreen";
  int mode = keyword_mode::kPanel;
  // Called directly, not through Browse: no key is queued, so a wait for one would throw and fail
  // the test.
  KeywordBrowser(panel, mode);  // returns at once
  EXPECT_EQ(panel, "firstscreen");
  EXPECT_EQ(ScreenBytes(4, 64, 73), "Keyword 01");
  EXPECT_EQ(OpenFileCount(), 0);
}

// The p after the text keeps the keyword as typed, where r would put a ~ in front. The new keyword
// goes between Apple and Zed, so the order ignores case; by byte value mango would come after Zed.
TEST_F(KeywordBrowserTest, InsAddsAKeywordAndShowsTheListAgain) {
  StoreKeywords({"Apple", "Zed"});
  keys_.Add(keys::Ins);
  keys_.Type("mango");
  keys_.Add({keys::Enter, keys::Char('p')});
  ASSERT_TRUE(Browse());
  EXPECT_EQ(StoredKeywords(), Padded({"Apple", "mango", "Zed"}));
  EXPECT_EQ(ScreenBytes(5, 65, 78), Kw("mango"));
  EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
}

// Contacts that carry Smith: slots 1 and 3 of one, slot 2 of another; a third carries
// another keyword.
class KeywordChangeTest : public KeywordBrowserTest {
 protected:
  void SetUp() override {
    KeywordBrowserTest::SetUp();
    StoreKeywords({"Apple", "Smith", "Zed"});
    ContactRecord a = Individual("Adams", "Ann");
    a.keyword1.Set("Smith");
    a.keyword2.Set("Zed");
    a.keyword3.Set("Smith");
    ContactRecord b = Individual("Baker", "Bob");
    b.keyword2.Set("Smith");
    ContactRecord c = Individual("Carter", "Cy");
    c.keyword1.Set("SMITH");  // case counts
    c.keyword3.Set("Zed");
    contacts_ = {a, b, c};
    Store(contacts_);
    // The count of changed contacts is shown only in passing, so the screen is kept from the first
    // pause.
    SetClock(&clock_at_pause_);
  }
  void TearDown() override {
    // The clock in use is a member of this class and is destroyed before the base class's members,
    // so the other one goes back in first.
    SetClock(&clock_);
    KeywordBrowserTest::TearDown();
  }
  // Reads the stored contacts at each call, so the result shows the file and not contacts_. Index
  // 0 is Adams, 1 is Baker and 2 is Carter.
  std::vector<std::string> Slots(std::size_t i) const {
    const ContactRecord r = Stored()[i];
    return {r.keyword1.Trimmed(), r.keyword2.Trimmed(), r.keyword3.Trimmed()};
  }
  std::vector<ContactRecord> contacts_;
  ScreenAtFirstSleep clock_at_pause_;
};

// F3 opens the list to choose from, Down and Enter pick Smith, and r makes the typed Smyth
// personal, stored as ~Smyth. Every slot that held Smith follows, while SMITH stays because the
// match is exact.
TEST_F(KeywordChangeTest, ReplaceByAPersonalKeyword) {
  keys_.Add({keys::F(3), keys::Down, keys::Enter});
  keys_.Type("Smyth");
  keys_.Add({keys::Enter, keys::Char('r')});
  ASSERT_TRUE(Browse());
  EXPECT_EQ(StoredKeywords(), Padded({"Apple", "Zed", "~Smyth"}));
  EXPECT_EQ(Slots(0), (std::vector<std::string>{"~Smyth", "Zed", "~Smyth"}));
  EXPECT_EQ(Slots(1), (std::vector<std::string>{"", "~Smyth", ""}));
  EXPECT_EQ(Slots(2), (std::vector<std::string>{"SMITH", "", "Zed"}));
  // Each contact counted once; the other fields of the records untouched.
  const std::vector<std::string> pause = Lines(clock_at_pause_.screen);
  // Three slots change but the count is 2, since Adams carries the keyword twice.
  EXPECT_NE(pause[12].find("║ 2 "), std::string::npos) << clock_at_pause_.screen;
  EXPECT_NE(pause[13].find("║entries found...  ║"), std::string::npos);
  EXPECT_NE(pause[15].find("║Please wait...    ║"), std::string::npos);
  EXPECT_NE(pause[16].find("║working...        ║"), std::string::npos);
  EXPECT_NE(pause[17].find("║Done!             ║"), std::string::npos);
  EXPECT_EQ(Stored()[0].lastName.Trimmed(), "Adams");
  EXPECT_EQ(Stored()[2].keyword1.Text(), contacts_[2].keyword1.Text());
  // Back in the keyword system: its bars and the list, now sorted.
  EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
  // Row 6 is the third keyword: the ~ sorts behind the letters, so the replacement moves from
  // second place to last.
  EXPECT_EQ(ScreenBytes(6, 65, 78), Kw("~Smyth"));
  EXPECT_EQ(ScreenBytes(24, 30, 46), " KEYWORDS SYSTEM ");
  EXPECT_EQ(OpenFileCount(), 0);
}

// The second Enter accepts an empty text. The record is not dropped but stays in the file as a
// blank one, which sorts to the front, so there are still three.
TEST_F(KeywordChangeTest, ABlankReplacementBlanksTheKeywordAndEverySlot) {
  keys_.Add({keys::F(3), keys::Down, keys::Enter, keys::Enter, keys::Char('p')});
  ASSERT_TRUE(Browse());
  EXPECT_EQ(StoredKeywords(), Padded({"", "Apple", "Zed"}));
  EXPECT_EQ(Slots(0), (std::vector<std::string>{"", "Zed", ""}));
  EXPECT_EQ(Slots(1), (std::vector<std::string>{"", "", ""}));
}

TEST_F(KeywordChangeTest, ReplacingAKeywordNoContactCarries) {
  keys_.Add({keys::F(3), keys::Enter});
  keys_.Type("Avocado");
  keys_.Add({keys::Enter, keys::Char('p')});
  ASSERT_TRUE(Browse());
  EXPECT_EQ(StoredKeywords(), Padded({"Avocado", "Smith", "Zed"}));
  EXPECT_EQ(Stored().size(), 3u);
  // The whole file is compared byte by byte, so even a rewrite that changed nothing but padding
  // would show.
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(contacts_));
  const std::vector<std::string> pause = Lines(clock_at_pause_.screen);
  EXPECT_NE(pause[12].find("║Apple             ║"), std::string::npos) << clock_at_pause_.screen;
  EXPECT_NE(pause[13].find("║not found...      ║"), std::string::npos);
}

// A blank slot holds no keyword: replacing a blank keyword fills no empty slot.
TEST_F(KeywordChangeTest, ABlankKeywordIsCarriedByNoContact) {
  // Baker's slots 1 and 3 and Carter's slot 2 are blank, so comparing the texts alone would find
  // the blank keyword in both.
  StoreKeywords({"", "Smith"});
  keys_.Add({keys::F(3), keys::Enter});
  keys_.Type("Filler");
  keys_.Add({keys::Enter, keys::Char('p')});
  ASSERT_TRUE(Browse());
  EXPECT_EQ(StoredKeywords(), Padded({"Filler", "Smith"}));
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(contacts_));
  EXPECT_NE(clock_at_pause_.screen.find("not found..."), std::string::npos);
}

TEST_F(KeywordChangeTest, LeavingTheReplaceAndRemoveListsChangesNothing) {
  const std::string keywords = dir_.Read("KEYWORD.DAT");
  for (DosKey command : {keys::F(3), keys::Del}) {
    // Four Downs go past the three keywords, so Enter falls on an empty row and picks nothing. Esc
    // then leads back to the browser, which is still waiting when the script ends.
    keys_.Add({command, keys::PgDn, keys::Home, keys::Down, keys::Down, keys::Down, keys::Down,
               keys::Enter, keys::Esc});
    ASSERT_TRUE(Browse());
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(dir_.Read("KEYWORD.DAT"), keywords);
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(contacts_));
    EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
    EXPECT_EQ(Screen().beeps, 1);  // PgDn at the end of a short list
    Screen() = ScreenModel{};
  }
}

// The contacts change only after two yes answers, in either case; n or a plain Enter at the first
// question, or n at the second, leaves them alone. The keyword itself goes from the list whatever
// the answers are.
TEST_F(KeywordChangeTest, RemoveAsksBeforeTouchingTheContacts) {
  struct Case {
    std::vector<DosKey> answers;
    bool fromContacts;
  };
  using keys::Char;
  const Case cases[] = {
      {{Char('n')}, false}, {{keys::Enter}, false}, {{Char('y'), Char('n')}, false},
      {{Char('Y'), Char('y')}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    // Two equal keywords show that the removal takes one record and not every match; the two Downs
    // pick the second Smith.
    StoreKeywords({"Apple", "Smith", "Smith", "Zed"});
    Store(contacts_);
    Screen() = ScreenModel{};
    clock_at_pause_.screen.clear();
    keys_.Add({keys::Del, keys::Down, keys::Down, keys::Enter});
    for (DosKey k : c.answers) keys_.Add(k);
    ASSERT_TRUE(Browse());
    EXPECT_EQ(keys_.Remaining(), 0u);
    // Only the picked record goes; the other Smith stays.
    EXPECT_EQ(StoredKeywords(), Padded({"Apple", "Smith", "Zed"}));
    // The temporary file may not be left behind, whichever way the questions were answered.
    EXPECT_FALSE(dir_.Exists("tempkeys.$$$"));
    if (c.fromContacts) {
      EXPECT_EQ(Slots(0), (std::vector<std::string>{"", "Zed", ""}));
      EXPECT_EQ(Slots(1), (std::vector<std::string>{"", "", ""}));
      EXPECT_EQ(Slots(2), (std::vector<std::string>{"SMITH", "", "Zed"}));
    } else {
      EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(contacts_));
    }
    EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(KeywordChangeTest, GoldenPickAndRemovedScreens) {
  const ColourSchemeItems& c = ColourScheme;
  for (DosKey command : {keys::F(3), keys::Del}) {
    Screen() = ScreenModel{};
    // The script ends with the command, so the checks see the list to choose from before anything
    // is picked.
    keys_.Add(command);
    ASSERT_TRUE(Browse());
    EXPECT_EQ(Panel(3), PanelRow(kDouble, kDouble,
                                 {{63, command == keys::Del ? " REMOVE WHAT ? " : " SELECT... "}}));
    EXPECT_EQ(Panel(4), PanelRow(kDouble, kDouble, {{63, "\x10"}, {65, "Apple"}}));
    EXPECT_EQ(Screen().At(4, 63).fg, c.keywordsPointer);
    // This list is drawn in the info colours, unlike the browser's own; only the pointer keeps its
    // foreground.
    EXPECT_EQ(Screen().At(4, 63).bg, c.infoBg);
    EXPECT_EQ(Screen().At(2, 61).fg, c.infoFg);
    for (int row : {1, 24}) {
      EXPECT_EQ(ScreenBytes(row), std::string(80, ' '));
      // The colour string has two characters for each column, so 80 columns need 80 repeats.
      EXPECT_EQ(ScreenRowColours(row), Repeated("F5", 80));
    }
  }

  Screen() = ScreenModel{};
  keys_.Add({keys::Del, keys::Down, keys::Enter});
  ASSERT_TRUE(Browse());
  const std::vector<std::pair<int, std::string>> lines = {
      {3, Kw("Smith")},        {4, "Has been removed"}, {5, "from keyword list."},
      {7, "Would you also"},   {8, "like it removed"},  {9, "from all your"},
      {10, "records ? (y/N)"},
  };
  // Rows without an entry, such as 6 and 11 to 22, have to be blank between the frames, so
  // leftovers of the keyword list would show up.
  for (int row = 3; row <= 22; ++row) {
    std::string text;
    for (const auto& [r, t] : lines)
      if (r == row) text = t;
    EXPECT_EQ(Panel(row), PanelRow(kDouble, kDouble, {{62, text}})) << "row " << row;
  }
  EXPECT_EQ(ScreenBytes(24), std::string(80, ' '));
  EXPECT_EQ(Screen().At(5, 62).bg, c.infoBg);

  // Both answers yes: the count of contacts that carried it, below the questions.
  StoreKeywords({"Apple", "Smith", "Zed"});
  keys_.Add({keys::Down, keys::Enter, keys::Char('y'), keys::Char('y')});
  // RemoveKeyword is called without the browser, hence no Del in the script. Through the browser
  // the list would be drawn over the notice as soon as the last answer was taken.
  RUN_SCRIPT(RemoveKeyword());
  EXPECT_EQ(Panel(10), PanelRow(kDouble, kDouble, {{62, "records ? (y/N)"}}));
  EXPECT_EQ(Panel(12), PanelRow(kDouble, kDouble, {{62, "ARE YOU SURE (y/N)"}}));
  EXPECT_EQ(Panel(13), PanelRow(kDouble, kDouble, {{62, " 2 "}}));
  EXPECT_EQ(Panel(14), PanelRow(kDouble, kDouble, {{62, "entries found..."}}));
  EXPECT_EQ(Panel(16), PanelRow(kDouble, kDouble, {{62, "Please wait..."}}));
}

// Another copy holds KEYWORD.DAT when the removal is to go in, and lets it go at the
// first pause of the notice: the removal is made again and goes in.
TEST_F(KeywordChangeTest, AConflictWhenTheRemovalGoesInWaitsAndMakesItAgain) {
  ReleaseAtFirstSleep clock;
  SetClock(&clock);
  std::unique_ptr<LockHolder> other;
  SetBeforeLockHookForTest([&] {
    // Locks taken earlier, while the list is read and the keyword picked, have to go through, so
    // nothing is held until the script is used up. Once other is set the hook does nothing, which
    // lets the second attempt succeed.
    if (other || keys_.Remaining() != 0) return;  // the answers are in: the removal goes in
    other = std::make_unique<LockHolder>(dir_.File("KEYWORD.DAT"));
    // The clock has to know the holder before the notice pauses, or nobody would let go of the
    // file.
    clock.holder = other.get();
  });
  keys_.Add({keys::Del, keys::Down, keys::Enter, keys::Char('n')});
  ASSERT_TRUE(Browse());
  // The hook refers to locals of this test, so it is taken out before they go.
  SetBeforeLockHookForTest(nullptr);
  // Without this check the test could pass with no conflict at all.
  ASSERT_TRUE(other);
  EXPECT_NE(clock.screen.find("Network file in use"), std::string::npos) << clock.screen;
  EXPECT_EQ(StoredKeywords(), Padded({"Apple", "Zed"}));
  EXPECT_EQ(OpenFileCount(), 0);
}

// Another copy adds a keyword in front of the picked one meanwhile: the picked keyword
// is the one replaced or removed, wherever it now is, never its new neighbour.
TEST_F(KeywordChangeTest, AKeywordAddedMeanwhileByAnotherCopyIsNeverTheOneChanged) {
  // Banana moves Smith from the second record to the third, so a position remembered from the list
  // on the screen would now hit Banana.
  const std::string withBanana = Kw("Apple") + Kw("Banana") + Kw("Smith") + Kw("Zed");
  OtherCopyKeyboard keyboard;  // adds it while the replacement is typed
  SetKeySource(&keyboard);
  keyboard.Add({keys::F(3), keys::Down, keys::Enter});
  keyboard.Type("Smyth");
  keyboard.Add({keys::Enter, keys::Char('p')});
  keyboard.beforeLastKey = [&] { StoreAsAnotherCopy(dir_, "KEYWORD.DAT", withBanana); };
  // EXPECT and not ASSERT, because a failure must not return before keys_ is the key source again:
  // keyboard is a local and would be gone.
  EXPECT_TRUE(Browse());
  SetKeySource(&keys_);
  EXPECT_EQ(StoredKeywords(), Padded({"Apple", "Banana", "Smyth", "Zed"}));

  // Removing: the other copy adds it while the question is answered; the removal is
  // made from the file as it then is.
  StoreKeywords({"Apple", "Smith", "Zed"});
  OtherCopyKeyboard answers;
  SetKeySource(&answers);
  answers.Add({keys::Del, keys::Down, keys::Enter, keys::Char('n')});
  // The last key is the n that answers the question, so the file changes after Smith was picked
  // and before the removal is written.
  answers.beforeLastKey = [&] { StoreAsAnotherCopy(dir_, "KEYWORD.DAT", withBanana); };
  EXPECT_TRUE(Browse());
  SetKeySource(&keys_);
  EXPECT_EQ(StoredKeywords(), Padded({"Apple", "Banana", "Zed"}));
}

// A damaged file's partial record at the end is kept behind the others, as every other
// rewrite of a data file keeps it.
TEST_F(KeywordChangeTest, RemovingKeepsAPartialTail) {
  // Four bytes are less than one 14-byte record, so the tail is no keyword, yet it has to survive
  // the rewrite.
  dir_.Write("KEYWORD.DAT", Kw("Apple") + Kw("Smith") + Kw("Zed") + "tail");
  keys_.Add({keys::Del, keys::Down, keys::Enter, keys::Char('n')});
  ASSERT_TRUE(Browse());
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), Kw("Apple") + Kw("Zed") + "tail");
}

// A damaged KEYWORD.DAT (a NUL record, bytes above 127, a partial tail) is shown and
// browsed without being changed.
TEST_F(KeywordBrowserTest, BrowsingNeverChangesADamagedFile) {
  std::string bytes = Kw("Apple") + std::string(14, '\0') + Kw("\x80\xFE\xFF\x01") + Kw("~\xE9t\xE9");
  // With the four records above this makes 34 whole records, more than a page of 18, so the paging
  // keys have somewhere to go.
  for (int i = 0; i < 30; ++i) bytes += Kw("Keyword " + std::to_string(i));
  bytes += "tail";
  dir_.Write("KEYWORD.DAT", bytes);
  using namespace keys;
  for (const std::vector<DosKey>& script :
       {std::vector<DosKey>{PgDn, PgDn, PgDn, PgUp, PgUp, PgUp, Esc},
        {Space, Char(0xE9), Space, Char('~'), Space, Char(0x80), Esc},
        {Space, Scan(59), Esc},
        {Down, Enter},
        {Up, Enter},
        {F(3), PgDn, PgDn, Esc, Del, PgDn, Esc, Esc}}) {
    Screen() = ScreenModel{};
    for (DosKey k : script) keys_.Add(k);
    std::string result;
    EXPECT_FALSE(Browse(result));
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(dir_.Read("KEYWORD.DAT"), bytes);
    EXPECT_EQ(OpenFileCount(), 0);
  }
  std::string result;
  keys_.Add({Down, Enter});
  Browse(result);
  // The picked record comes back with its full length of 14; treated as a C string it would be
  // empty.
  EXPECT_EQ(result, std::string(14, '\0'));
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class MainScreenKeywordTest : public MainScreenTest {};

TEST_F(MainScreenKeywordTest, RightAndF8OpenTheKeywordSystem) {
  // 45 contacts are more than the 20 of a page, so PgDn leaves the first page and the return to 1
  // to 20 can be seen.
  Store(NumberedContacts(45));
  dir_.Write("KEYWORD.DAT", Kw("Apple") + Kw("Zed"));
  for (DosKey key : {keys::Right, keys::F(8)}) {
    SCOPED_TRACE(KeyName(key));
    Screen() = ScreenModel{};
    keys_.Add({keys::PgDn, key});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(ScreenBytes(3, 63, 78), " SELECT KEYWORD ");
    EXPECT_NE(ScreenRowText(1).find("POINT+<ENTER>SELECT"), std::string::npos);
    EXPECT_EQ(Screen().At(3, 3).ch, 0);  // the list's pointer cleared

    // Leaving, or picking a keyword (the search is still to come), brings the first page.
    for (DosKey leave : {keys::Esc, keys::Enter}) {
      Screen() = ScreenModel{};
      keys_.Add({keys::PgDn, key, leave});
      ASSERT_TRUE(RunUntilKeysRunOut());
      EXPECT_EQ(ShownNumbers(), Range(1, 20));
      EXPECT_NE(ScreenRowText(1).find("<F6>FIND"), std::string::npos);
      // Column 64 is where the main screen's panel puts a keyword, so this also shows that the
      // browser's list with its pointer is gone.
      EXPECT_EQ(ScreenBytes(4, 64, 68), "Apple");
    }
  }
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), Kw("Apple") + Kw("Zed"));
}

}  // namespace
