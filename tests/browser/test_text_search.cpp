/*
 * Exercises a search that walks the contact file record by record, stops at a record holding the
 * text and waits there for a key. Two tests pin the string built from a record and the rule for
 * finding a text in it; the rest script the keyboard, run the search and inspect the screen, beeps
 * and stored records. A key's second argument is how many looks at the keyboard find nothing
 * before it arrives, so a small number lands between records and 1000 holds it for a match. A
 * script that runs dry throws ScriptExhausted, caught where the screen at that wait is wanted.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/text_search.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

// A contact whose every field holds a text found nowhere else.
ContactRecord Marked() {
  ContactRecord r = AnnSmith();
  r.phone.Set("(312) 555-0147");
  // This field and those set below it stay out of the searched text. TheWordRule expects none of
  // their values to be found, so a field that slipped into the string would show up there.
  r.extension.Set("4321");
  r.url.Set("www.urlonly.example");
  r.zip.Set("62701");
  r.keyword1.Set("KWONLY");
  r.stamp.Set("01-02-2020 600.5");
  return r;
}

TEST(SearchedTextTest, FieldsInTheirOrderAtFullWidth) {
  ContactRecord r;
  r.Blank();
  r.lastName.Set("smith");
  r.firstName.Set("ann");
  r.organization.Set("o");
  r.email.Set("e");
  r.address1.Set("a1");
  r.address2.Set("a2");
  r.city.Set("c");
  r.state.Set("il");
  r.country.Set("us");
  r.notes1.Set("n1");
  r.notes2.Set("n2");
  r.phone.Set("p");
  r.fax.Set("f");
  // The subtraction is unsigned, so a value longer than its width would wrap round instead of
  // giving a negative pad.
  const auto pad = [](std::string s, std::size_t w) { return s.append(w - s.size(), ' ') + " "; };
  // Twelve fields are padded and each is followed by one space, 383 + 12 = 395 characters; the fax
  // closes the string at 14 without a separator, 409 in all. The separator keeps a completely
  // filled field from running into the next one.
  const std::string expected = pad("SMITH", 20) + pad("ANN", 20) + pad("O", 40) + pad("E", 45) +
                               pad("A1", 40) + pad("A2", 40) + pad("C", 20) + pad("IL", 2) +
                               pad("US", 2) + pad("N1", 70) + pad("N2", 70) + pad("P", 14) +
                               std::string("F") + std::string(13, ' ');
  EXPECT_EQ(SearchedText(r), expected);
}

TEST(SearchedTextTest, TheWordRule) {
  const std::string searched = SearchedText(Marked());
  // MITH counts and ITH does not: a match may begin one character into a word but not two, which
  // also lets 312 be found behind its bracket. The end of a word is free, so SMI finds SMITH. ANN
  // SMITH fails because the last name stands before the first name and is padded to its full
  // width.
  const std::pair<const char*, bool> cases[] = {
      {"SMI", true},         {"MITH", true},        {"ITH", false},      {"SMITH", true},
      {"SMITHS", false},     {"312", true},         {"555", true},       {"(312", true},
      {"(312)", true},       {"0147", false},       {"555-0147", true},  {"ANN", true},
      {"ANN@ACME", true},    {"SPRINGFIELD", true}, {"IL", true},        {"US", true},
      {"TEA", true},         {"HIGH", true},        {"SUITE", true},     {"FAIR", true},
      {"ACME", true},        {"CORP", true},        {"(217)", true},
      {"ANN SMITH", false},  {"", true},
      {"URLONLY", false},    {"WWW.URLONLY", false}, {"62701", false},   {"4321", false},
      {"KWONLY", false},     {"01-02-2020", false}, {"600.5", false},
  };
  for (const auto& [text, found] : cases) EXPECT_EQ(TextFound(searched, text), found) << text;

  ContactRecord blank;
  blank.Blank();
  // An empty text matches even a record with nothing in it, which is what makes an empty answer
  // stop at each record.
  EXPECT_TRUE(TextFound(SearchedText(blank), ""));
  EXPECT_FALSE(TextFound(SearchedText(blank), "A"));
}

class TextSearchTest : public MainScreenTest {
 protected:
  // Every record is a millisecond of work, so the keyboard is looked at before each one.
  void SetUp() override {
    MainScreenTest::SetUp();
    clock_.steadyStepPerRead = 0.001;
  }
  void Search(const std::string& file = "CONTACT.DAT") {
    // A search run through here has to finish without running out of keys. The two checks after it
    // catch a key that was not consumed and a file left open on one of the ways out.
    RUN_SCRIPT(TextSearch(DataPath + file));
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(OpenFileCount(), 0);
  }
  void Find(const std::string& text) {
    keys_.Type(text);
    keys_.Add(keys::Enter);
  }
  // A key pressed at a match: keys typed ahead are dropped by the looks between records.
  void AtMatch(DosKey key) { keys_.Add(key, 1000); }
};

TEST_F(TextSearchTest, TheQuestionOffersTheLastText) {
  SearchText = "SMI";
  try {
    // No key is scripted, so the call breaks off at the question and leaves it on the screen to be
    // inspected.
    TextSearch(DataPath + "CONTACT.DAT");
  } catch (const ScriptExhausted&) {
  }
  // Rows of the boxes over columns 15 to 63.
  const auto boxed = [](const std::string& text) {
    return "\xBA" + text + std::string(47 - text.size(), ' ') + "\xBA";
  };
  const std::vector<std::string> box = {
      "\xC9" + std::string(47, '\xCD') + "\xBB",
      boxed(" This utility will search all the information"),
      boxed(" in all your records to find the group of"),
      boxed(" characters you enter below. You may enter an "),
      boxed(" entire word, or just the first part of a word."),
      boxed(" (Finds numbers too.)"),
      "\xC8" + std::string(47, '\xCD') + "\xBC",
  };
  // Columns count from 1 and string positions from 0, so column 15 is position 14, and 49
  // characters take in both borders up to column 63.
  for (int row = 7; row <= 13; ++row)
    EXPECT_EQ(RowBytes(row).substr(14, 49), box[static_cast<std::size_t>(row - 7)]) << "row " << row << "\n"
                                                                                  << ScreenText();
  EXPECT_EQ(RowBytes(17).substr(14, 49), boxed(" Find what?:   SMI"));
  EXPECT_EQ(Screen().At(17, 31).bg, ColourScheme.infoBg);
  EXPECT_EQ(Screen().At(14, 64).ch, 176);  // the shadow
  EXPECT_TRUE(Screen().cursorVisible);
  // The border is column 15 and the prompt with its blanks fills 16 to 30, so the cursor stands on
  // the first letter of the offered text.
  EXPECT_EQ(Screen().col, 31);
}

TEST_F(TextSearchTest, EachMatchIsShownWithABeepAndAnyKeyGoesOn) {
  Store({Individual("Adams", "Al"), Marked(), Individual("Baker", "Bo"), Individual("Smithers", "Sy", "", true)});
  // The blanks and small letters are deliberate: the text kept for the next search is expected
  // trimmed and in capitals.
  Find("  smi ");
  AtMatch(keys::Char('x'));  // ignored, as letters are
  // Home leaves the first match. Nothing is scripted for the second, so the search breaks off
  // there with its card still showing.
  AtMatch(keys::Home);
  try {
    TextSearch(DataPath + "CONTACT.DAT");
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(SearchText, "SMI");
  EXPECT_EQ(Screen().beeps, 2);
  // The second match, shown as the record card without a frame.
  EXPECT_EQ(RowBytes(3), Line({{5, "Sy Smithers"}}));
  EXPECT_EQ(RowBytes(21), Line({{5, "this is a PERSONAL record"}}));
  EXPECT_EQ(RowBytes(2), std::string(80, ' '));
  EXPECT_EQ(Screen().At(3, 5).fg, ColourScheme.personalRecords);
  EXPECT_EQ(RowBytes(23), Line({{2, "Searching For -> SMI : Looking at record:  4  of  4 "}}));
  EXPECT_EQ(Screen().At(23, 2).bg, ColourScheme.infoBg);
  EXPECT_EQ(Screen().At(23, 79).bg, ColourScheme.infoBg);
  EXPECT_NE(ScreenRowText(1).find("│<F3>EDIT (NOT FROM KEYWORD SEARCH)│<ANY OTHER KEY>NEXT MATCH"), std::string::npos);
  EXPECT_EQ(Screen().At(1, 1).bg, ColourScheme.altBarBg);
}

TEST_F(TextSearchTest, AnyKeyAtAMatchShowsTheOtherSearchLine) {
  // The only match is the first record, so the search has to run on through two others and end by
  // itself.
  Store({Marked(), Individual("Baker", "Bo"), Individual("Carter", "Cy")});
  Find("smith");
  AtMatch(keys::Space);
  Search();
  EXPECT_EQ(Screen().beeps, 1);
  // The line of the last record, drawn over the one the key left.
  EXPECT_EQ(RowBytes(23), Line({{2, "Searching For -> SMITH : Looking at record:  3  of  3 "}}));
}

TEST_F(TextSearchTest, EscAtAMatchEndsTheSearch) {
  // The second contact would match too. Had the key merely gone on, its card would replace Ann
  // Smith's and the beep count would be higher.
  Store({Marked(), Individual("Smithers", "Sy")});
  for (DosKey leave : {keys::Esc, keys::Left}) {
    Find("smith");
    AtMatch(leave);
    Search();
    EXPECT_EQ(RowBytes(3), Line({{5, "Ann Smith"}}));
  }
  // Beeps add up over both rounds, one match in each.
  EXPECT_EQ(Screen().beeps, 2);
}

TEST_F(TextSearchTest, AnEmptyTextShowsEveryRecordInTurn) {
  Store(NumberedContacts(3));
  SearchText = "OLD";
  // End moves behind the offered OLD and three Backspaces remove its three letters, so Enter
  // confirms an empty text.
  keys_.Add({keys::End, keys::Backspace, keys::Backspace, keys::Backspace, keys::Enter});
  // One key for each of the three records; function and paging keys go on just as Enter does.
  for (DosKey k : {keys::Enter, keys::PgDn, keys::F(2)}) AtMatch(k);
  Search();
  EXPECT_EQ(SearchText, "");
  EXPECT_EQ(Screen().beeps, 3);
}

TEST_F(TextSearchTest, EscBetweenRecordsEndsTheSearch) {
  std::vector<ContactRecord> contacts = NumberedContacts(5);
  // Zed is record 4, beyond the place where the first search is stopped, so that search must end
  // without a beep.
  contacts[3] = Individual("Zed", "Zo");
  Store(contacts);
  Find("zed");
  // The looks before records 1 and 2 find nothing and the third delivers Esc, so the line still
  // names record 2.
  keys_.Add(keys::Esc, 2);  // seen by the look before record 3
  Search();
  EXPECT_EQ(Screen().beeps, 0);
  EXPECT_EQ(RowBytes(23), Line({{2, "Searching For -> ZED : Looking at record:  2  of  5 "}}));

  Find("zed");
  keys_.Add(keys::Char('q'), 2);  // any other key is dropped
  keys_.Add(keys::Esc, 1000);     // for the match
  Search();
  // The first search added no beep, so this one belongs to the match reached after q was dropped.
  EXPECT_EQ(Screen().beeps, 1);
}

TEST_F(TextSearchTest, F3EditsAMatchAndSearchesAgainFromTheFirstRecord) {
  Store({Individual("Adams", "Al"), Marked(), Individual("Young", "Yo")});
  Find("smith");
  AtMatch(keys::F(3));
  // These keys work the edit form: they move to the first name, open it, replace it and save the
  // record.
  keys_.Add({keys::Down, keys::Down, keys::Enter});
  keys_.Type("Anne");
  keys_.Add({keys::Esc, keys::F(2)});
  AtMatch(keys::Esc);  // at the same match, found again in the new pass
  Search();
  // One beep for the match before the edit and one for the same contact in the new pass. Going on
  // from the next record instead would give one beep and leave the last Esc unread.
  EXPECT_EQ(Screen().beeps, 2);
  EXPECT_EQ(RowBytes(22), std::string(80, ' ')) << "the form's keywords left below the card";
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].firstName.Trimmed(), "Anne");
  // Saving gives the edited contact a new stamp, while the neighbours must come through byte for
  // byte.
  EXPECT_NE(stored[1].stamp.Text(), Marked().stamp.Text());
  EXPECT_EQ(ContactBytes({stored[0], stored[2]}), ContactBytes({Individual("Adams", "Al"), Individual("Young", "Yo")}));
}

// Another copy of the program changes CONTACT.DAT while a match is on the screen, before
// F3: the contact shown is edited where it is now, or not at all when it is gone.
TEST_F(TextSearchTest, F3EditsTheContactShownWhereverItIsNow) {
  struct ChangedAtTheMatch : ScriptedKeyboard {
    std::size_t keysLeft = 0;  // when these are left, the match waits for F3
    std::function<void()> change;
    std::optional<DosKey> NextKey(int timeoutMs) override {
      // A timeout of zero is a look between records, when the same number of keys is left; without
      // that test the file would change before the match is reached. The exchange empties the
      // function first, so the change happens once.
      if (change && timeoutMs != 0 && Remaining() == keysLeft) std::exchange(change, nullptr)();
      return ScriptedKeyboard::NextKey(timeoutMs);
    }
  };
  const ContactRecord adams = Individual("Adams", "Al"), young = Individual("Young", "Yo");
  struct Case {
    std::vector<ContactRecord> meanwhile;
    long edited;  // the record that then holds the edit, 0 for none
  };
  const Case cases[] = {
      {{Individual("Aaron", "Aa"), adams, Marked(), young}, 3},  // inserted before it
      {{adams, young}, 0},                                       // deleted
  };
  for (const Case& c : cases) {
    Store({adams, Marked(), young});
    ChangedAtTheMatch keyboard;
    SetKeySource(&keyboard);
    keyboard.Type("smith");
    keyboard.Add(keys::Enter);
    keyboard.Add(keys::F(3), 1000);
    if (c.edited != 0) {
      keyboard.Add({keys::Down, keys::Down, keys::Enter});
      keyboard.Type("Anne");
      keyboard.Add({keys::Esc, keys::F(2)});
      keyboard.Add(keys::Esc, 1000);  // at the match the new pass finds
    }
    // The five letters of smith and Enter are used up by the time the match waits. In the first
    // case 17 keys are scripted and 11 are left; in the second 7 and 1.
    keyboard.keysLeft = keyboard.Remaining() - 6;  // F3 and what follows
    keyboard.change = [&] { Store(c.meanwhile); };
    ScreenAtFirstSleep clock;
    SetClock(&clock);
    RUN_SCRIPT(TextSearch(DataPath + "CONTACT.DAT"));
    // The scripted keyboard lives only for this round of the loop, so the shared one is put back
    // before it goes.
    SetKeySource(&keys_);
    std::vector<ContactRecord> expected = c.meanwhile;
    const std::vector<ContactRecord> stored = Stored();
    ASSERT_EQ(stored.size(), expected.size());
    if (c.edited != 0) {
      ContactRecord& edited = expected[static_cast<std::size_t>(c.edited - 1)];
      edited.firstName.Set("Anne");
      // The stamp is set while saving and cannot be predicted, so it is taken from the file and
      // the comparison covers the other fields.
      edited.stamp = stored[static_cast<std::size_t>(c.edited - 1)].stamp;
    } else {
      // The search goes on after the notice, so its text is read from the screen captured by the
      // clock and not from the final screen.
      EXPECT_NE(clock.screen.find("Record Has Not Been Changed..."), std::string::npos) << clock.screen;
    }
    EXPECT_EQ(ContactBytes(stored), ContactBytes(expected));
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(TextSearchTest, F3InTheKeywordSearchResultsCannotEdit) {
  // Made in this run (a scratch file nobody holds would go as an ended run's leftover).
  CloseFile(OpenRandom(DataPath + "tempcont.$$$", kContactLength));
  Store({Marked(), Individual("Smithers", "Sy")}, "tempcont.$$$");
  const std::string before = dir_.Read("tempcont.$$$");
  Find("smith");
  AtMatch(keys::F(3));
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  try {
    TextSearch(DataPath + "tempcont.$$$");
  } catch (const ScriptExhausted&) {
  }
  EXPECT_NE(clock.screen.find("║   Please select from prior screen to edit.    ║"), std::string::npos) << clock.screen;
  // The notice stays for about three seconds of the test clock, with no key scripted to cut it
  // short.
  EXPECT_NEAR(clock.steady, 3.0, 0.05);
  EXPECT_EQ(Screen().beeps, 2);  // then on to the next match
  EXPECT_EQ(dir_.Read("tempcont.$$$"), before);
  // A refused edit must neither alter the results file nor create a contact file beside it.
  EXPECT_FALSE(dir_.Exists("CONTACT.DAT"));
}

TEST_F(TextSearchTest, F6OnTheMainScreenSearchesTheContacts) {
  Store({Marked()});
  // F6 must lead to the same question that the other tests reach by a direct call, after which the
  // text is typed as usual.
  keys_.Add(keys::F(6));
  Find("acme");
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(RowBytes(3), Line({{5, "Ann Smith"}}));
}

}  // namespace
