/*
 * Drives PrintUtility as a user would: the tests store records, queue the keys, run the dialogue,
 * and compare the file that received the report, or the screen, with what is expected. Keys must
 * be queued in the order of the prompts: record type, keyword, visibility, report letter, the
 * field menu and HTML question for complete records, then the destination. Run fails the test when
 * the script is too short, while RunUntilKeysRunOut stops there on purpose to look at the screen.
 * Reports to a file are appended, so several tests delete theirs between cases.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/reports/print_support.h"
#include "tests/support/lock_holder.h"

namespace {

// Built from the padded field texts, so the expected line follows the field widths: a 14-character
// phone, a space, a 4-character extension, then the fax.
std::string RecordFirstLineOf(const ContactRecord& r) {
  return r.lastName.Text() + r.firstName.Text() + r.phone.Text() + " " + r.extension.Text() +
         " fax " + r.fax.Text();
}

// Of these five records a phone list of both types prints two, Lindqvist and Harbour Tools.
// Nophone has no number, Spaces has only blanks for one, and Damaged has an unknown category.
// Other tests rely on element 0 being the one individual that gets printed, so keep it first.
std::vector<ContactRecord> PhoneBook() {
  ContactRecord maren = Individual("Lindqvist", "Maren", "555-0101");
  maren.extension.Set("12");
  maren.fax.Set("555-0102");
  ContactRecord harbour = Organization("Harbour Tools", "555-0200", /*personal=*/true);
  harbour.fax.Set("555-0201");
  ContactRecord damaged = Individual("Damaged", "Dora", "555-0400");
  damaged.category.Set("9");
  return {maren, Individual("Nophone", "Nina"), harbour, Individual("Spaces", "Sam", "   "),
          damaged};
}

// The expected bytes are written out in full instead of through Report and RecordFirstLineOf, so
// an error in those helpers cannot hide an error in the report. CurrentContact is filled
// beforehand to show that reading the records does not overwrite it.
TEST_F(PrintTest, PhoneListToAFileByteForByte) {
  Store(PhoneBook());
  CurrentContact = Individual("Current", "Carl");
  Choose(kBoth, 'b', 'p');
  ChooseFile("phones.txt");
  ASSERT_TRUE(Run());
  EXPECT_EQ(dir_.Read("phones.txt"),
            "All Individuals and Organizations\r\n"
            "printed: 12-24-2026\r\n"
            "------------------------------------------------------------------------------\r\n"
            "\r\n"
            "Lindqvist           Maren               555-0101       12   fax 555-0102      \r\n"
            "Harbour Tools                           555-0200            fax 555-0201      \r\n"
            "\r\n"
            "------------------------------------------------------------------------------\r\n"
            "            List Created With The Vantrell Rolvane Program\r\n"
            "------------------------------------------------------------------------------\r\n"
            "\f\r\n");
  // The shared working record is not the printer's buffer.
  EXPECT_EQ(CurrentContact.lastName.Trimmed(), "Current");
  EXPECT_TRUE(ScreenIsBlank()) << ScreenText();
}

