/*
 * Drives the edit form, the saving of an edited or new contact and the deleting of one by queued
 * keystrokes, then checks the screen, the contact in memory and the bytes of CONTACT.DAT. The form
 * works on the global CurrentContact, so a test loads it before the form runs and reads the
 * outcome from it afterwards. Keys have to be queued before the call. A script that runs out
 * freezes the form at a screen to be inspected, while a script meant to finish must leave no key
 * unread. Abandoning is signalled by a marker in the phone field, which the saving code looks for.
 */
#include <string>
#include <vector>

#include "browser/record_view.h"
#include "entry/edit_stored_record.h"
#include "entry/new_entry.h"
#include "entry/record_edit_form.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/main_screen_support.h"
#include "tests/support/record_test_support.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_machine.h"

namespace {

// Every field filled.
ContactRecord FullContact() {
  ContactRecord r = AnnSmith();
  r.keyword3.Set("SUPPLIER");
  // A stamp years before the test clock's date, so that a stamp written by a save cannot equal it.
  r.stamp.Set("01-02-2020 600.5");
  return r;
}

// The pointer moved from the category row to `row` and Enter pressed there.
std::vector<DosKey> PointTo(int row) {
  // Row 5, for example, gives two Downs and an Enter. The row must be 3 or more: a negative count
  // would turn into a huge size in the cast.
  std::vector<DosKey> k(static_cast<std::size_t>(row - 3), keys::Down);
  k.push_back(keys::Enter);
  return k;
}

// What the text of each form row's field is, in CurrentContact.
std::string FieldOfRow(int row) {
  // Rows without a text field of their own, such as the category on 3 and the NOTES heading on 18,
  // give an empty string.
  const ContactRecord& r = CurrentContact;
  switch (row) {
    case 4: return r.lastName.Trimmed();
    case 5: return r.firstName.Trimmed();
    case 6: return r.organization.Trimmed();
    case 7: return r.phone.Trimmed();
    case 8: return r.extension.Trimmed();
    case 9: return r.fax.Trimmed();
    case 10: return r.email.Trimmed();
    case 11: return r.url.Trimmed();
    case 12: return r.address1.Trimmed();
    case 13: return r.address2.Trimmed();
    case 14: return r.city.Trimmed();
    case 15: return r.state.Trimmed();
    case 16: return r.zip.Trimmed();
    case 17: return r.country.Trimmed();
    case 19: return r.notes1.Trimmed();
    case 20: return r.notes2.Trimmed();
    default: return "";
  }
}

// Runs the form in two ways: FormUntilKeysRunOut for a look at a screen still waiting, and Form
// for the result once the form has ended.
class EditFormTest : public ContactFileTest {
 protected:
  void SetUp() override {
    ContactFileTest::SetUp();
    clock_.stepPerRead = 1;  // every save gets a stamp of its own
  }
  void Add(const std::vector<DosKey>& k) {
    for (DosKey key : k) keys_.Add(key);
  }
  // Runs the form on `record` and stops it where it waits for one more key. False if the
  // form ended instead.
  bool FormUntilKeysRunOut(const ContactRecord& record) {
    // The exception leaves both the screen and CurrentContact as they were at that wait, so
    // callers can check either. Callers assert the result, since a form that ended early would
    // leave a different screen.
    CurrentContact = record;
    try {
      RecordEditForm();
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }
  // Runs the form on `record` to its end.
  void Form(const ContactRecord& record) {
    CurrentContact = record;
    RUN_SCRIPT(RecordEditForm());
    // A key left over means the form ended sooner than the script expected, and it would also leak
    // into the next run of the same test.
    EXPECT_EQ(keys_.Remaining(), 0u);
  }
};

// A row of a double-framed box from column 5 to 40 holding `text` from column 6.
std::string InBox(const std::string& text) {
  // Frame, 34 characters and frame make the 36 columns. The text may hold 34 characters at most; a
  // longer one would make the unsigned subtraction wrap round.
  return "\xBA" + text + std::string(34 - text.size(), ' ') + "\xBA";
}

// Values start at column 33, which is offset 32 in the strings RowBytes gives.
std::string Labelled(const std::string& label, const std::string& value) {
  return Line({{5, label}, {33, value}});
}

TEST_F(EditFormTest, FormOfAPublicIndividualWithKeywords) {
  ASSERT_TRUE(FormUntilKeysRunOut(FullContact()));
  // Entry 0 is row 2, so row r is at r - 2, and the 22 entries reach to row 23. The URL row is the
  // odd one, with its value at column 11 instead of 33.
  const std::vector<std::string> expected = {
      Line({}),
      Line({{3, "\x10"}, {5, "Category..................: Individual (Public)"}}),
      Labelled("Last Name.................: ", "Smith"),
      Labelled("First Name................: ", "Ann"),
      Labelled("Organization..............: ", "Acme Corp"),
      Labelled("Area Code and Phone Number: ", "(217) 555-0101"),
      Labelled("Phone Extension...........: ", "12"),
      Labelled("Fax Number................: ", "(217) 555-0102"),
      Labelled("E-Mail....................: ", "ann@acme.example"),
      Line({{5, "URL..."}, {11, "www.acme.example"}}),
      Labelled("Address Line 1............: ", "12 High Street"),
      Labelled("Address Line 2............: ", "Suite 4"),
      Labelled("City......................: ", "Springfield"),
      Labelled("State.....................: ", "IL"),
      Labelled("Zip Code..................: ", "62701"),
      Labelled("Country...................: ", "US"),
      Line({{5, "NOTES:"}}),
      Line({{6, "Met at the fair"}}),
      Line({{6, "Likes tea"}}),
      Line({{5, "KEYWORDS:"}}),
      Line({{5, "CUSTOMER"}, {29, "~FAMILY"}, {57, "SUPPLIER"}}),
      Line({}),
  };
  for (int row = 2; row <= 23; ++row)
    EXPECT_EQ(RowBytes(row), expected[static_cast<std::size_t>(row - 2)]) << "row " << row << "\n"
                                                                           << ScreenText();
  // Searching backwards from position 0 can match nowhere but at the start, so this checks how the
  // bar begins and leaves the rest of the row open.
  EXPECT_EQ(ScreenRowText(1).rfind(" <ESC>│←↕ │POINT+<ENTER>EDIT FIELD│<F2>SAVE│<ESC>or<RIGHT ARROW>ABORTS█", 0), 0u)
      << ScreenRowText(1);
  EXPECT_EQ(RowBytes(24), std::string(80, '\xDB'));  // an empty band

  const ColourSchemeItems& c = ColourScheme;
  // One cell each from the category, a label, a value, the URL, a note and a keyword: all take the
  // colour of public records.
  for (auto [row, col] : {std::pair{3, 5}, {4, 5}, {4, 33}, {11, 11}, {19, 6}, {22, 57}}) {
    EXPECT_EQ(Screen().At(row, col).fg, c.publicRecords) << row << "," << col;
    EXPECT_EQ(Screen().At(row, col).bg, c.mainScreenBg) << row << "," << col;
  }
  EXPECT_EQ(Screen().At(3, 3).fg, c.mainPointer);
  EXPECT_EQ(Screen().At(1, 10).bg, c.mainBarBg);
  EXPECT_EQ(Screen().At(12, 80).bg, c.mainScreenBg);
}

// Compared with the public form, the text colour changes, and the keyword row stays blank because
// this contact has no keywords.
TEST_F(EditFormTest, FormOfAPersonalOrganization) {
  ContactRecord firm = Organization("Acme Corp", "555-0199", true);
  ASSERT_TRUE(FormUntilKeysRunOut(firm));
  EXPECT_EQ(RowBytes(3), Line({{3, "\x10"}, {5, "Category..................: Organization (Personal)"}}));
  EXPECT_EQ(RowBytes(4), Labelled("Last Name.................: ", ""));
  EXPECT_EQ(RowBytes(6), Labelled("Organization..............: ", "Acme Corp"));
  EXPECT_EQ(RowBytes(22), Line({}));
  for (int row : {3, 6, 18, 21}) EXPECT_EQ(Screen().At(row, 5).fg, ColourScheme.personalRecords);

  const std::pair<char, std::string> kinds[] = {{'1', "Individual (Public)"},
                                                {'2', "Organization (Public)"},
                                                {'3', "Individual (Personal)"},
                                                {'4', "Organization (Personal)"},
                                                {'9', ""}};
  // A category outside '1' to '4' shows the label with nothing behind it.
  for (const auto& [code, text] : kinds) {
    firm.category.Set(std::string(1, code));
    ASSERT_TRUE(FormUntilKeysRunOut(firm));
    EXPECT_EQ(RowBytes(3), Line({{3, "\x10"}, {5, "Category..................: " + text}})) << code;
  }
}

// Typing starts in overwrite mode at the first character: "Bo" over "Ann" leaves "Bon", and the
// cursor stands at column 33 + 2 = 35.
TEST_F(EditFormTest, EditingAFieldShowsItInTheBarColoursUnderTheFieldBar) {
  Add(PointTo(5));
  keys_.Type("Bo");
  ASSERT_TRUE(FormUntilKeysRunOut(FullContact()));
  EXPECT_EQ(RowBytes(5).substr(32, 20), "Bon" + std::string(17, ' '));
  EXPECT_EQ(Screen().At(5, 33).fg, ColourScheme.mainBarFg);
  EXPECT_EQ(Screen().At(5, 33).bg, ColourScheme.mainBarBg);
  EXPECT_EQ(Screen().At(5, 3).ch, 0);  // the pointer column is blanked
  EXPECT_NE(ScreenRowText(1).find("│<TAB>or<ENTER>NEXT FIELD│<INS>INSERT MODE ON/OFF"),
            std::string::npos);
  EXPECT_TRUE(Screen().cursorVisible);
  EXPECT_EQ(Screen().row, 5);
  EXPECT_EQ(Screen().col, 35);
}

struct ChainCase {
  int start;      // the row Enter is pressed on
  DosKey leave;   // how the field is left
  int next;       // the row edited next; 0 for back to the pointer
};

// After the key under test, "Z" is typed and Esc pressed: a field edited next receives
// the Z and goes back to the pointer, where Esc abandons the form; at the pointer the Z
// is ignored and the Esc abandons at once.
TEST_F(EditFormTest, FieldChainMovesAsItsTableSays) {
  using namespace keys;
  // The chain steps over the NOTES heading on row 18, so 17 and 19 are neighbours in both
  // directions. Up from the first field and Tab from the last go back to the pointer, as do Esc,
  // F2, F8 and PgDn.
  const ChainCase cases[] = {
      {4, Enter, 5}, {4, Tab, 5},  {4, Down, 5},  {4, Up, 0},     {4, Esc, 0},
      {4, F(2), 0},  {5, Up, 4},   {10, Tab, 11}, {11, Enter, 12}, {16, Down, 17},
      {16, Up, 15},  {17, Tab, 19}, {17, Up, 16}, {19, Enter, 20}, {19, Up, 17},
      {20, Tab, 0},  {20, Up, 19}, {20, PgDn, 0}, {12, F(8), 0},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.start) + " left with " + KeyName(c.leave));
    Add(PointTo(c.start));
    keys_.Add(c.leave);
    keys_.Type("Z");
    keys_.Add(Esc);
    // The first Esc is used up leaving the next field; this one abandons the form. Without a next
    // field the first Esc has already done that, and a second would stay unread and fail the check
    // in Form.
    if (c.next != 0) keys_.Add(Esc);
    // The contact starts empty, so any Z found was typed in this run. A capital is used because
    // the state on row 15 is stored upper-cased.
    Form(Individual("", ""));
    for (int row = 4; row <= 20; ++row) {
      // No case leads to row 7, so skipping it hides no result.
      if (row == 7) continue;  // the phone holds the marker
      EXPECT_EQ(FieldOfRow(row), row == c.next ? "Z" : "") << "row " << row;
    }
    EXPECT_TRUE(EditAbandoned(CurrentContact));
  }
}

