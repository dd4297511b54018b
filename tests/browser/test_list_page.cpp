/*
 * Checks the contact list of the main screen, both as the whole program draws it and by calling
 * the page routine directly with a row, a column and a range of record numbers. The tests store a
 * file, draw, and read back text, raw bytes and colours from the global screen. Where one test
 * draws several times, it replaces the screen first, so that nothing left from the last drawing
 * can pass for new output. They cover the full picture, ranges that run past the end of the file,
 * the status line and a damaged file, which must be shown without being changed.
 */
#include "browser/list_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"
#include "tests/support/main_screen_support.h"

namespace {

using ListPageTest = MainScreenTest;

// Repeats a whole string, since the line characters take several bytes in UTF-8 and cannot be
// given as a single char.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The text must not be longer than the width, or the unsigned subtraction wraps round. It counts
// bytes, so it suits plain ASCII text only.
std::string Pad(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// A row of the main screen as text: the list box frame, `inside` from column 2 padded
// to column 59, then the keyword panel's part of the row.
std::string MainRow(const std::string& inside, int insideCells, const std::string& panel) {
  // The caller gives the width in cells because "►" is one cell but three bytes, so inside.size()
  // would pad too little. The first contact row fills 3 + 20 + 20 + 14 = 57 of the 58 cells.
  return "║" + inside + std::string(58 - insideCells, ' ') + "║" + panel;
}

TEST_F(ListPageTest, GoldenMainScreen) {
  // The contacts are out of alphabetical order on purpose: the page shows them as stored, without
  // sorting.
  Store({Individual("Adams", "Ann", "555-1234"),
                 Organization("Acme Widgets", "555-9999", true),
                 Individual("Baker", "Bob", "555-0000", true)});
  ASSERT_TRUE(RunUntilKeysRunOut());

  const std::string band = "█";
  const std::string panelBlank = "│" + std::string(18, ' ') + "│";
  std::vector<std::string> expected;
  expected.push_back(" <ESC>│←↕→│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>FULL REC│<TAB>" +
                     Repeat(band, 4));
  expected.push_back("╔" + Repeat("═", 58) + "╗┌" + Repeat("─", 18) + "┐");
  expected.push_back(MainRow(" ► " + Pad("Adams", 20) + Pad("Ann", 20) + Pad("555-1234", 14), 57,
                             "│   ♦ KEYWORDS ♦   │"));
  // An organization's name takes the room of both name columns, 40 cells, which keeps the phone
  // numbers aligned.
  expected.push_back(MainRow("   " + Pad("Acme Widgets", 40) + Pad("555-9999", 14), 57, panelBlank));
  expected.push_back(MainRow("   " + Pad("Baker", 20) + Pad("Bob", 20) + Pad("555-0000", 14), 57,
                             panelBlank));
  // Three contacts leave rows 6 to 22 of the 20-row page empty.
  for (int row = 6; row <= 22; ++row) expected.push_back(MainRow("", 0, panelBlank));
  expected.push_back("╚" + Repeat("═", 58) + "╝└" + Repeat("─", 18) + "┘");
  const std::string status = "    3  RECORDS ♦ <F9> DIRECTORY ->  " + dir_.Dos();
  expected.push_back(status + std::string(80 - status.size() + 2, ' '));  // ♦ is 3 bytes, 1 cell
  expected.push_back(Repeat(band, 29) + " Rolvane (tm) 2.1(E) " + Repeat(band, 30));

  const std::vector<std::string> shown = Lines(ScreenText());
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i], expected[i]) << "row " << i + 1 << "\n" << ScreenText();
  }

  // Colours: public yellow and personal light cyan on blue, the pointer white on blue,
  // the frame white on blue, the status line in the list's colours, the bars black on grey.
  EXPECT_EQ(ScreenRowColours(3).substr(4 * 2, 54 * 2), Repeat("E1", 54));
  // Each cell gives two hex digits, foreground then background, so the offsets are doubled: "B1"
  // is light cyan on blue. The 54 cells are the name and phone columns, from column 5.
  EXPECT_EQ(ScreenRowColours(4).substr(4 * 2, 54 * 2), Repeat("B1", 54));
  EXPECT_EQ(ScreenRowColours(5).substr(4 * 2, 54 * 2), Repeat("B1", 54));
  EXPECT_EQ(ScreenRowColours(3).substr(2 * 2, 2), "F1");
  EXPECT_EQ(ScreenRowColours(2).substr(0, 60 * 2), Repeat("F1", 60));
  EXPECT_EQ(ScreenRowColours(24), Repeat("F1", 80));
  EXPECT_EQ(ScreenRowColours(1).substr(0, 76 * 2), Repeat("07", 76));
  EXPECT_EQ(ScreenRowColours(25).substr(29 * 2, 21 * 2), Repeat("07", 21));
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(ListPageTest, PageStopsAtTheEndOfTheFile) {
  struct Case {
    int contacts;
    long first, last;
    std::vector<int> shown;
  };
  // The first and last numbers are what is asked for, and the file decides what appears: 41 to 60
  // of 45 contacts shows five rows, and a start at 50 shows none.
  const Case cases[] = {
      {12, 1, 20, Range(1, 12)},
      {45, 41, 60, Range(41, 45)},
      {0, 1, 20, {}},
      {45, 50, 69, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.contacts) + " contacts from " + std::to_string(c.first));
    Screen() = ScreenModel{};
    Store(NumberedContacts(c.contacts));
    DrawBox(2, 1, 23, 60, 0, 2, 15, 1, 0);
    ShowListPage(DataPath + "CONTACT.DAT", 3, 5, c.first, c.last);
    EXPECT_EQ(ShownNumbers(), c.shown);
    for (int row = 3 + static_cast<int>(c.shown.size()); row <= 22; ++row) {
      // Contact text is padded with blanks, so NUL bytes across the whole row show that no contact
      // was printed there.
      EXPECT_EQ(ScreenBytes(row, 2, 59), std::string(58, '\0')) << "row " << row;
    }
    const std::string count = " " + std::to_string(c.contacts) + "  RECORDS";
    // The count is that of the whole file, not of the rows shown: the case that starts at 50 still
    // reports 45.
    EXPECT_EQ(ScreenBytes(24, 4, 3 + static_cast<int>(count.size())), count);
    EXPECT_EQ(OpenFileCount(), 0);
  }
}