// A report's lines, split at CR LF.
std::vector<std::string> LinesOf(const std::string& report) {
  // An empty line counts as a line: "a\r\n\r\n" gives "a" and "", and an empty report gives no
  // lines.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find("\r\n", start);
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The entry lines of a report file: between the empty line after the header's rule and
// the empty line before the trailer.
std::vector<std::string> Entries(const std::string& report) {
  const std::vector<std::string> lines = LinesOf(report);
  std::vector<std::string> entries;
  std::size_t first = 0;
  while (first < lines.size() && lines[first] != kRule) ++first;
  // Adding 2 skips the rule and the empty line under it; the 5 lines left off the end are the
  // empty line, rule, credit, rule and form feed. With 11 lines and the rule at index 2, indexes 4
  // and 5 are entries. Adding 5 to i, rather than taking it from the size, avoids unsigned
  // wrap-around on a short report.
  for (std::size_t i = first + 2; i + 5 < lines.size(); ++i) entries.push_back(lines[i]);
  return entries;
}

// The name ends at the first pair of spaces, which is where the padding starts. A single space
// inside a name, as in "Public Org", does not cut it.
std::vector<std::string> FilingNames(const std::string& report) {
  std::vector<std::string> names;
  for (const std::string& entry : Entries(report)) {
    names.push_back(entry.substr(0, entry.find("  ")));
  }
  return names;
}

struct SelectionCase {
  PrintTest::Type type;
  char visibility;
  std::vector<std::string> names;
  std::string title;
};

TEST_F(PrintTest, RecordTypeAndVisibilitySelectTheRecords) {
  Store({Individual("Public", "Pia", "555-1"), Individual("Personal", "Per", "555-2", true),
         Organization("Public Org", "555-3"), Organization("Personal Org", "555-4", true)});
  // The organizations title carries a trailing space of its own even when no visibility follows
  // it. Capital and small visibility letters are mixed on purpose, since both must be accepted.
  const SelectionCase cases[] = {
      {kIndividuals, 'r', {"Personal"}, "All Individuals (Personal)"},
      {kIndividuals, 'P', {"Public"}, "All Individuals (Public)"},
      {kOrganizations, 'b', {"Public Org", "Personal Org"}, "All Organizations "},
      {kBoth, 'p', {"Public", "Public Org"}, "All Individuals and Organizations (Public)"},
      {kBoth, 'R', {"Personal", "Personal Org"}, "All Individuals and Organizations (Personal)"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A second report to the same file is added after the first, so without this the title and
    // names of the first case would be read again.
    std::remove(dir_.File("list.txt").c_str());
    // Letters the prompts do not offer are passed over.
    Pick(c.type);
    // One letter that is not offered goes ahead of each answer: x at the keyword question, q at
    // the visibility and z at the report type.
    keys_.Type(std::string("xn") + "q" + c.visibility + "zp");
    ChooseFile("list.txt");
    ASSERT_TRUE(Run());
    const std::string report = dir_.Read("list.txt");
    EXPECT_EQ(report.substr(0, report.find("\r\n")), c.title);
    EXPECT_EQ(FilingNames(report), c.names);
  }
}

// Shows that a file destination is appended to and that each report is complete in itself, with
// its own header, trailer and form feed. Choosing individuals leaves a single entry from the phone
// book.
TEST_F(PrintTest, TwoRunsToOneFileLeaveTwoWholeReports) {
  Store(PhoneBook());
  for (int run = 0; run < 2; ++run) {
    Choose(kIndividuals, 'b', 'p');
    ChooseFile("twice.txt");
    ASSERT_TRUE(Run());
  }
  const std::string once = Report({"All Individuals", "printed: 12-24-2026", kRule, "",
                                   RecordFirstLineOf(PhoneBook()[0]), "", kRule, kCredit,
                                   kRule, kFormFeed});
  EXPECT_EQ(dir_.Read("twice.txt"), once + once);
}

// Strikes the field menu's items on the given rows (11 to 19) out, then proceeds.
void RemoveFields(ScriptedKeyboard& keys, std::initializer_list<int> rows, char html) {
  // After a pick the pointer is back on row 10, "Proceed with these fields", so each row is
  // counted from 10 afresh: row 12 takes two Downs. A row already struck out still counts as a
  // step. The Enter after the loop is therefore pressed on row 10 and proceeds, and the last
  // letter answers the HTML question.
  for (int row : rows) {
    for (int i = 10; i < row; ++i) keys.Add(keys::Down);
    keys.Add(keys::Enter);
  }
  keys.Add(keys::Enter);
  keys.Type(std::string(1, html));
}

// With nothing optional left, an organization keeps its name and its contact person, and an
// individual keeps the name line. Each record ends with an empty line, and the trailer starts with
// another, which is why two stand before the closing rule.
TEST_F(PrintTest, CompleteRecordsWithEveryItemRemoved) {
  Store({HarbourTools(), Individual("Lindqvist", "Maren", "555-0101")});
  Choose(kBoth, 'b', 'c');
  RemoveFields(keys_, {11, 12, 13, 14, 15, 16, 17, 18, 19}, 'n');
  ChooseFile("complete.txt");
  ASSERT_TRUE(Run());
  EXPECT_EQ(dir_.Read("complete.txt"),
            Report({"All Individuals and Organizations", "printed: 12-24-2026", kRule, "",
                    "Harbour Tools" + std::string(27, ' '), "  Ines Sorel" + std::string(15, ' '),
                    "", "Lindqvist           Maren               ", "", "", kRule, kCredit,
                    kRule, kFormFeed}));
}

TEST_F(PrintTest, StartOverBringsTheFieldsBackAndHtmlWrapsThePage) {
  ContactRecord r = HarbourTools();
  // Covers both kinds of conversion: markup characters become entities, and the code page 437 byte
  // \x82 becomes &#233;. The text is 18 characters long, and the 52 spaces expected after it fill
  // the field to 70, so the padding is counted on the stored text and not on the longer converted
  // one.
  r.notes2.Set("<b>bold</b> & caf\x82");
  Store({r});
  Choose(kOrganizations, 'p', 'C');
  for (int i = 0; i < 5; ++i) keys_.Add(keys::Down);  // strike out "E-mail"
  keys_.Add(keys::Enter);
  // Row 20 is ten Downs from row 10, even though row 15 is now struck out. The mail link in the
  // expected page proves that starting over brought the field back; only the keywords, removed
  // afterwards, are absent.
  for (int i = 0; i < 10; ++i) keys_.Add(keys::Down);  // "Start over!"
  keys_.Add(keys::Enter);
  RemoveFields(keys_, {17}, 'Y');  // strike out the keywords; HTML
  ChooseFile("page.htm");
  ASSERT_TRUE(Run());
  EXPECT_EQ(dir_.Read("page.htm"),
            Report({"<PRE>", "All Organizations  (Public)", "printed: 12-24-2026", kRule, "",
                    r.organization.Text() + r.phone.Text() + "      fax " + r.fax.Text(),
                    "  Ines " + r.lastName.Text(), "  " + r.address1.Text(),
                    "  " + r.address2.Text(),
                    "  " + r.city.Text() + " RI " + r.zip.Text() + " " + r.country.Text(),
                    "  <A HREF=\"mailto:ines@harbour.example\">ines@harbour.example</A>",
                    "  <A HREF=\"www.harbour.example\">www.harbour.example</A>",
                    "  - " + r.notes1.Text(),
                    "  - &lt;b&gt;bold&lt;/b&gt; &amp; caf&#233;" + std::string(52, ' '), "", "",
                    kRule, kCredit, kRule, "</PRE>", kFormFeed}));
}

// Two labels share a row, and a row takes 6 lines, except the tenth of a page, which takes 5.
// After the opening empty line a full page is thus 9 * 6 + 5 = 59 lines, and its form feed stands
// at index 60.
TEST_F(PrintTest, LabelsTwoAcrossTenRowsAPage) {
  struct LabelCase {
    int records;
    std::size_t lines;
    std::vector<std::size_t> formFeeds;  // line indexes
  };
  // With 19 records the tenth row holds a single label and the page is not full, so one form feed
  // ends the report. With 20 the page's own form feed at 60 is followed by the closing one at 61.
  // With 21 a new row of 6 lines comes between them, which moves the closing one to 67.
  const LabelCase cases[] = {
      {2, 1 + 6 + 1, {7}},
      {3, 1 + 6 + 6 + 1, {13}},
      {19, 1 + 9 * 6 + 5 + 1, {60}},
      {20, 1 + 59 + 1 + 1, {60, 61}},
      {21, 1 + 59 + 1 + 6 + 1, {60, 67}},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records");
    std::remove(dir_.File("labels.txt").c_str());
    Store(NumberedContacts(c.records));
    Choose(kBoth, 'b', 'l');
    ChooseFile("labels.txt");
    ASSERT_TRUE(Run());
    const std::vector<std::string> lines = LinesOf(dir_.Read("labels.txt"));
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], "");
    std::vector<std::size_t> formFeeds;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == kFormFeed) formFeeds.push_back(i);
    }
    EXPECT_EQ(formFeeds, c.formFeeds);
    // The left label is padded to 41 columns, here 23 characters and 18 spaces. The right one ends
    // with its last-name field: 12 characters and 8 spaces.
    EXPECT_EQ(lines[1], "First 0001 Contact 0001" + std::string(18, ' ') +
                            "First 0002 Contact 0002" + std::string(8, ' '));
    // The last label of an odd run is a row of its own, the left label only.
    if (c.records % 2 == 1) {
      // Counting from the end, the last row is 6 lines and the form feed, so its first line is 7
      // back. When the odd label falls on the tenth row, as with 19 records, the row has 5 lines
      // and the distance is 6.
      const std::string& alone = lines[lines.size() - (c.records % 20 == 19 ? 6 : 7)];
      EXPECT_EQ(alone, NumberedContacts(c.records).back().firstName.Trimmed() + " " +
                           NumberedContacts(c.records).back().lastName.Text() +
                           std::string(10, ' '));
    }
  }
}