// The first F2 ends the editing of the field and the second, at the pointer, ends the form. The
// phone still holding its number shows that the form was saved and not abandoned.
TEST_F(EditFormTest, F2InAFieldOnlyLeavesItAndASecondF2Saves) {
  Add(PointTo(4));
  keys_.Type("Jones");
  Add({keys::F(2), keys::F(2)});
  Form(FullContact());
  EXPECT_EQ(CurrentContact.lastName.Text(), "Jones" + std::string(15, ' '));
  EXPECT_FALSE(EditAbandoned(CurrentContact));
  EXPECT_EQ(CurrentContact.phone.Trimmed(), "(217) 555-0101");
}

TEST_F(EditFormTest, EscAndLeftAtThePointerAbandonKeepingWhatWasTyped) {
  for (DosKey abandon : {keys::Esc, keys::Left}) {
    Add(PointTo(5));
    keys_.Type("Bob");
    Add({keys::Esc, abandon});
    Form(FullContact());
    // The marker replaces the real phone number in CurrentContact, so after an abandoned form that
    // record must not be stored.
    EXPECT_EQ(CurrentContact.phone.Text(), EditAbortMarker);
    EXPECT_EQ(CurrentContact.firstName.Trimmed(), "Bob");
  }
}

// Enter leads from the state to the zip code and on to the country, so one pass fills all three.
// The last Enter moves to the first note, which Esc leaves again before F2 saves.
TEST_F(EditFormTest, StateAndCountryAreStoredUpperCased) {
  Add(PointTo(15));
  keys_.Type("il");
  keys_.Add(keys::Enter);
  keys_.Type("60601");
  keys_.Add(keys::Enter);
  keys_.Type("\x84u");  // ä
  Add({keys::Enter, keys::Esc, keys::F(2)});
  Form(Individual("Smith", "Ann"));
  EXPECT_EQ(CurrentContact.state.Text(), "IL");
  EXPECT_EQ(CurrentContact.zip.Trimmed(), "60601");
  // In code page 437 ä is 0x84 and Ä is 0x8E, so upper-casing has to go beyond the ASCII letters.
  EXPECT_EQ(CurrentContact.country.Text(), "\x8EU");
}

