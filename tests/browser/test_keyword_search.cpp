/*
 * Drives the keyword search with scripted keys over a stored contact file and checks what it
 * leaves on the screen and on disk. A test stores contacts, queues keys and starts the search,
 * which copies the carriers of the keyword into a result file and lists them. When the keys run
 * out, an exception thrown at the next key read stops the program where it waits, so the list or
 * record view is still on the screen and the result file still exists. A search that returns by
 * itself has ended, and its file should be gone. Screens that vanish before that point are caught
 * by a clock or terminal that records them, so those must be installed before the search starts.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/keyword_search.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/lock_holder.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

// Padded with blanks to the 14 bytes of a keyword field, because the count line and the notices
// print the field at its full width.
const std::string kCustomer = "CUSTOMER      ";

// Takes the record by value and returns the changed copy, so calls can be nested to fill two slots
// of one contact. A slot other than 1 or 2 means the third.
ContactRecord With(ContactRecord r, int slot, const std::string& keyword = kCustomer) {
  (slot == 1 ? r.keyword1 : slot == 2 ? r.keyword2 : r.keyword3).Set(keyword);
  return r;
}

// n numbered contacts, every one carrying the keyword, between others that do not.
std::vector<ContactRecord> Carrying(int n) {
  // Numbered contact k ends up at index 2k - 1, after its "Other" neighbour, so records[1], [3]
  // and [5] are the first three carriers. Tests that pick or drop a contact by index rely on this.
  std::vector<ContactRecord> records;
  for (const ContactRecord& r : NumberedContacts(n)) {
    records.push_back(Individual("Other", "Not", "", true));
    // The size is odd here (1, 3, 5, ...), so the slots run 2, 1, 3 and then repeat. With three or
    // more contacts, every keyword slot has to be searched to find them all.
    records.push_back(With(r, 1 + static_cast<int>(records.size()) % 3));
  }
  return records;
}

// A fake clock that keeps every screen the program paused on.
class ScreensAtSleep : public FakeClock {
 public:
  std::vector<std::string> screens;
  void Sleep(double s) override {
    // Saves the screen before the clock moves on, since a notice is replaced after its pause. A
    // screen equal to the one just before is not kept twice.
    if (screens.empty() || screens.back() != ScreenText()) screens.push_back(ScreenText());
    FakeClock::Sleep(s);
  }
  bool Showed(const std::string& text) const {
    for (const std::string& screen : screens)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& screen : screens) all += screen + "\n----\n";
    return all;
  }
};

// Every screen that reached the terminal.
class FramesTerminal : public Terminal {
 public:
  std::vector<std::string> frames;
  // The model passed in is ignored: the text comes from the global screen, the same source the
  // tests read afterwards.
  void Present(const ScreenModel&) override { frames.push_back(ScreenText()); }
  void Bell() override {}
  void Suspend() override {}
  void Resume() override {}
  bool Showed(const std::string& text) const {
    for (const std::string& frame : frames)
      if (frame.find(text) != std::string::npos) return true;
    return false;
  }
};

// The count line on row 24, in the band of the bar.
std::string CountLine() { return RowBytes(24).substr(5, 49); }

// Holds what the search tests share: running the search to the end of its keys, reading the result
// file and editing a contact while the data file changes underneath.
class KeywordSearchTest : public MainScreenTest {
 protected:
  // Runs the search and stops it where it waits for one more key; false if it ended.
  bool SearchUntilKeysRunOut(const std::string& keyword = kCustomer) {
    try {
      KeywordSearch(keyword);
    } catch (const ScriptExhausted&) {
      // Running out of keys is the normal end for a test that wants to look at a waiting screen.
      // Open files are counted only on the other path, after a search that returned.
      return true;
    }
    EXPECT_EQ(OpenFileCount(), 0);
    return false;
  }
  std::vector<ContactRecord> Results() const { return Stored("tempcont.$$$"); }
  // Edits the first name of the first result while another copy of the program leaves
  // `meanwhile` in CONTACT.DAT before the form is saved.
  void EditFirstResultWhile(const std::vector<ContactRecord>& meanwhile) {
    // A keyboard with a hook before its last key replaces the fixture's, and must be swapped back
    // at the end because it is local to this method.
    OtherCopyKeyboard keyboard;
    SetKeySource(&keyboard);
    keyboard.Add({keys::Enter, keys::F(3), keys::Down, keys::Down, keys::Enter});
    keyboard.Type("Anne");
    keyboard.Add({keys::Esc, keys::F(2)});
    // The last key is F2, which saves. The other copy's data is therefore in place after the
    // typing is done but before the edit is written.
    keyboard.beforeLastKey = [&] { Store(meanwhile); };
    try {
      KeywordSearch(kCustomer);
    } catch (const ScriptExhausted&) {
    }
    SetKeySource(&keys_);
  }
};

TEST_F(KeywordSearchTest, TheListOfTheContactsCarryingTheKeyword) {
  const std::vector<ContactRecord> contacts = {
      With(Individual("Adams", "Al"), 3),
      Individual("Baker", "Bo"),
      With(Individual("Carter", "Cy"), 2, "customer"),  // case counts
      With(With(Organization("Delta Corp", "555-0199", true), 1), 3),  // counted once
      With(Individual("Evans", "Ed"), 2, "~CUSTOMER"),
      With(Individual("Fox", "Fay"), 2),
  };
  Store(contacts);
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  // With no keys queued, the search stops at its first key read, with the list just drawn and the
  // pointer on the first row.
  ASSERT_TRUE(SearchUntilKeysRunOut());

  EXPECT_NE(clock.screen.find("║ Hang on... searching for CUSTOMER" + std::string(11, ' ') + "║"), std::string::npos)
      << clock.screen;
  // The records are compared byte for byte and in file order: the contact with the keyword in two
  // slots appears once, and the lower-case and "~" forms are left out.
  EXPECT_EQ(ContactBytes(Results()), ContactBytes({contacts[0], contacts[3], contacts[5]}));
  EXPECT_EQ(CountLine(), " 3  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER      ");
  EXPECT_EQ(Screen().At(24, 6).bg, ColourScheme.altBarBg);
  EXPECT_EQ(RowBytes(3), Line({{1, "\xB3"}, {3, "\x10"}, {5, "Adams"}, {25, "Al"}, {80, "\xB3"}}));
  EXPECT_EQ(RowBytes(4), Line({{1, "\xB3"}, {5, "Delta Corp"}, {45, "555-0199"}, {80, "\xB3"}}));
  EXPECT_EQ(RowBytes(5), Line({{1, "\xB3"}, {5, "Fox"}, {25, "Fay"}, {80, "\xB3"}}));
  EXPECT_EQ(RowBytes(2), "\xDA" + std::string(78, '\xC4') + "\xBF");
  // Searching backwards from position 0 can match only at the start, so this is a test that the
  // bar begins with the text.
  EXPECT_EQ(ScreenRowText(1).rfind(" <ESC>│←↕ │<PGDN>│<PGUP>│<ENTER>FULL RECORD│<SPACE>JUMP│<F4>PRINT█", 0), 0u)
      << ScreenRowText(1);
  EXPECT_EQ(Screen().At(1, 1).bg, ColourScheme.altBarBg);
  EXPECT_NEAR(clock.steady, 1.0, 0.05);
}

TEST_F(KeywordSearchTest, NoRecordsWithTheKeyword) {
  Store({Individual("Adams", "Al"), With(Individual("Baker", "Bo"), 1, "FRIEND")});
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  // False means the search returned without asking for a key: an empty result shows its notice and
  // leaves.
  EXPECT_FALSE(SearchUntilKeysRunOut());
  EXPECT_EQ(RowBytes(12).substr(11, 57),
            "\xBA There are no records with keyword -> CUSTOMER      " + std::string(3, ' ') + "\xBA");
  EXPECT_EQ(Screen().At(12, 14).bg, ColourScheme.warningBg);
  EXPECT_FALSE(dir_.Exists("tempcont.$$$"));
  EXPECT_NEAR(clock.steady, 3.0, 0.05);  // the one-second notice, then two
}

// One run of the list: how many results it has, the keys pressed, the first and last numbers then
// shown, and the beeps heard.
struct PagingCase {
  int results;
  std::vector<DosKey> keys;
  int first, last;
  int beeps;
};

// Another copy started in the same scratch directory has its list open: this copy's
// list takes a name of its own, so neither shows or replaces the other's.
TEST_F(KeywordSearchTest, AnotherCopysListIsNeverThisCopys) {
  const std::string others = ContactBytes({With(Individual("Other", "Copy"), 1)});
  dir_.Write("tempcont.$$$", others);
  // The lock stands for the other copy's open list. It lasts until the end of the test, so this
  // search finds the plain name taken.
  LockHolder otherCopy(dir_.File("tempcont.$$$"));
  Store({With(Individual("Mine", "Only"), 2)});
  ASSERT_TRUE(SearchUntilKeysRunOut());
  EXPECT_EQ(RowBytes(3).substr(4, 4), "Mine");
  // The process number makes the second name differ between running copies; the file of the other
  // copy must still hold its own bytes.
  EXPECT_EQ(ResultFileName(), "tempcont." + std::to_string(getpid()) + ".$$$");
  EXPECT_EQ(dir_.Read("tempcont.$$$"), others);
}

TEST_F(KeywordSearchTest, Paging) {
  using namespace keys;
  // A page holds 20 rows and stops at the last full one. With 45 results PgDn goes from 1 to 21,
  // and the next stops at 26 instead of 41 and beeps. PgUp from 26 goes to 6, and again to 1 with
  // a beep. End and Home do not beep.
  const PagingCase cases[] = {
      {7, {PgDn}, 1, 7, 1},         {7, {End}, 1, 7, 0},           {7, {PgUp}, 1, 7, 1},
      {45, {PgDn}, 21, 40, 0},      {45, {PgDn, PgDn}, 26, 45, 1}, {45, {End}, 26, 45, 0},
      {45, {End, PgUp}, 6, 25, 0},  {45, {End, PgUp, PgUp}, 1, 20, 1},
      {45, {End, Home}, 1, 20, 0},  {45, {End, Tab}, 26, 45, 0},
  };
  for (const PagingCase& c : cases) {
    std::string trace = std::to_string(c.results) + " results:";
    for (DosKey k : c.keys) trace += " " + KeyName(k);
    SCOPED_TRACE(trace);
    Store(Carrying(c.results));
    // A fresh screen clears the beep count and the rows of the case before, so each case is judged
    // alone.
    Screen() = ScreenModel{};
    for (DosKey k : c.keys) keys_.Add(k);
    ASSERT_TRUE(SearchUntilKeysRunOut());
    EXPECT_EQ(ShownNumbers(), Range(c.first, c.last));
    EXPECT_EQ(Screen().beeps, c.beeps);
  }
}

TEST_F(KeywordSearchTest, JumpFoundAndNotFound) {
  std::vector<ContactRecord> contacts = Carrying(30);
  // The two names are added after 30 numbered results and become results 31 and 32, so a jump to Z
  // has to leave the first page.
  contacts.push_back(With(Individual("Zed", "Zo"), 1));
  contacts.push_back(With(Individual("Zulu", "Zi"), 2));
  Store(contacts);
  keys_.Add({keys::Space, keys::Char('z')});
  ASSERT_TRUE(SearchUntilKeysRunOut());
  EXPECT_EQ(RowBytes(3).substr(4, 4), "Zed ");
  EXPECT_EQ(RowBytes(4).substr(4, 4), "Zulu");
  EXPECT_EQ(RowBytes(2), "\xC9" + std::string(78, '\xCD') + "\xBB");  // the frame comes back double

  ScreensAtSleep clock;
  SetClock(&clock);
  keys_.Add({keys::PgDn, keys::Space, keys::Char('q')});
  ASSERT_TRUE(SearchUntilKeysRunOut());
  EXPECT_TRUE(clock.Showed("║  No records start with Q !  ║")) << clock.All();
  // There are 32 results, so the last page starts at 13. Its final two rows are Zed and Zulu,
  // which carry no number, hence the range ends at 30.
  EXPECT_EQ(ShownNumbers(), Range(13, 30));  // the same page, redrawn
  EXPECT_EQ(RowBytes(2), "\xDA" + std::string(78, '\xC4') + "\xBF");
}

TEST_F(KeywordSearchTest, TheRecordViewPagesThroughTheResults) {
  Store(Carrying(25));
  struct Case {
    std::vector<DosKey> keys;
    int shown;
  };
  using namespace keys;
  // The pointer starts on the first row of a page and wraps: Up from row 1 of the first page gives
  // result 20, and from the top of page 6 to 25 gives result 25. Keys the record view has no use
  // for leave the same record showing.
  const Case cases[] = {
      {{Down, Enter}, 2},
      {{PgDn, Up, Enter}, 25},
      {{PgDn, Up, Enter, PgDn}, 6},  // past the last: the first of the page it came from
      {{Enter, PgUp}, 25},           // before the first: the last
      {{Enter, PgDn, PgDn, PgUp}, 2},
      {{Up, Enter}, 20},
      {{Enter, Char('x'), F(1), Home}, 1},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (DosKey k : c.keys) trace += " " + KeyName(k);
    SCOPED_TRACE(trace);
    for (DosKey k : c.keys) keys_.Add(k);
    ASSERT_TRUE(SearchUntilKeysRunOut());
    char name[32];
    std::snprintf(name, sizeof name, "First %04d Contact %04d", c.shown, c.shown);
    EXPECT_EQ(RowBytes(3).substr(4, 23), name) << ScreenText();
    EXPECT_NE(ScreenRowText(1).find("│<PGDN>NEXT│<PGUP>PREVIOUS│<F3>EDIT"), std::string::npos);
    EXPECT_EQ(RowBytes(2), "\xDA" + std::string(78, '\xC4') + "\xBF");
  }
  // Esc in the record view goes back to the list, not out of the search, so the run still ends
  // waiting for a key.
  keys_.Add({Enter, Esc});
  ASSERT_TRUE(SearchUntilKeysRunOut());
  EXPECT_EQ(ShownNumbers(), Range(1, 20));
}

TEST_F(KeywordSearchTest, EscLeavesAndDeletesTheResultFile) {
  // The scratch directory is set apart from the data directory, to show which of the two the
  // result file goes to.
  ScratchPath = dir_.Dos() + "SCRATCH\\";
  std::filesystem::create_directory(dir_.File("SCRATCH"));
  Store(Carrying(3));
  keys_.Add(keys::PgDn);
  // This run is cut off with its list open, so its file remains. Each search below starts with a
  // key that leaves, and must delete the file.
  ASSERT_TRUE(SearchUntilKeysRunOut());
  EXPECT_TRUE(dir_.Exists("SCRATCH/tempcont.$$$"));
  EXPECT_FALSE(dir_.Exists("tempcont.$$$"));
  for (DosKey leave : {keys::Esc, keys::Left}) {
    keys_.Add(leave);
    EXPECT_FALSE(SearchUntilKeysRunOut());
    EXPECT_FALSE(dir_.Exists("SCRATCH/tempcont.$$$"));
  }
}

TEST_F(KeywordSearchTest, AnEditIsStoredAsItIsAndTheListMadeAgain) {
  Store(Carrying(3));
  const std::vector<ContactRecord> before = Stored();
  // Down picks result 2, Enter opens it and F3 edits it. Two Downs and Enter reach the first name,
  // and Esc then F2 finish and save.
  keys_.Add({keys::Down, keys::Enter, keys::F(3), keys::Down, keys::Down, keys::Enter});
  keys_.Type("Second");  // over "First 0002"
  keys_.Add({keys::Esc, keys::F(2)});
  FramesTerminal terminal;
  SetTerminal(&terminal);
  ASSERT_TRUE(SearchUntilKeysRunOut());
  SetTerminal(nullptr);
  std::vector<ContactRecord> expected = before;
  // Result 2 is stored record 4, index 3. Typing replaces six characters in place, so "First 0002"
  // becomes "Second0002". All other bytes of the file must be as before.
  expected[3].firstName.Set("Second0002");  // the stamp stays
  EXPECT_EQ(ContactBytes(Stored()), ContactBytes(expected));
  EXPECT_EQ(Results()[1].firstName.Trimmed(), "Second0002");
  EXPECT_EQ(ShownNumbers(), Range(1, 3));
  EXPECT_EQ(RowBytes(4).substr(24, 10), "Second0002");
  // The notice has been overwritten by the time the keys run out, so it is looked for among the
  // recorded frames.
  EXPECT_TRUE(terminal.Showed("║ Hang on... building revised list. "));
  EXPECT_EQ(RowBytes(13).find("Re-Sort"), std::string::npos);
}

TEST_F(KeywordSearchTest, AnEditThatRemovesTheKeywordEndsTheSearch) {
  // Baker is the only carrier, with the keyword in slot 2. Once that slot is blanked, the list
  // made again is empty and the search ends as if nothing had been found.
  Store({Individual("Adams", "Al"), With(Individual("Baker", "Bo"), 2)});
  keys_.Add({keys::Enter, keys::F(3), keys::F(8), keys::Down, keys::Enter, keys::Char('d'), keys::F(2)});
  FramesTerminal terminal;
  SetTerminal(&terminal);
  EXPECT_FALSE(SearchUntilKeysRunOut());
  SetTerminal(nullptr);
  EXPECT_EQ(Stored()[1].keyword2.Text(), std::string(14, ' '));
  EXPECT_FALSE(dir_.Exists("tempcont.$$$"));
  EXPECT_TRUE(terminal.Showed("Hang on... building revised list. "));
  EXPECT_NE(ScreenText().find("There are no records with keyword -> CUSTOMER"), std::string::npos);
}

TEST_F(KeywordSearchTest, AnAbandonedEditChangesNothing) {
  Store(Carrying(2));
  const std::string before = dir_.Read("CONTACT.DAT");
  keys_.Add({keys::Enter, keys::F(3), keys::Down, keys::Enter});
  keys_.Type("Zz");
  // The second Esc takes the place of the F2 that would save, so the file must stay identical.
  keys_.Add({keys::Esc, keys::Esc});
  ScreensAtSleep clock;
  SetClock(&clock);
  ASSERT_TRUE(SearchUntilKeysRunOut());
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  EXPECT_TRUE(clock.Showed("│ Record Has Not Been Changed...        │")) << clock.All();
  EXPECT_EQ(ShownNumbers(), Range(1, 2));
}

TEST_F(KeywordSearchTest, EqualNamesDoNotMakeTheEditLandOnTheOtherContact) {
  // The two differ only in their phone numbers. A save that looked the contact up by name alone
  // could change the first one.
  const ContactRecord first = With(Individual("Smith", "Ann", "555-0001"), 1);
  const ContactRecord second = With(Individual("Smith", "Ann", "555-0002"), 1);
  Store({first, second});
  keys_.Add({keys::Down, keys::Enter, keys::F(3)});
  for (int i = 0; i < 12; ++i) keys_.Add(keys::Down);
  keys_.Add(keys::Enter);
  keys_.Type("NY");
  keys_.Add({keys::Esc, keys::F(2)});
  ASSERT_TRUE(SearchUntilKeysRunOut());
  ContactRecord edited = second;
  edited.state.Set("NY");
  EXPECT_EQ(ContactBytes(Stored()), ContactBytes({first, edited}));
}

TEST_F(KeywordSearchTest, AContactGoneMeanwhileIsNotStored) {
  const std::vector<ContactRecord> contacts = Carrying(2);
  Store(contacts);
  // Index 1, the contact being edited, is left out. The save finds no record to replace, and must
  // neither add it again nor overwrite a neighbour.
  const std::vector<ContactRecord> after = {contacts[0], contacts[2], contacts[3]};
  ScreensAtSleep clock;
  SetClock(&clock);
  EditFirstResultWhile(after);
  EXPECT_EQ(ContactBytes(Stored()), ContactBytes(after));
  EXPECT_TRUE(clock.Showed("Record Has Not Been Changed...")) << clock.All();
  EXPECT_EQ(OpenFileCount(), 0);
}

// The keyword system (from the form's own keyword dialog, or in another copy) replaces
// and removes keywords in every contact, the one being edited included: the edit is still
// stored, with those changes kept in the slots the user left alone.
TEST_F(KeywordSearchTest, KeywordsReplacedMeanwhileDoNotDropTheEdit) {
  const std::vector<ContactRecord> contacts = Carrying(2);
  Store(contacts);
  ContactRecord replaced = contacts[1];
  // The edited contact carries its keyword in slot 2, and the other copy changes slot 3. The edit
  // touches only the first name, so the new slot 3 has to survive the save.
  replaced.keyword3.Set("VENDOR");
  EditFirstResultWhile({contacts[0], replaced, contacts[2], contacts[3]});
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_NE(stored[1].firstName.Text(), contacts[1].firstName.Text());
  ContactRecord expected = replaced;
  // The check above shows that the name changed. Taking the stored name here leaves every other
  // byte to be compared with the other copy's version.
  expected.firstName = stored[1].firstName;
  EXPECT_EQ(ContactBytes(stored), ContactBytes({contacts[0], expected, contacts[2], contacts[3]}));
}

// Another copy started in the same directory shares the scratch file, and its search
// deletes it on leaving: the record view has nothing to show and goes back to the list.
TEST_F(KeywordSearchTest, AResultFileEmptiedMeanwhileEndsTheRecordView) {
  Store(Carrying(2));
  // The other copy goes first during the pause of a jump that found nothing.
  struct OtherCopyLeaves : FakeClock {
    std::string file;
    void Sleep(double s) override {
      // Runs at each pause, the search notice included. Removing a file that does not exist only
      // returns false, so repeated calls do no harm.
      std::filesystem::remove(file);
      FakeClock::Sleep(s);
    }
  } clock;
  clock.file = dir_.File("tempcont.$$$");
  SetClock(&clock);
  keys_.Add({keys::Space, keys::Char('q')});
  keys_.Add(keys::Enter, 1000);  // after the pause
  // These PgUps reach the list because the record view has already closed. Each beeps on the first
  // page, which the count below uses as proof.
  keys_.Add({keys::PgUp, keys::PgUp, keys::Esc});
  EXPECT_FALSE(SearchUntilKeysRunOut()) << ScreenText();
  EXPECT_EQ(Screen().beeps, 3);  // the jump, then PgUp twice on the list's first page
  EXPECT_FALSE(dir_.Exists("tempcont.$$$"));
}

TEST_F(KeywordSearchTest, F6SearchesTheResultsAndPrintingMakesTheListAgain) {
  const std::vector<ContactRecord> contacts = Carrying(3);
  Store(contacts);
  OtherCopyKeyboard keyboard;
  SetKeySource(&keyboard);
  keyboard.Add(keys::F(6));
  keyboard.Type("0002");
  keyboard.Add(keys::Enter);
  keyboard.Add(keys::Esc, 1000);  // at the match
  keyboard.Add({keys::F(4), keys::Esc});
  // The file changes while the printing menu is open; the list made again shows it.
  keyboard.beforeLastKey = [&] {
    // Runs before the Esc that closes the printing menu. The beep comes from the F6 match, and the
    // count line still shows the old three results.
    EXPECT_EQ(Screen().beeps, 1);
    EXPECT_EQ(RowBytes(4).substr(8, 22), "Print Only Individuals");
    EXPECT_EQ(CountLine(), " 3  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER      ");
    // Leaves numbered contacts 1 and 3, so the list made again after the menu must drop from three
    // entries to two.
    Store({contacts[1], contacts[5]});
  };
  try {
    KeywordSearch(kCustomer);
  } catch (const ScriptExhausted&) {
  }
  SetKeySource(&keys_);
  EXPECT_EQ(ShownNumbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(CountLine(), " 2  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER      ");
}

TEST_F(KeywordSearchTest, APickOnTheMainScreenListsItsContacts) {
  Store(Carrying(3));
  // The file is a run of 14-byte keywords without separators. CUSTOMER comes first, so Enter alone
  // picks it and one Down reaches FRIEND.
  dir_.Write("KEYWORD.DAT", kCustomer + "FRIEND        ");
  for (DosKey open : {keys::Right, keys::F(8)}) {
    keys_.Add({open, keys::Enter});
    ASSERT_TRUE(RunUntilKeysRunOut());
    EXPECT_EQ(CountLine(), " 3  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER      ");
    EXPECT_EQ(ShownNumbers(), Range(1, 3));
  }
  // FRIEND is carried by none.
  keys_.Add({keys::Right, keys::Down, keys::Enter});
  ASSERT_TRUE(RunUntilKeysRunOut());
  // An empty result brings the main screen back, recognised by F6 in its key bar. The runs above
  // stopped with their list open, and this search must leave no result file behind.
  EXPECT_NE(ScreenRowText(1).find("<F6>FIND"), std::string::npos);
  EXPECT_FALSE(dir_.Exists("tempcont.$$$"));
}

}  // namespace