// The file gets its header and trailer although no record qualifies, and then the notice waits for
// a key, which the script must supply. The caller's keyword appears in the report with its 14
// characters.
TEST_F(PrintTest, NothingSelectedStillPrintsTheFrameThenSaysSo) {
  Store({Individual("Nophone", "Nina")});
  Choose(kIndividuals, 'p', 'p');
  ChooseFile("none.txt");
  keys_.Add(keys::Char('x'));  // "any key to continue..."
  ASSERT_TRUE(Run("CLIENTS       "));
  EXPECT_EQ(dir_.Read("none.txt"),
            Report({"All Individuals (Public)", "with keyword: CLIENTS       ",
                    "printed: 12-24-2026", kRule, "", "", kRule, kCredit, kRule, kFormFeed}));
  const std::vector<std::string> rows = {
      " Record Type: Individual (Public)",
      " Keyword(s) : CLIENTS",
      "",
      " No records were found that match the search criteria",
      " any key to continue...",
  };
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(ScreenRowText(row), Padded(rows[row - 1]));
  EXPECT_EQ(keys_.Remaining(), 0u);
}

// With an empty data file the one key after the destination answers the notice and the run ends
// there, without the Esc that leaving the viewer takes. The screen file must be gone by then.
TEST_F(PrintTest, NothingSelectedForTheScreenShowsNothingAndDeletesTheScreenFile) {
  Store({});
  Choose(kBoth, 'b', 'l');
  Pick(kScreen);
  keys_.Add(keys::Char('x'));
  ASSERT_TRUE(Run());
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  EXPECT_EQ(ScreenRowText(1), Padded(" Record Type:"));
  EXPECT_EQ(ScreenRowText(4), Padded(" No records were found that match the search criteria"));
}

