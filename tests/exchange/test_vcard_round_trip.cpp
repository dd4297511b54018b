// Contacts out to vCard and CSV and back in: every byte of every field survives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/csv.h"
#include "exchange/vcard_reader.h"
#include "platform/terminal.h"
#include "tests/support/contact_fixtures.h"

namespace {

// Record fields hold code page 437; this source is UTF-8.
std::string Cp(const char* utf8) { return Utf8ToCp437(utf8); }

// Takes the record by value and returns the filled copy. The values carry commas, semicolons, a
// backslash and code page 437 letters, so escaping and conversion are both exercised, and keyword2
// is left alone so that there is a gap between two used keywords.
ContactRecord Full(ContactRecord r) {
  r.extension.Set("0000");
  r.fax.Set("(312) 555-0199");
  r.email.Set("ann.ames@example.com");
  r.url.Set("https://example.com/ann,ames;x");
  r = WithAddress(r, "12 Main St., Apt 4", Cp("c/o Büro"), Cp("Zürich"), "ZH", "8001", "CH");
  r.keyword1.Set("FAMILY");
  r.keyword3.Set("~GOLF, CLUB");
  // Seventy characters after "NOTE:" make 75, the longest line WrittenCardsFollowTheFormat allows,
  // so anything more in that property has to fold.
  r.notes1.Set(std::string(70, 'x'));
  r.notes2.Set("second line; with \\ backslash");
  r.stamp.Set("12-24-2026 36000.55");
  return r;
}

// Builds the same records anew on each call, which lets the tests compare against a second call by
// index. WrittenCardsFollowTheFormat relies on record 0 being the individual and record 1 the
// organization, so new cases belong at the end.
std::vector<ContactRecord> Table() {
  std::vector<ContactRecord> records;
  records.push_back(Full(Individual("Ames", "Ann", "(312) 555-0147")));
  records.push_back(Full(Organization("Acme Corp", "312-555-0100", true)));
  records.push_back(Individual(Cp("Müller-Lüdenscheidt"), Cp("Åsa"), "+49.30.1234", true));
  ContactRecord org = Organization("Zeta Labs", "", false);
  org.lastName.Set("Zed");
  org.firstName.Set(Cp("Zoë"));
  // With notes1 empty, this text must come back in notes2 and not move up a line.
  org.notes2.Set("only the second notes line");
  records.push_back(org);
  records.push_back(Individual("Blank", ""));
  ContactRecord lettered = Individual("Dial", "Di", "555 0199");
  lettered.extension.Set("12a");  // an extension as typed, letters too
  records.push_back(lettered);
  // A reader that trims its values would lose this leading blank; below, keyword2 alone checks
  // that a single keyword returns to its own slot.
  ContactRecord spaced = Individual(" Leading", "Space ");
  spaced.keyword2.Set("MIDDLE");
  spaced.stamp.Set("01-02-2026 .05");
  records.push_back(spaced);
  return records;
}

// Compares the record's whole memory, so what a field holds beyond its visible text counts too,
// and a field added to the record is covered without a change here.
std::string Bytes(const ContactRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

TEST(ExchangeRoundTrip, EveryFieldSurvivesVCard) {
  std::string text;
  // All cards go into one text, so the reader also has to find where each one ends.
  for (const ContactRecord& r : Table()) AppendVCard(text, r, "rolvane-test");
  std::vector<VCard> cards = ReadVCards(text);
  ASSERT_EQ(cards.size(), Table().size());
  // One tally runs through the whole loop, so the zeros checked after it speak for every card.
  ImportTally tally;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    ContactRecord back;
    ASSERT_TRUE(ContactOfVCard(cards[i], back, tally));
    EXPECT_EQ(Bytes(back), Bytes(Table()[i])) << "record " << i << "\n" << text;
  }
  EXPECT_EQ(tally.dropped, 0);
  EXPECT_EQ(tally.unmappable, 0);
  EXPECT_EQ(tally.cut, 0);
}

TEST(ExchangeRoundTrip, EveryFieldSurvivesCsv) {
  ImportTally tally;
  std::vector<ContactRecord> back = ContactsOfCsv(CsvOfContacts(Table()), tally);
  ASSERT_EQ(back.size(), Table().size());
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(Bytes(back[i]), Bytes(Table()[i])) << "record " << i;
  EXPECT_EQ(tally.dropped + tally.unmappable + tally.cut, 0);
}

// A cell a spreadsheet would run as a formula goes out with a quote in front and comes
// back without it; one that came in as a formula (a hostile file) goes out harmless.
TEST(ExchangeRoundTrip, FormulaCellsAreNeutralisedOutAndRestoredIn) {
  ContactRecord r = Individual("=cmd|'/C calc'!A0", "+Ann", "-555-0147");
  r.organization.Set("@SUM(A1:A9)");
  r.notes1.Set("=1+1 and more");
  const std::string csv = CsvOfContacts({r});
  // The comma on each side pins the whole cell, proving that the quote is its first character.
  for (const char* cell : {",'=cmd|'/C calc'!A0,", ",'+Ann,", ",'@SUM(A1:A9),", ",'-555-0147,", ",'=1+1 and more,"})
    EXPECT_NE(csv.find(cell), std::string::npos) << cell << "\n" << csv;
  EXPECT_EQ(csv.find(",="), std::string::npos) << csv;
  ImportTally tally;
  std::vector<ContactRecord> back = ContactsOfCsv(csv, tally);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Bytes(back[0]), Bytes(r));