TEST_F(EditFormTest, CategoryQuestionsTakeOnlyTheirLetters) {
  using namespace keys;
  // Esc, other letters and function keys are ignored until I/O, then R/P.
  Add({Enter, Esc, Char('x'), F(2), Char('o'), Esc, Char('i'), Char('r')});
  // Of the keys queued, Enter opens the question, 'o' answers it and 'r' answers the second one.
  // The 'i' between them comes too late to count, and the result is '4', a personal organization.
  ASSERT_TRUE(FormUntilKeysRunOut(Individual("Smith", "Ann")));
  EXPECT_EQ(CurrentContact.category[0], '4');
  // The 25 blanks matter: they show that nothing of the question is left behind the new category
  // text.
  EXPECT_EQ(RowBytes(3).substr(4), "Category..................: Organization (Personal)" + std::string(25, ' '));

  Add({Enter});
  ASSERT_TRUE(FormUntilKeysRunOut(Individual("Smith", "Ann")));
  EXPECT_EQ(RowBytes(3).substr(32, 31), "(I)ndividual or (O)rganization?");
  EXPECT_EQ(Screen().At(3, 33).bg, ColourScheme.mainBarBg);
  Add({Enter, Char('I')});
  ASSERT_TRUE(FormUntilKeysRunOut(Individual("Smith", "Ann")));
  // The second question has 23 characters and the first had 31, so blanks have to cover the rest
  // of the first one.
  EXPECT_EQ(RowBytes(3).substr(32, 32), "pe(R)sonal or (P)ublic?         ");

  const std::pair<std::vector<DosKey>, char> answers[] = {
      {{Char('I'), Char('P')}, '1'}, {{Char('O'), Char('p')}, '2'},
      {{Char('I'), Char('R')}, '3'}, {{Char('o'), Char('R')}, '4'}};
  // Each run starts from category '4', so the first three answers have to change it and the last
  // has to give the same code again.
  for (const auto& [k, code] : answers) {
    keys_.Add(Enter);
    Add(k);
    keys_.Add(F(2));
    Form(Organization("Acme", "", true));
    EXPECT_EQ(CurrentContact.category[0], code);
  }
}

