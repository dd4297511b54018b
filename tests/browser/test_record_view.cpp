/*
 * Shows single contacts as a full-screen card and checks the text, the colours and the keys that
 * page or leave. Some tests run the whole view on a record number, which is passed by reference
 * and comes back as the record last shown. Others set the current contact and draw the card alone,
 * which has no frame. The view waits for keys until one leaves it, so each scripted run must end
 * with such a key, except where the number lies past the last contact.
 */
#include <string>
#include <vector>

#include "browser/record_view.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_machine.h"

namespace {

// The single vertical line of the DOS character set. Rows are compared as raw screen bytes, not as
// UTF-8.
const std::string kSide = "\xB3";

std::string Framed(int col, const std::string& text) {
  return Line({{1, kSide}, {col, text}, {80, kSide}});
}
std::string Framed() { return Line({{1, kSide}, {80, kSide}}); }

class RecordViewTest : public ContactFileTest {};

TEST_F(RecordViewTest, CardOfAnIndividualWithExtension) {
  Store({Individual("Adams", "Al"), AnnSmith()});
  keys_.Add(keys::Esc);
  // Record numbers count from 1, so this is the second contact stored.
  long n = 2;
  RUN_SCRIPT(ShowRecord(n));

  const std::vector<std::string> expected = {
      "\xDA" + std::string(78, '\xC4') + "\xBF",
      Framed(5, "Ann Smith"),
      Framed(5, "Acme Corp"),
      Framed(5, "12 High Street"),
      Framed(5, "Suite 4"),
      Framed(5, "Springfield, IL 62701      (US)"),
      Framed(),
      Framed(5, "Phone (217) 555-0101 - extension 12"),
      Framed(5, "Fax   (217) 555-0102"),
      Framed(5, "E-Mail ann@acme.example"),
      Framed(5, "URL    www.acme.example"),
      Framed(),
      Framed(5, "Met at the fair"),
      Framed(5, "Likes tea"),
      Framed(),
      Line({{1, kSide}, {5, "Keywords: "}, {15, "CUSTOMER"}, {80, kSide}}),
      Framed(15, "~FAMILY"),
      Framed(),
      Framed(),
      Framed(5, "this is a PUBLIC record"),
      Framed(),
      "\xC0" + std::string(78, '\xC4') + "\xD9",
  };
  // The list starts with screen row 2, so row r is entry r - 2, and its 22 entries reach the
  // bottom frame on row 23.
  for (int row = 2; row <= 23; ++row)
    EXPECT_EQ(RowBytes(row), expected[static_cast<std::size_t>(row - 2)]) << "row " << row << "\n"
                                                                           << ScreenText();
  EXPECT_NE(RowBytes(1).find("<PGDN>NEXT\xB3<PGUP>PREVIOUS\xB3<DEL>\xB3<F3>EDIT"), std::string::npos);

  const ColourSchemeItems& c = ColourScheme;
  // Row 9, the phone, is missing here because it has the main screen's colour and not the
  // record's; it is checked below, with column 30 falling inside the extension.
  for (int row : {3, 4, 5, 6, 7, 10, 11, 12, 14, 15, 17, 21}) {
    EXPECT_EQ(Screen().At(row, 5).fg, c.publicRecords) << "row " << row;
    EXPECT_EQ(Screen().At(row, 5).bg, c.mainScreenBg) << "row " << row;
  }
  EXPECT_EQ(Screen().At(18, 15).fg, c.publicRecords);
  EXPECT_EQ(Screen().At(9, 5).fg, c.mainScreenFg);
  EXPECT_EQ(Screen().At(9, 30).fg, c.mainScreenFg);
  EXPECT_EQ(Screen().At(2, 1).fg, c.mainScreenFg);
  EXPECT_EQ(Screen().At(9, 5).bg, c.mainScreenBg);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(RecordViewTest, ExtensionShownOnlyWhenItsValueIsNotZero) {
  // The value decides whether the extension is shown, and the stored text decides how. "x12" does
  // not begin with a number and counts as zero, while " 7" counts as seven and is printed in its
  // four-character field with the blanks kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0000", "Phone (217) 555-0101"},
      {"", "Phone (217) 555-0101"},
      {"x12", "Phone (217) 555-0101"},
      {"12", "Phone (217) 555-0101 - extension 12  "},
      {" 7", "Phone (217) 555-0101 - extension  7  "},
  };
  for (const auto& [extension, row9] : cases) {
    CurrentContact = AnnSmith();
    CurrentContact.extension.Set(extension);
    // The row is compared whole, so the longer text of an earlier case must not remain.
    Screen() = ScreenModel{};
    ShowRecordCard();
    EXPECT_EQ(RowBytes(9), Line({{5, row9}})) << "extension '" << extension << "'";
  }
}

TEST_F(RecordViewTest, CardOfAPersonalOrganization) {
  ContactRecord firm = Organization("Acme Corp", "(217) 555-0199", true);
  firm.city.Set("Peoria");
  CurrentContact = firm;
  ShowRecordCard();
  // The row for a person's name stays blank, and the organization's name is on row 4, where a
  // person's company would be.
  EXPECT_EQ(RowBytes(3), std::string(80, ' '));
  EXPECT_EQ(RowBytes(4), Line({{5, "Acme Corp"}}));
  // The comma after the city and the brackets round the country are printed even when the state,
  // zip code and country are blank.
  EXPECT_EQ(RowBytes(7), Line({{5, "Peoria," + std::string(15, ' ') + "(  )"}}));
  EXPECT_EQ(RowBytes(21), Line({{5, "this is a PERSONAL record"}}));
  for (int row : {4, 10, 17, 21}) EXPECT_EQ(Screen().At(row, 5).fg, ColourScheme.personalRecords);
  EXPECT_EQ(Screen().At(9, 5).fg, ColourScheme.mainScreenFg);
  EXPECT_EQ(Screen().fg, ColourScheme.personalRecords);
}

// A run of the view: the record it starts on, the keys pressed, and the record it should be
// showing when Esc ends it.
struct PagingCase {
  const char* what;
  long start;
  std::vector<DosKey> keys;  // an Esc follows
  long end;
};

TEST_F(RecordViewTest, PagingWrapsAndOtherKeysShowTheSameRecord) {
  Store({Individual("Adams", "Al"), Individual("Baker", "Bo"), Individual("Carter", "Cy")});
  const std::vector<PagingCase> cases = {
      {"PgDn on the last shows the first", 3, {keys::PgDn}, 1},
      {"PgUp on the first shows the last", 1, {keys::PgUp}, 3},
      {"PgDn twice", 1, {keys::PgDn, keys::PgDn}, 3},
      {"keys that redisplay",
       2,
       {keys::F(1), keys::F(4), keys::Home, keys::End, keys::Char('x'), keys::Char('n'),
        keys::Enter, keys::Up, keys::Down, keys::Tab, keys::Space, keys::Right, keys::Ins},
       2},
  };
  // Indexed by record number, so entry 0 is only a filler.
  const char* names[] = {"", "Al Adams", "Bo Baker", "Cy Carter"};
  for (const PagingCase& c : cases) {
    for (DosKey k : c.keys) keys_.Add(k);
    keys_.Add(keys::Esc);
    long n = c.start;
    RUN_SCRIPT(ShowRecord(n));
    EXPECT_EQ(n, c.end) << c.what;
    // An empty queue shows that the view read every key and ended on the Esc, not on one before
    // it.
    EXPECT_EQ(keys_.Remaining(), 0u) << c.what;
    // Names are padded to nine characters, the length of "Cy Carter", so a letter left over from a
    // longer name would be noticed.
    EXPECT_EQ(RowBytes(3).substr(4, 9), std::string(names[c.end]).append(9, ' ').substr(0, 9)) << c.what;
    EXPECT_EQ(OpenFileCount(), 0) << c.what;
  }
}

TEST_F(RecordViewTest, KeysThatLeaveTheView) {
  Store({Individual("Adams", "Al")});
  const std::string before = dir_.Read("CONTACT.DAT");
  for (DosKey k : {keys::Esc, keys::Left, keys::F(3)}) {
    keys_.Add(k);
    // F3 leaves the view for the edit form, which waits for a key of its own. This Esc gives the
    // edit up, so the file must be unchanged at the end.
    if (k == keys::F(3)) keys_.Add(keys::Esc);  // the edit, abandoned
    long n = 1;
    RUN_SCRIPT(ShowRecord(n));
    EXPECT_EQ(keys_.Remaining(), 0u) << KeyName(k);
    EXPECT_EQ(OpenFileCount(), 0) << KeyName(k);
  }
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
}

TEST_F(RecordViewTest, ARowBelowTheLastContactReturnsAtOnce) {
  Store({Individual("Adams", "Al"), Individual("Baker", "Bo")});
  for (long asked : {3L, 8L}) {
    long n = asked;
    // No keys are queued, so the view has to return before it reads one. The number comes back
    // unchanged and nothing is drawn, not even the key bar or the frame.
    RUN_SCRIPT(ShowRecord(n));
    EXPECT_EQ(n, asked);
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_EQ(RowBytes(1), std::string(80, ' '));
    EXPECT_EQ(RowBytes(2), std::string(80, ' '));
  }
  // In an empty file even record 1 is past the end and is handled the same way.
  Store({});
  long n = 1;
  RUN_SCRIPT(ShowRecord(n));
  EXPECT_EQ(RowBytes(1), std::string(80, ' '));
  EXPECT_EQ(OpenFileCount(), 0);
}

}  // namespace