  // Only two columns are given and the formula has no quote in front, so it is stored as it came;
  // the quote seen below is added on the way out.
  std::vector<ContactRecord> hostile =
      ContactsOfCsv("Last Name,First Name\r\n=cmd|'/C calc'!A0,Eve\r\n", tally);
  ASSERT_EQ(hostile.size(), 1u);
  EXPECT_NE(CsvOfContacts(hostile).find(",'=cmd|'/C calc'!A0,"), std::string::npos);
}

TEST(ExchangeRoundTrip, WrittenCardsFollowTheFormat) {
  std::string text;
  AppendVCard(text, Table()[0], "rolvane-test");
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    // This has to stop the test: npos + 2 wraps round to 1, and the loop would start again from
    // there.
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    // The length is in bytes without the CR LF, so a letter such as ü counts as two.
    EXPECT_LE(end - start, 75u) << text.substr(start, end - start);
    start = end + 2;
  }
  // This number has blanks and brackets and goes out as text with "ext." after it; the
  // organization's 312-555-0100 below becomes a tel: URI with ";ext=".
  EXPECT_NE(text.find("TEL;VALUE=text;TYPE=voice:(312) 555-0147 ext. 0000\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TEL;VALUE=text;TYPE=fax:(312) 555-0199\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ADR:;c/o Büro;12 Main St.\\, Apt 4;Zürich;ZH;8001;CH\r\n"), std::string::npos) << text;
  // The slots parameter records that the two keywords came from places 1 and 3; the list alone
  // would not show that place 2 was empty.
  EXPECT_NE(text.find("CATEGORIES;X-ROLVANE-SLOTS=\"1,3\":FAMILY,~GOLF\\, CLUB\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("URL:https://example.com/ann\\,ames\\;x\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("X-ROLVANE-CLASS:PUBLIC\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\nCLASS:"), std::string::npos) << "no CLASS in 4.0";
  // One search string over three lines also fixes their order and that nothing stands between
  // them.
  EXPECT_NE(text.find("KIND:individual\r\nFN:Ann Ames\r\nN:Ames;Ann;;;\r\n"), std::string::npos) << text;

  std::string org;
  AppendVCard(org, Table()[1], "u");
  EXPECT_NE(org.find("KIND:org\r\nFN:Acme Corp\r\nORG:Acme Corp\r\nTEL;VALUE=uri;TYPE=voice:tel:312-555-0100;ext=0000\r\n"),
            std::string::npos) << org;
  EXPECT_EQ(org.find("\r\nN:"), std::string::npos) << "no contact name stored";
  EXPECT_NE(org.find("X-ROLVANE-CLASS:PERSONAL\r\n"), std::string::npos);

  // An extension of no number reaches nobody: no TEL.
  ContactRecord bare = Individual("Blank", "");
  bare.extension.Set("12");
  std::string card;
  AppendVCard(card, bare, "u");
  EXPECT_EQ(card.find("TEL"), std::string::npos) << card;
}

// vCard 3.0 as RFC 2426 has it: no KIND, CLASS, an N on every card, numbers as text.
TEST(ExchangeRoundTrip, Version30CardsComeBackAsTheyWere) {
  std::string text;
  for (const ContactRecord& r : Table()) AppendVCard(text, r, "rolvane-test", VCardVersion::k30);
  EXPECT_EQ(text.find("KIND:"), std::string::npos);
  EXPECT_EQ(text.find("VALUE="), std::string::npos) << text;
  EXPECT_NE(text.find("TEL;TYPE=voice:312-555-0100 ext. 0000\r\n"), std::string::npos) << text;
  // X-ABShowAs:COMPANY appears where the 4.0 card has KIND:org, and N keeps its separators
  // although this record has no contact name.
  EXPECT_NE(text.find("X-ABShowAs:COMPANY\r\nFN:Acme Corp\r\nN:;;;;\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CLASS:PRIVATE\r\n"), std::string::npos);
  std::vector<VCard> cards = ReadVCards(text);
  ASSERT_EQ(cards.size(), Table().size());
  ImportTally tally;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // The version is taken from the card read, which shows that these records really came through
    // 3.0.
    EXPECT_EQ(cards[i].version, "3.0");
    ContactRecord back;
    ASSERT_TRUE(ContactOfVCard(cards[i], back, tally));
    EXPECT_EQ(Bytes(back), Bytes(Table()[i])) << "record " << i << "\n" << text;
  }
  EXPECT_EQ(tally.dropped + tally.unmappable + tally.cut, 0);
}

}  // namespace