// Esc and Left both leave, at the record type menu and at the destination menu. The old temp.$$$
// must survive, so clearing away a leftover screen file has to wait until a destination has been
// chosen.
TEST_F(PrintTest, EscAtEitherMenuLeavesBeforeAnythingIsWritten) {
  Store(PhoneBook());
  dir_.Write("temp.$$$", "old report\r\n");
  const std::vector<std::vector<DosKey>> scripts = {
      {keys::Esc},
      {keys::Left},
      {keys::Enter, keys::Char('n'), keys::Char('b'), keys::Char('p'), keys::Esc},
      {keys::Enter, keys::Char('n'), keys::Char('b'), keys::Char('p'), keys::Down, keys::Left},
  };
  for (const auto& script : scripts) {
    for (DosKey k : script) keys_.Add(k);
    ASSERT_TRUE(Run());
    EXPECT_EQ(keys_.Remaining(), 0u);
  }
  EXPECT_EQ(dir_.Read("temp.$$$"), "old report\r\n");
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(PhoneBook()));
}

// A port's variable holds either a file path, to which the report is appended, or a "|" and a
// command, which receives the report on its standard input. Tunde has no phone number and still
// gets a label; labels do not share the phone list's condition.
TEST_F(PrintTest, PortsMappedToAFileAndToACommandGetTheWholeReport) {
  Store({Individual("Lindqvist", "Maren", "555-0101"), Individual("Oyelaran", "Tunde")});
  const std::string job = dir_.File("job.txt");
  dir_.Write("recorder", "#!/bin/sh\ncat > '" + job + "'\n");
  // The recorder is started as a program, so it needs execute permission besides its shell line.
  std::filesystem::permissions(dir_.File("recorder"), std::filesystem::perms::owner_all);
  env_.Set("ROLVANE_LPT1", dir_.File("lpt1.txt"));
  env_.Set("ROLVANE_LPT3", "|" + dir_.File("recorder"));
  dir_.Write("lpt1.txt", "earlier job\r\n");

  Choose(kBoth, 'b', 'l');
  Pick(kLpt1);
  ASSERT_TRUE(Run());
  Choose(kBoth, 'b', 'l');
  Pick(kLpt3);
  ASSERT_TRUE(Run());

  const ContactRecord maren = Individual("Lindqvist", "Maren");
  const ContactRecord tunde = Individual("Oyelaran", "Tunde");
  const std::string blank38(38, ' ');
  const std::string place(18, ' ');  // city, state, ZIP code and country all blank
  // The expected block is the opening empty line, one row of two labels in 6 lines, and the form
  // feed. Left halves are padded to 41 columns so that the right label starts in column 42; where
  // the right half has nothing to print, the line ends at 41.
  const std::string labels =
      Report({"", "Maren " + maren.lastName.Text() + std::string(15, ' ') + "Tunde " +
                      tunde.lastName.Text(),
              std::string(41, ' ') + blank38, std::string(41, ' '), std::string(41, ' '),
              place + std::string(41 - place.size(), ' ') + place, "", kFormFeed});
  EXPECT_EQ(dir_.Read("lpt1.txt"), "earlier job\r\n" + labels);
  EXPECT_EQ(dir_.Read("job.txt"), labels);
  EXPECT_TRUE(ScreenIsBlank());
}