TEST_F(EditFormTest, OtherKeysAtThePointerOnlyRedraw) {
  using namespace keys;
  // Left and F8 are missing from this list because they do act at the pointer: Left abandons and
  // F8 opens the slot dialog.
  Add({Right, PgUp, PgDn, Tab, Space, F(1), F(3), Ins, Home, End});
  // Fifteen Downs reach the NOTES heading, where Enter opens no field. They are counted from row
  // 3, so the keys before must not have moved the pointer.
  Add(PointTo(18));
  keys_.Add(F(2));
  const ContactRecord ann = FullContact();
  Form(ann);
  EXPECT_EQ(ContactBytes({CurrentContact}), ContactBytes({ann}));
}

// The slot dialog, with the keyword browser left without a choice (the empty pick).
TEST_F(EditFormTest, SlotDialogChoosesBySlotOnlyWithEnter) {
  using namespace keys;
  // Row 21, the KEYWORDS heading, opens the slot dialog. It starts on slot 1, so the one Down that
  // counts puts the pointer on slot 2.
  Add(PointTo(21));
  Add({Esc, Char('x'), F(2), Down});  // none of these leaves the slot choice
  ASSERT_TRUE(FormUntilKeysRunOut(FullContact()));
  const ColourSchemeItems& c = ColourScheme;
  EXPECT_EQ(RowBytes(13).substr(4, 36), "\xC9" + std::string(34, '\xCD') + "\xBB");
  EXPECT_EQ(RowBytes(14).substr(4, 36), InBox("   Keyword 1: CUSTOMER      "));
  EXPECT_EQ(RowBytes(15).substr(4, 36), InBox(" \x10 Keyword 2: ~FAMILY       "));
  EXPECT_EQ(RowBytes(16).substr(4, 36), InBox("   Keyword 3: SUPPLIER      "));
  EXPECT_EQ(RowBytes(19).substr(4, 36), InBox(" Point to a keyword number"));
  EXPECT_EQ(RowBytes(20).substr(6, 15), "and press ENTER");
  EXPECT_EQ(RowBytes(21).substr(4, 36), "\xC8" + std::string(34, '\xCD') + "\xBC");
  EXPECT_EQ(Screen().At(14, 9).bg, c.infoBg);

  // A new run from the start, since the exception ended the first. Enter on slot 2 now leads to
  // the question whether to delete or pick.
  Add(PointTo(21));
  Add({Down, Enter});
  ASSERT_TRUE(FormUntilKeysRunOut(FullContact()));
  EXPECT_EQ(RowBytes(19).substr(4, 36), InBox(" Press D to delete keyword  2 "));
  EXPECT_EQ(RowBytes(20).substr(6, 28), "Any other key to pick a new ");
  EXPECT_EQ(RowBytes(21).substr(6, 11), "keyword  2 ");
  // The three lines of this question make the box one row taller, so its bottom frame is on row 22
  // and no longer on 21.
  EXPECT_EQ(RowBytes(22).substr(4, 36), "\xC8" + std::string(34, '\xCD') + "\xBC");
}

TEST_F(EditFormTest, SlotDialogDeletesWithD) {
  for (DosKey d : {keys::Char('d'), keys::Char('D')}) {
    Add(PointTo(21));
    Add({keys::Down, keys::Enter, d, keys::F(2)});
    Form(FullContact());
    EXPECT_EQ(CurrentContact.keyword1.Trimmed(), "CUSTOMER");
    // The slot becomes fourteen blanks and the others keep their places: the third keyword does
    // not move up into the gap.
    EXPECT_EQ(CurrentContact.keyword2.Text(), std::string(14, ' '));
    EXPECT_EQ(CurrentContact.keyword3.Trimmed(), "SUPPLIER");
  }
}

TEST_F(EditFormTest, F8OpensTheSlotDialogAndLeavingTheBrowserEmptiesTheSlot) {
  using namespace keys;
  // Slot 3, any key to pick, Esc in the browser: an empty pick blanks the slot.
  Add({F(8), Up, Enter, Char('k'), Esc, F(2)});
  Form(FullContact());
  EXPECT_EQ(CurrentContact.keyword1.Trimmed(), "CUSTOMER");
  EXPECT_EQ(CurrentContact.keyword2.Trimmed(), "~FAMILY");
  EXPECT_EQ(CurrentContact.keyword3.Text(), std::string(14, ' '));
}