TEST_F(ListPageTest, StatusLineOnlyForTheContactFile) {
  Store(NumberedContacts(1234));
  ShowListPage(DataPath + "CONTACT.DAT", 3, 5, 1, 20);
  const std::string status = "    1234  RECORDS \x04 <F9> DIRECTORY ->  " + DataPath;
  EXPECT_EQ(ScreenBytes(24, 1, static_cast<int>(status.size())), status);

  Screen() = ScreenModel{};
  Store(NumberedContacts(3), "RESULT.$$$");
  // A marker on the status row: listing another file must leave it alone.
  PrintAt(24, 1, "untouched");
  ShowListPage(DataPath + "RESULT.$$$", 3, 5, 1, 20);
  EXPECT_EQ(ShownNumbers(), Range(1, 3));
  EXPECT_EQ(ScreenBytes(24, 1, 9), "untouched");

  Screen() = ScreenModel{};
  ShowListPage(DataPath + "contact.dat", 3, 5, 1, 20);  // the same file, spelt otherwise
  EXPECT_EQ(ScreenBytes(24, 1, 1), " ");
  // The lower-case path still reaches the 1234 contacts stored at the start of the test, so the
  // first page is full.
  EXPECT_EQ(ShownNumbers(), Range(1, 20));
}

TEST_F(ListPageTest, DamagedFileIsShownWithoutChange) {
  ContactRecord controls = Individual("Ctl\x01\x02\x1f", "\x7f\x80\xff", "\x0d\x0a\x1b");
  ContactRecord nuls;
  std::memset(&nuls, 0, sizeof nuls);
  // The category is the one byte set. It is enough for the record to be treated as a contact,
  // though its name and phone are NULs.
  nuls.category.bytes[0] = '1';
  ContactRecord ninth = Individual("Nine", "Never shown");
  ninth.category.bytes[0] = '9';
  std::string bytes = ContactBytes({Individual("Adams", "Ann"), controls, nuls, ninth,
                                    Individual("After", "Nine")});
  bytes += std::string(100, 'x');  // a partial record at the end
  dir_.Write("CONTACT.DAT", bytes);

  // Browse everything that reads the file, then quit.
  keys_.Add({keys::PgDn, keys::End, keys::PgUp, keys::Home, keys::Space, keys::Char('a'),
             keys::Space, keys::F(1), keys::Tab, keys::Esc, keys::Char('y')});
  // The script ends with Esc and "y", which quits the program, so the run returns false. Comparing
  // the bytes then shows that paging and jumping wrote nothing.
  EXPECT_FALSE(RunUntilKeysRunOut());
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), bytes);

  Screen() = ScreenModel{};
  ASSERT_TRUE(RunUntilKeysRunOut());
  EXPECT_EQ(ScreenBytes(3, 5, 9), "Adams");
  // Control and high bytes each take one cell as they are: six bytes and 14 blanks fill the
  // 20-cell last name, and the first name begins at column 25.
  EXPECT_EQ(ScreenBytes(4, 5, 28), std::string("Ctl\x01\x02\x1f") + std::string(14, ' ') + "\x7f\x80\xff ");
  // A record of NULs but its category is shown; category 9 ends the page.
  EXPECT_EQ(ScreenBytes(5, 5, 58), std::string(54, '\0'));
  EXPECT_EQ(ScreenRowColours(5).substr(4 * 2, 54 * 2), Repeat("E1", 54));
  // The text alone cannot tell a printed record of NULs from an empty row, but the colour can: row
  // 5 has the public colour, while row 6, where category 9 stopped the page, keeps that of the
  // box.
  EXPECT_EQ(ScreenRowColours(6).substr(4 * 2, 54 * 2), Repeat("F1", 54));
  EXPECT_EQ(ScreenBytes(7, 5, 58), std::string(54, '\0'));
  // The count comes from the whole records in the file, so the two contacts not shown are included
  // and the 100-byte tail is not.
  EXPECT_EQ(ScreenBytes(24, 4, 7), " 5  ");
}

}  // namespace