// A file name typed at FILE that cannot be written (the data file itself among them)
// is said with the name.
TEST_F(PrintTest, AFileNameThatCannotBeWrittenIsNamed) {
  Store(PhoneBook());
  const std::pair<std::string, std::string> table[] = {
      {"contact.dat", "Path/File access error: contact.dat"},
      {"nodir\\phones.txt", "Path not found: nodir\\phones.txt"},
  };
  for (const auto& [typed, message] : table) {
    // The fake clock keeps adding up between runs, so it starts from 0 here for the check that the
    // message accounts for exactly 5 seconds.
    clock_.steady = 0;
    Choose(kBoth, 'b', 'p');
    ChooseFile(typed);
    ASSERT_TRUE(Run());
    // The message is centred on row 12. "Path/File access error: contact.dat" has 35 characters,
    // so the indent is 40 - 17 = 23.
    const std::size_t indent = 40 - message.size() / 2;
    EXPECT_EQ(ScreenRowText(12), Padded(std::string(indent, ' ') + message));
    EXPECT_EQ(clock_.steady, 5.0);
  }
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), ContactBytes(PhoneBook()));
}

// The report shown on the screen, printed from the viewer to a mistyped file name: the
// message names it, the report stays for another try, and no scratch file is left.
TEST_F(PrintTest, FromTheScreenAMistypedFileKeepsTheReport) {
  Store(PhoneBook());
  Choose(kIndividuals, 'b', 'p');
  Pick(kScreen);
  for (const char* name : {"nodir\\phones.txt", "phones.txt"}) {
    // In the viewer p opens a menu where FILE is three Downs from the top, against four in the
    // dialogue's own menu. The loop repeats the whole sequence, which works only if the viewer is
    // back with the report after the first name fails.
    keys_.Add({keys::Char('p'), keys::Down, keys::Down, keys::Down, keys::Enter});
    keys_.Type(name);
    keys_.Add(keys::Enter);
  }
  keys_.Add(keys::Esc);
  ASSERT_TRUE(Run());
  const std::vector<std::string> lines = LinesOf(dir_.Read("phones.txt"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "All Individuals");
  // Index 4 is the first entry, after the title, the date, the rule and an empty line.
  EXPECT_EQ(lines[4], RecordFirstLineOf(PhoneBook()[0]));
  for (const char* scratch : {"temp.$$$", "temptext.$$$"}) EXPECT_FALSE(dir_.Exists(scratch)) << scratch;
}

// LPT2 has nothing behind it because SetUp unsets the port variables. The run must still end by
// itself, after showing the message for 5 seconds.
TEST_F(PrintTest, APortWithNothingBehindItSaysCheckYourPrinter) {
  Store(PhoneBook());
  Choose(kBoth, 'b', 'p');
  Pick(kLpt2);
  ASSERT_TRUE(Run());
  EXPECT_EQ(ScreenRowText(12), Padded(std::string(29, ' ') + "check your printer"));
  EXPECT_EQ(clock_.steady, 5.0);
}

// Another copy holds the shared CONTACT.DAT: Esc on the network notice prints the local
// one, as it switches every other activity to the local files.
TEST_F(PrintTest, EscOnTheNetworkNoticePrintsTheLocalContacts) {
  // Run builds the shared file's path from DataPath before PrintUtility starts, so the local
  // report can come out only if the path is worked out again after Esc has changed DataPath. The
  // two stores hold different names, which tells from the report alone which file was read.
  std::filesystem::create_directory(dir_.File("net"));
  Store({Individual("Local", "Lou", "555-0001")});
  Store({Individual("Shared", "Sue", "555-0002")}, "net/CONTACT.DAT");
  DataPath = "D:\\NET\\";
  LockHolder other(dir_.File("net/CONTACT.DAT"));
  // The other copy lets go at the first wait after the switch, so a print still bound to
  // the shared file ends rather than waits for ever.
  struct ReleaseOnceLocal : FakeClock {
    LockHolder* holder = nullptr;
    void Sleep(double s) override {
      if (DataPath != "D:\\NET\\") holder->Release();
      FakeClock::Sleep(s);
    }
  } clock;
  // Sleep uses the holder as soon as DataPath has changed, so it must be set before the clock is
  // installed.
  clock.holder = &other;
  SetClock(&clock);
  Choose(kBoth, 'b', 'p');
  ChooseFile("phones.txt");
  keys_.Add(keys::Esc, 30);
  ASSERT_TRUE(Run());
  const std::string report = dir_.Read("phones.txt");
  EXPECT_NE(report.find("Local"), std::string::npos) << report;
  EXPECT_EQ(report.find("Shared"), std::string::npos) << report;
  SetClock(&clock_);
}

// Running out of keys leaves the screen as it stood at that prompt. The destination menu is drawn
// last and covers the left part of the visibility and report boxes, so these rows check the
// drawing order as well as the places.
TEST_F(PrintTest, TheDialogueBoxesInTheirPlaces) {
  Pick(kBoth);
  keys_.Type("nbp");
  ASSERT_TRUE(RunUntilKeysRunOut());  // waits at the destination menu
  const std::vector<std::string> rows = {
      "    ╔══════════════════════════════╗",
      "    ║   Print Only Individuals     ║",
      "    ║   Print Only Organizations   ║",
      "    ║ ► Print Both Together        ║",
      "    ╚══════════════════════════════╝",
      "    ╔══════════════════════════════╗",
      "    ║ Select by Keyword? (y/n)     ║",
      "    ╚══════════════════════════════╝",
      "    ╔════════════════╗",
      "    ║ ► LPT1         ║",
      "    ║   LPT2         ║═════════════════════════════════════════╗",
      "    ║   LPT3         ║onal, (P)ublic, or (B)oth type records?  ║",
      "    ║   SCREEN       ║═════════════════════════════════════════╝",
      "    ║   FILE         ║═════════════════════════════════════════╗",
      "    ╚════════════════╝, (C)omplete records, or (L)abels?       ║",
      "       ╚═══════════════════════════════════════════════════════╝",
  };
  for (int row = 3; row <= 18; ++row) {
    EXPECT_EQ(ScreenRowText(row), Padded(rows[row - 3])) << ScreenText();
  }
}

TEST_F(PrintTest, TheFieldMenu) {
  Pick(kBoth);
  keys_.Type("nbc");
  // Two Downs and Enter strike out row 12, which then shows as blank. The Down and Up that follow
  // end on row 10 only if the pick has put the pointer back there; from row 12 they would end on
  // row 12.
  keys_.Add({keys::Down, keys::Down, keys::Enter, keys::Down, keys::Up});
  ASSERT_TRUE(RunUntilKeysRunOut());  // waits in the field menu
  const std::vector<std::string> rows = {
      "╔══════════════════════════════════╗",
      "║  Point, <ENTER> to Remove Field  ║",
      "║ ► Proceed with these fields      ║",  // back on the first row after a pick
      "║   Phone & FAX numbers            ║",
      "║                                  ║",
      "║   Surface address line 2         ║",
      "║   City, state, postal code       ║",
      "║   E-mail                         ║",
      "║   URL                            ║",
      "║   Rolvane keywords               ║",
      "║   Note field 1                   ║",
      "║   Note field 2                   ║",
      "║   Start over!                    ║",
      "╚══════════════════════════════════╝",
  };
  for (int row = 8; row <= 21; ++row) {
    EXPECT_EQ(ScreenCells(row, 25, 60), rows[row - 8]) << ScreenText();
  }
}

// Works on its own copy of the record, so a fixture can be passed straight in; an empty string
// leaves that keyword blank.
ContactRecord WithKeywords(ContactRecord r, std::string_view k1, std::string_view k2,
                           std::string_view k3) {
  r.keyword1.Set(k1);
  r.keyword2.Set(k2);
  r.keyword3.Set(k3);
  return r;
}

// "  friends" in the second keyword field and "FRIENDS" in the first must both match the keyword
// picked from the list. Choose cannot be used here, because it answers the keyword question with
// n.
TEST_F(PrintTest, AKeywordChosenSelectsIgnoringCaseAndSpacesFromEitherCaller) {
  StoreKeywords({"CLIENTS", "FRIENDS"});
  Store({WithKeywords(Individual("Lower", "Lu", "555-1"), "", "  friends", ""),
         WithKeywords(Individual("Other", "Otto", "555-2"), "CLIENTS", "", ""),
         WithKeywords(Organization("Upper Co", "555-3"), "FRIENDS", "", "")});
  const std::string friends = "FRIENDS       ";
  const std::string searched = "CLIENTS       ";
  // When the caller passes CLIENTS, the header shows it beside the picked keyword, but the record
  // filed under CLIENTS stays out: the pick alone decides the selection.
  for (const std::string& caller : {std::string(), searched}) {
    SCOPED_TRACE("caller keyword '" + caller + "'");
    std::remove(dir_.File("friends.txt").c_str());
    Pick(kBoth);
    keys_.Type("y");
    keys_.Add({keys::Down, keys::Enter});  // FRIENDS, the second keyword
    keys_.Type("bp");
    ChooseFile("friends.txt");
    ASSERT_TRUE(Run(caller));
    const std::string report = dir_.Read("friends.txt");
    EXPECT_EQ(LinesOf(report)[0], "All Individuals and Organizations ");
    EXPECT_EQ(LinesOf(report)[1],
              "with keyword(s): " + caller + std::string(11, ' ') + friends);
    EXPECT_EQ(FilingNames(report), (std::vector<std::string>{"Lower", "Upper Co"}));
  }
}

// Esc in the list leaves the chosen keyword blank, and a blank keyword matches a blank field. Gap
// has an empty second keyword and is printed, while Full has all three filled and is not. The
// title loses its "All" as well.
TEST_F(PrintTest, LeavingTheKeywordListWithoutAPickSelectsRecordsWithABlankKeyword) {
  StoreKeywords({"CLIENTS"});
  Store({WithKeywords(Individual("Full", "Fay", "555-1"), "A", "B", "C"),
         WithKeywords(Individual("Gap", "Gus", "555-2"), "A", "", "C")});
  Pick(kIndividuals);
  keys_.Type("y");
  keys_.Add(keys::Esc);
  keys_.Type("bp");
  ChooseFile("blank.txt");
  ASSERT_TRUE(Run());
  const std::string report = dir_.Read("blank.txt");
  EXPECT_EQ(LinesOf(report)[0], "Individuals ");
  EXPECT_EQ(LinesOf(report)[1], "with keyword(s): " + std::string(11, ' '));
  EXPECT_EQ(FilingNames(report), std::vector<std::string>{"Gap"});
}

// A screen file an ended run left (no running copy holds it) goes as a leftover.
TEST_F(PrintTest, TheScreenShowsTheReportInTheViewerNotALeftOverOne) {
  Store(PhoneBook());
  dir_.Write("temp.$$$", "Earlier report\r\n");  // left by a run that failed
  Choose(kIndividuals, 'b', 'p');
  Pick(kScreen);
  // The run is cut short while the viewer waits, so both the screen and temp.$$$ can still be
  // examined.
  ASSERT_TRUE(RunUntilKeysRunOut());  // waits in the viewer
  EXPECT_EQ(ScreenRowText(1), Padded("All Individuals"));
  EXPECT_EQ(ScreenRowText(2), Padded("printed: 12-24-2026"));
  EXPECT_EQ(ScreenRowText(5), Padded(RecordFirstLineOf(PhoneBook()[0])));
  // No form feed for the screen: the credit line is the report's last.
  EXPECT_EQ(LinesOf(dir_.Read("temp.$$$")).back(), kRule);
}

// Someone who can write the scratch directory plants temp.$$$ as a link to a file of the
// user's elsewhere, or as a second name of it: the report to the screen never reaches it.
TEST_F(PrintTest, AScreenFilePlantedAsALinkIsNotFollowed) {
  // mkdtemp writes the final name over the X's, so it needs a writable array. The directory lies
  // apart from the test directory, to stand for a place the report must not reach.
  char outsideTemplate[] = "/tmp/rvoutside.XXXXXX";
  ASSERT_NE(mkdtemp(outsideTemplate), nullptr);
  const std::string outside = std::string(outsideTemplate) + "/notes.txt";
  auto readOutside = [&] {
    std::ifstream in(outside, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  Store(PhoneBook());
  for (bool hardLink : {false, true}) {
    // The temporary stream truncates the file and closes it within this statement, so the text is
    // on disk before the links are made and the run starts.
    std::ofstream(outside) << "precious";
    if (hardLink) {
      // Here "other", temp.$$$ and the outside file are three names of one file. Writing through
      // temp.$$$ would change the text, while removing that name leaves the text intact under the
      // other two.
      std::filesystem::create_hard_link(outside, dir_.File("other"));
      std::filesystem::create_hard_link(dir_.File("other"), dir_.File("temp.$$$"));
    } else {
      std::filesystem::create_symlink(outside, dir_.File("temp.$$$"));
    }
    Choose(kIndividuals, 'b', 'p');
    Pick(kScreen);
    keys_.Add(keys::Esc);
    ASSERT_TRUE(Run());
    EXPECT_EQ(readOutside(), "precious") << (hardLink ? "hard link" : "symbolic link");
    EXPECT_FALSE(dir_.Exists("temp.$$$"));
    // In the symbolic link round "other" does not exist, and remove then simply returns false.
    std::filesystem::remove(dir_.File("other"));
  }
  std::filesystem::remove_all(outsideTemplate);
}

TEST_F(PrintTest, AScreenFileThatCannotBeMadeSaysCheckYourPrinter) {
  Store(PhoneBook());
  // A directory of that name cannot be opened for writing as a file, which forces the failure
  // without relying on permissions.
  std::filesystem::create_directory(dir_.File("temp.$$$"));
  Choose(kBoth, 'b', 'p');
  Pick(kScreen);
  ASSERT_TRUE(Run());
  EXPECT_EQ(ScreenRowText(12), Padded(std::string(29, ' ') + "check your printer"));
}

TEST_F(PrintTest, LeavingTheViewerDeletesTheScreenFile) {
  Store(PhoneBook());
  Choose(kBoth, 'b', 'c');
  // Enter on the first row of the field menu proceeds with the fields as they are, and n declines
  // HTML.
  keys_.Add(keys::Enter);
  keys_.Type("n");
  Pick(kScreen);
  keys_.Add(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_FALSE(dir_.Exists("temp.$$$"));
  EXPECT_TRUE(ScreenIsBlank());
}

}  // namespace