TEST_F(EditFormTest, SlotDialogPicksFromTheKeywordBrowser) {
  using namespace keys;
  // Keywords are stored as records of fourteen bytes with nothing between them, so the blanks that
  // pad each name are needed to keep the next one in place.
  dir_.Write("KEYWORD.DAT", "CUSTOMER      FRIEND        ~GOLF         ");
  // Slot 2, any key, then the browser's second row: FRIEND.
  Add(PointTo(21));
  // The script ends while the browser waits for a choice, which leaves the prompt beside the list
  // on the screen.
  Add({Down, Enter, Space});
  ASSERT_TRUE(FormUntilKeysRunOut(Individual("Smith", "Ann")));
  EXPECT_EQ(RowBytes(14).substr(4, 36), InBox(" Select New Keyword  2 "));
  EXPECT_EQ(RowBytes(15).substr(5, 19), " From list ----->>>");

  Add(PointTo(21));
  Add({Down, Enter, Space, Down, Enter, F(2)});
  Form(Individual("Smith", "Ann"));
  EXPECT_EQ(CurrentContact.keyword2.Text(), "FRIEND        ");
  // This counts after both runs, so the browser stopped by the exception has to have closed its
  // file too.
  EXPECT_EQ(OpenFileCount(), 0);
}

// Works on a file of three contacts in filing order: Adams, Smith and Young. Record numbers count
// from 1, so Edit(2) opens Ann Smith, who is contacts_[1].
class EditStoredTest : public EditFormTest {
 protected:
  void SetUp() override {
    EditFormTest::SetUp();
    contacts_ = {Tagged(Individual("Adams", "Al"), 1), Tagged(FullContact(), 2),
                 Tagged(Individual("Young", "Yo"), 3)};
    Store(contacts_);
  }
  void Edit(long n) {
    // The file count also covers edits that store nothing: each way out of EditStoredRecord has to
    // close what it opened.
    RUN_SCRIPT(EditStoredRecord(n));
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(OpenFileCount(), 0);
  }
  std::vector<ContactRecord> contacts_;
};

// The script holds no answer to a re-sort question, so being asked one would make it run out of
// keys. A changed first name alone does not bring the question up.
TEST_F(EditStoredTest, AFirstNameEditWritesANewStampAndAsksNothing) {
  Add(PointTo(5));
  keys_.Type("Anne");
  Add({keys::Esc, keys::F(2)});
  Edit(2);
  std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].firstName.Trimmed(), "Anne");
  EXPECT_EQ(stored[1].stamp.Text().substr(0, 11), "12-24-2026 ");
  EXPECT_NE(stored[1].stamp.Text(), contacts_[1].stamp.Text());
  ContactRecord expected = contacts_[1];
  expected.firstName.Set("Anne");
  // The new stamp depends on the clock, so it is taken from the stored record. The comparison
  // after it then covers all the other bytes, those of the two neighbours included.
  expected.stamp = stored[1].stamp;
  EXPECT_EQ(ContactBytes(stored), ContactBytes({contacts_[0], expected, contacts_[2]}));
  EXPECT_EQ(RowBytes(13).find("Re-Sort"), std::string::npos);
}

TEST_F(EditStoredTest, AnAbandonedEditWritesNothing) {
  const std::string before = dir_.Read("CONTACT.DAT");
  // Esc in the field keeps the text there, Esc at the pointer abandons.
  Add(PointTo(4));
  keys_.Type("Zed");
  Add({keys::Esc, keys::Esc});
  // The message stands on the screen during a pause, so the clock keeps a copy of the screen at
  // the first sleep.
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  Edit(2);
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  // "Zed" typed over "Smith" leaves "Zedth". The typed text is still in memory while the file has
  // not changed.
  EXPECT_EQ(CurrentContact.lastName.Trimmed(), "Zedth");
  EXPECT_NE(clock.screen.find("║ Record Has Not Been Changed...        ║"), std::string::npos)
      << clock.screen;
  EXPECT_EQ(Screen().At(13, 22).bg, ColourScheme.warningBg);
}

// The marker in the phone is the sign by which an abandoned form is known. Typing it therefore
// turns an F2 save into an abandoned edit, and nothing is written.
TEST_F(EditStoredTest, TheAbortMarkerTypedAsAPhoneIsAnAbandonedEdit) {
  const std::string before = dir_.Read("CONTACT.DAT");
  Add(PointTo(7));
  keys_.Type(std::string(EditAbortMarker));
  Add({keys::Esc, keys::F(2)});
  Edit(2);
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  EXPECT_EQ(RowBytes(13).substr(21, 30), "Record Has Not Been Changed...");
}

TEST_F(EditStoredTest, AChangedPlaceInTheOrderAsksForAReSort) {
  struct Case {
    const char* what;
    std::vector<DosKey> edit;
    DosKey answer;
    std::vector<int> order;  // tags of the stored records
  };
  using namespace keys;
  // "Zz" over "Smith" gives "Zzith", which files behind Young: 1, 3, 2. Made an organization, the
  // same contact files under "Acme Corp", ahead of Adams: 2, 1, 3. The question also comes when
  // only the case of a letter changes, or when the organization of an individual does.
  const Case cases[] = {
      {"last name, Y sorts", {Down, Enter, Char('Z'), Char('z'), Esc}, Char('Y'), {1, 3, 2}},
      {"last name, y sorts", {Down, Enter, Char('Z'), Char('z'), Esc}, Char('y'), {1, 3, 2}},
      {"last name, N keeps", {Down, Enter, Char('Z'), Char('z'), Esc}, Char('N'), {1, 2, 3}},
      {"last name, Enter keeps", {Down, Enter, Char('Z'), Esc}, Enter, {1, 2, 3}},
      {"case only counts", {Down, Enter, Char('s'), Esc}, Char('n'), {1, 2, 3}},
      {"category", {Enter, Char('O'), Char('P')}, Char('y'), {2, 1, 3}},
      {"organization", {Down, Down, Down, Enter, Char('B'), Esc}, Char('n'), {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs the original file again, since the one before stored its edit and may have
    // sorted it.
    Store(contacts_);
    Add(c.edit);
    Add({F(2), c.answer});
    const bool sorts = c.answer == Char('Y') || c.answer == Char('y');
    if (sorts) keys_.Add(Enter, 1000);  // for " DONE! ", unseen by the looks between passes
    Edit(2);  // the answer is read: the question was asked
    if (!sorts) {
      EXPECT_EQ(RowBytes(13).substr(19, 41), "\xBA Re-Sort the file? (N/y)" + std::string(15, ' ') + "\xBA");
    }
    // The contacts are told apart by first name, the one name that none of these edits changes.
    std::vector<int> order;
    for (const ContactRecord& r : Stored())
      order.push_back(r.firstName.Trimmed() == "Al" ? 1 : r.firstName.Trimmed() == "Ann" ? 2 : 3);
    EXPECT_EQ(order, c.order);
  }
}

// The other copy's insertion moves Ann from record 2 to record 3 while her form is open. The save
// has to find her by her contents, because writing to number 2 would overwrite Baker.
TEST_F(EditStoredTest, AnotherCopyInsertingMeanwhileDoesNotLoseItsContact) {
  OtherCopyKeyboard keyboard;
  SetKeySource(&keyboard);
  for (DosKey k : PointTo(5)) keyboard.Add(k);
  keyboard.Type("Anne");
  keyboard.Add({keys::Esc, keys::F(2)});
  const ContactRecord inserted = Tagged(Individual("Baker", "Bo"), 9);
  // Runs just before the final F2 is handed over: the form has long been loaded, and the save
  // comes next.
  keyboard.beforeLastKey = [&] { Store({contacts_[0], inserted, contacts_[1], contacts_[2]}); };
  RUN_SCRIPT(EditStoredRecord(2));
  // The keyboard is a local of this test, so the fixture's own has to be back in place before it
  // goes out of scope.
  SetKeySource(&keys_);

  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 4u);
  ContactRecord edited = contacts_[1];
  edited.firstName.Set("Anne");
  edited.stamp = stored[2].stamp;
  EXPECT_EQ(ContactBytes(stored), ContactBytes({contacts_[0], inserted, edited, contacts_[2]}));
}

// In the first round the contact is gone, in the second its phone was changed elsewhere. Both
// times the original can no longer be found, so the edit is given up and the other copy's file
// stays byte for byte as it was.
TEST_F(EditStoredTest, AContactRemovedMeanwhileIsNotStored) {
  OtherCopyKeyboard keyboard;
  SetKeySource(&keyboard);
  ContactRecord changed = contacts_[1];
  changed.phone.Set("555-9999");  // edited by the other copy
  for (const auto& after : {std::vector<ContactRecord>{contacts_[0], contacts_[2]},
                            std::vector<ContactRecord>{contacts_[0], changed, contacts_[2]}}) {
    Store(contacts_);
    for (DosKey k : PointTo(5)) keyboard.Add(k);
    keyboard.Type("Anne");
    keyboard.Add({keys::Esc, keys::F(2)});
    keyboard.beforeLastKey = [&] { Store(after); };
    RUN_SCRIPT(EditStoredRecord(2));
    EXPECT_EQ(ContactBytes(Stored()), ContactBytes(after));
    EXPECT_EQ(RowBytes(13).substr(21, 30), "Record Has Not Been Changed...");
    EXPECT_EQ(OpenFileCount(), 0);
  }
  SetKeySource(&keys_);
}

// The keyword system opened from the form replaces and removes keywords in every contact,
// the one being edited included: the edit is still stored, keeping those changes in the
// slots the user left alone.
TEST_F(EditStoredTest, KeywordsReplacedMeanwhileStayReplacedAndTheEditIsStored) {
  OtherCopyKeyboard keyboard;
  SetKeySource(&keyboard);
  for (DosKey k : PointTo(5)) keyboard.Add(k);
  keyboard.Type("Anne");
  // Slot 3 blanked in the slot dialog, then F2.
  keyboard.Add({keys::Esc, keys::F(8), keys::Down, keys::Down, keys::Enter, keys::Char('D'), keys::F(2)});
  ContactRecord replaced = contacts_[1];
  replaced.keyword1.Set("CLIENT");
  replaced.keyword2.Clear();
  replaced.keyword3.Set("VENDOR");
  keyboard.beforeLastKey = [&] { Store({contacts_[0], replaced, contacts_[2]}); };
  RUN_SCRIPT(EditStoredRecord(2));
  SetKeySource(&keys_);

  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  // The expected record starts from the other copy's version, which gives CLIENT in slot 1 and a
  // blank slot 2. In slot 3 the user's deletion wins over VENDOR. A changed phone would have
  // stopped the save; changed keywords do not.
  ContactRecord expected = replaced;
  expected.firstName.Set("Anne");
  expected.keyword3.Clear();
  expected.stamp = stored[1].stamp;
  EXPECT_EQ(ContactBytes(stored), ContactBytes({contacts_[0], expected, contacts_[2]}));
  EXPECT_NE(stored[1].stamp.Text(), contacts_[1].stamp.Text());
}

// Number 2 is out of date in both calls, as Adams stands there now. The contact passed along
// decides what is deleted, and once it is gone Adams must not be deleted in its place.
TEST_F(EditStoredTest, DeleteRemovesTheShownContactWhereverItIsNow) {
  const ContactRecord inserted = Tagged(Individual("Baker", "Bo"), 9);
  Store({inserted, contacts_[0], contacts_[1], contacts_[2]});
  DeleteRecord(2, contacts_[1]);
  EXPECT_EQ(ContactBytes(Stored()), ContactBytes({inserted, contacts_[0], contacts_[2]}));

  const std::string before = dir_.Read("CONTACT.DAT");
  DeleteRecord(2, contacts_[1]);  // gone: nothing is deleted
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  // Not finding the contact must leave no temporary file behind either.
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(EditStoredTest, F3InTheRecordViewEditsTheShownContact) {
  // The view opens on record 2 and PgDn moves on to Young, so F3 has to edit the contact now shown
  // and not the one the view was opened with.
  Add({keys::PgDn, keys::F(3)});
  Add(PointTo(5));
  keys_.Type("Yolanda");
  Add({keys::Esc, keys::F(2)});
  long n = 2;
  RUN_SCRIPT(ShowRecord(n));
  EXPECT_EQ(keys_.Remaining(), 0u);
  const std::vector<ContactRecord> stored = Stored();
  EXPECT_EQ(stored[2].firstName.Trimmed(), "Yolanda");
  EXPECT_EQ(ContactBytes({stored[0], stored[1]}), ContactBytes({contacts_[0], contacts_[1]}));
}

// A save on a full disk loses nothing: the error shows in the Warning Box, the form
// comes back with what was typed, and once room is made F2 stores it. So for a new entry.
TEST_F(EditStoredTest, ASaveOnAFullDiskGoesBackToTheFormWithTheTextKept) {
  SmallDisk disk(dir_.File("small"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  // The contacts have to be written before the disk is filled, and DataPath is then pointed at the
  // small disk so that the save meets the error there.
  dir_.Write("small/CONTACT.DAT", ContactBytes(contacts_));
  DataPath = DosPathOf(dir_.File("small")) + "\\";
  disk.Fill();
  // The user makes room before the second F2; the screen is kept at the key the
  // warning waits for.
  struct WatchingKeyboard : OtherCopyKeyboard {
    std::string warning;
    std::optional<DosKey> NextKey(int timeoutMs) override {
      // With two keys left, the 'x' and the last F2, the program is waiting for the key that
      // closes the warning. Calls with a timeout of 0 are mere looks for a key and are passed
      // over.
      if (Remaining() == 2 && timeoutMs != 0) warning = ScreenRowText(12) + "\n" + ScreenRowText(13);
      return OtherCopyKeyboard::NextKey(timeoutMs);
    }
  } keyboard;
  SetKeySource(&keyboard);
  for (DosKey k : PointTo(5)) keyboard.Add(k);
  keyboard.Type("Anne");
  // Esc leaves the field, the first F2 fails on the full disk, 'x' closes the warning and the
  // second F2 saves, after beforeLastKey has made room.
  keyboard.Add({keys::Esc, keys::F(2), keys::Char('x'), keys::F(2)});
  keyboard.beforeLastKey = [&] { disk.Free(); };
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  RUN_SCRIPT(EditStoredRecord(2));
  SetKeySource(&keys_);
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_NE(keyboard.warning.find("Not saved - DOS error: Disk full"), std::string::npos) << keyboard.warning;
  EXPECT_EQ(Stored("small/CONTACT.DAT")[1].firstName.Trimmed(), "Anne");
  // The form was back (its Last Name row) when the second F2 came.
  EXPECT_NE(RowBytes(4).find("Last Name"), std::string::npos);

  // A new entry: the same.
  disk.Fill();
  OtherCopyKeyboard entry;
  SetKeySource(&entry);
  entry.Add({keys::Char('I'), keys::Char('P')});
  for (DosKey k : PointTo(4)) entry.Add(k);
  entry.Type("Newman");
  entry.Add({keys::Esc, keys::F(2), keys::Char('x'), keys::F(2)});
  entry.beforeLastKey = [&] { disk.Free(); };
  RUN_SCRIPT(NewEntry());
  SetKeySource(&keys_);
  const std::vector<ContactRecord> stored = Stored("small/CONTACT.DAT");
  ASSERT_EQ(stored.size(), 4u);
  // Newman files between Adams and Smith, hence index 1. Four records in all show that the failed
  // attempt left no second copy.
  EXPECT_EQ(stored[1].lastName.Trimmed(), "Newman");
}

// Tests entering a contact from its first two questions on. The answers to those come first in
// each script, ahead of the keys for the form.
class NewEntryTest : public EditFormTest {
 protected:
  void Run() {
    RUN_SCRIPT(NewEntry());
    EXPECT_EQ(keys_.Remaining(), 0u);
    EXPECT_EQ(OpenFileCount(), 0);
  }
};

TEST_F(NewEntryTest, TheQuestionsOverTheMainScreen) {
  keys_.Add(keys::Char('x'));
  // The 'x' is no answer, so the program goes on waiting at the first question until the script
  // runs out. The exception is expected, and the screen it leaves is what gets checked.
  try {
    NewEntry();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(ScreenRowText(1).rfind(" <ESC>│   │TO CONTINUE PRESS <I> OR <O>, THEN <R> OR <P>█", 0), 0u)
      << ScreenRowText(1);
  EXPECT_EQ(RowBytes(2), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(RowBytes(3), Line({{1, "\xBA"}, {5, "  (I)ndividual or (O)rganization?"}, {80, "\xBA"}}));
  // The second question has not been asked yet, so its row holds just the frame.
  EXPECT_EQ(RowBytes(4), Line({{1, "\xBA"}, {80, "\xBA"}}));
  keys_.Add(keys::Char('i'));
  try {
    NewEntry();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(RowBytes(4), Line({{1, "\xBA"}, {5, "  pe(R)sonal or (P)ublic?"}, {80, "\xBA"}}));
  EXPECT_EQ(Screen().At(4, 7).fg, ColourScheme.mainScreenFg);
}

// Esc does end these two questions, unlike the category questions inside the form, which ignore
// it.
TEST_F(NewEntryTest, EscAtEitherQuestionEndsSilently) {
  Store({Individual("Adams", "Al")});
  const std::string before = dir_.Read("CONTACT.DAT");
  for (const std::vector<DosKey>& k : {std::vector<DosKey>{keys::Char('x'), keys::Esc},
                                       std::vector<DosKey>{keys::Char('I'), keys::F(2), keys::Esc}}) {
    Add(k);
    ScreenAtFirstSleep clock;
    SetClock(&clock);
    Run();
    // The capturing clock lives for one round of the loop, so the fixture's clock has to be put
    // back before the round ends.
    SetClock(&clock_);
    EXPECT_TRUE(clock.screen.empty());  // no message paused on
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  }
}

TEST_F(NewEntryTest, AnAbandonedEntryStoresNothing) {
  Store({Individual("Adams", "Al")});
  const std::string before = dir_.Read("CONTACT.DAT");
  // Three Downs lead from the category to the organization on row 6. After Esc has left the field,
  // Left at the pointer abandons the entry.
  Add({keys::Char('o'), keys::Char('r'), keys::Down, keys::Down, keys::Down, keys::Enter});
  keys_.Type("Acme");
  Add({keys::Esc, keys::Left});
  ScreenAtFirstSleep clock;
  SetClock(&clock);
  Run();
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  EXPECT_NE(clock.screen.find("║ New Entry Aborted...                  ║"), std::string::npos) << clock.screen;
}

TEST_F(NewEntryTest, AFirstNameOnlyEntryIsInsertedInItsPlaceWithAStamp) {
  Store({Individual("Adams", "Al"), Individual("Baker", "Bo")});
  CurrentContact = FullContact();  // nothing of the buffer survives into the new record
  Add({keys::Char('I'), keys::Char('R')});
  Add(PointTo(5));
  keys_.Type("Cy");
  Add({keys::Esc, keys::F(2)});
  Run();
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  // A blank last name files ahead of Adams, so the new contact is expected first. It is built from
  // empty fields, so anything carried over from FullContact would show up in the byte comparison.
  ContactRecord expected = Individual("", "Cy", "", true);
  EXPECT_EQ(stored[0].stamp.Text().substr(0, 11), "12-24-2026 ");
  expected.stamp = stored[0].stamp;
  EXPECT_EQ(ContactBytes(stored),
            ContactBytes({expected, Individual("Adams", "Al"), Individual("Baker", "Bo")}));
}

// Organizations and individuals share one order: "Mid Corp" is filed by its organization name,
// between Adams and Young.
TEST_F(NewEntryTest, EachCategoryAndAPlaceByName) {
  Store({Individual("Adams", "Al"), Individual("Young", "Yo")});
  Add({keys::Char('o'), keys::Char('p')});
  Add(PointTo(6));
  keys_.Type("Mid Corp");
  Add({keys::Esc, keys::F(2)});
  Run();
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].category[0], '2');
  EXPECT_EQ(stored[1].organization.Trimmed(), "Mid Corp");
}

TEST_F(NewEntryTest, KeywordsAttachedBeforeTheFirstSaveAreStored) {
  using namespace keys;
  dir_.Write("KEYWORD.DAT", "CUSTOMER      FRIEND        ");
  Add({Char('i'), Char('p')});
  Add(PointTo(4));
  keys_.Type("Smith");
  // The first F8 takes slot 1 and the browser's first row, CUSTOMER. The second F8 starts at slot
  // 1 again, so two Downs reach slot 3, and one Down in the browser picks FRIEND. The 'p' is just
  // a key other than D.
  Add({Esc, F(8), Enter, Char('p'), Enter, F(8), Down, Down, Enter, Char('p'), Down, Enter, F(2)});
  Run();
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].keyword1.Text(), "CUSTOMER      ");
  EXPECT_EQ(stored[0].keyword3.Text(), "FRIEND        ");
}

}  // namespace
