// Cards as phones, mail clients and servers write them, and files no one should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/csv.h"
#include "exchange/exchange_error.h"
#include "exchange/vcard_reader.h"
#include "platform/terminal.h"
#include "tests/support/test_environment.h"

namespace {

// The contacts of one text in the order of its cards, with a single tally over all of them.
struct Imported {
  std::vector<ContactRecord> records;
  ImportTally tally;
};

// Takes a text the whole way from cards to contacts. A card for which ContactOfVCard returns false
// adds no record, but whatever it counted stays in the tally.
Imported Import(const std::string& text) {
  Imported result;
  for (const VCard& card : ReadVCards(text)) {
    // A new record for each card, so that a field one card lacks can't keep the value of the card
    // before.
    ContactRecord r;
    if (ContactOfVCard(card, r, result.tally)) result.records.push_back(r);
  }
  return result;
}

// Record fields hold code page 437. Expected values in plain ASCII are compared without this, as
// the two encodings agree there.
std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

// Version 2.1 writes bare parameters such as CELL and FAX, and each property names its own
// character set: the name is UTF-8 in quoted-printable, the address raw ISO-8859-1 bytes. The
// folded photo data ends at the empty line, and the card must still close properly after it.
TEST(ForeignVCards, Version21WithQuotedPrintableAndCharset) {
  const Imported got = Import(
      "BEGIN:VCARD\r\n"
      "VERSION:2.1\r\n"
      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen\r\n"
      "TEL;CELL;VOICE:+49 170 1234567\r\n"
      "TEL;WORK;FAX:+49 30 99\r\n"
      "ADR;HOME;CHARSET=ISO-8859-1:;;Stra\xDF" "e 5;K\xF6ln;;50667;DE\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0Asecond =\r\n"
      "line\r\n"
      "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n"
      " SkZJRgABAQ\r\n"
      "\r\n"
      "END:VCARD\r\n");
  ASSERT_EQ(got.records.size(), 1u);
  const ContactRecord& r = got.records[0];
  EXPECT_EQ(Utf8(r.lastName.Trimmed()), "Müller");
  EXPECT_EQ(Utf8(r.firstName.Trimmed()), "Jürgen");
  EXPECT_EQ(r.phone.Trimmed(), "+491701234567");  // its blanks dropped to fit its 14 characters
  // At 9 characters this number fits as it is and keeps its blanks; the phone above had 15.
  EXPECT_EQ(r.fax.Trimmed(), "+49 30 99");
  EXPECT_EQ(Utf8(r.address1.Trimmed()), "Straße 5");
  EXPECT_EQ(Utf8(r.city.Trimmed()), "Köln");
  // The encoded =0D=0A is a real line break and divides the note between the two fields. The "="
  // at the end of a line is a soft break, which joins "second " and "line".
  EXPECT_EQ(r.notes1.Trimmed(), "first line");
  EXPECT_EQ(r.notes2.Trimmed(), "second line");
  EXPECT_EQ(r.category[0], '3') << "no CLASS: personal";
  EXPECT_EQ(got.tally.dropped, 1) << "the photo";
  // Giving up blanks to make a number fit doesn't count as a cut.
  EXPECT_EQ(got.tally.cut, 0);
}

// A number too long for its field gives up its separators before any digit is lost.
TEST(ForeignVCards, LongPhoneNumbersKeepTheirDigits) {
  // Separators go only as far as needed: "+1 (408) 555-0101" has 17 characters, and without blanks
  // and parentheses it has 13, so its hyphen stays. "(408) 555-0101" is exactly 14 and is left
  // alone. The last number has a plus and 15 digits, so even bare it is too long: the final 90 is
  // lost and one cut is counted.
  struct Case {
    const char* tel;
    const char* stored;
    long cut;
  } const cases[] = {
      {"TEL;TYPE=CELL:+1 (408) 555-0101", "+1408555-0101", 0},
      {"TEL;VALUE=uri:tel:+1-555-555-5555", "+15555555555", 0},
      {"TEL;TYPE=FAX:+44 20 7946 0958", "+442079460958", 0},
      {"TEL:(408) 555-0101", "(408) 555-0101", 0},
      {"TEL:+49 (0) 30 1234 5678 90", "+4903012345678", 1},
  };
  for (const Case& c : cases) {
    const Imported got = Import(std::string("BEGIN:VCARD\nVERSION:3.0\nN:Ames;Ann;;;\n") + c.tel + "\nEND:VCARD\n");
    ASSERT_EQ(got.records.size(), 1u);
    const ContactRecord& r = got.records[0];
    // The TYPE=FAX row fills only the fax field, so the check takes whichever of the two was
    // filled.
    EXPECT_EQ((r.phone.IsBlank() ? r.fax : r.phone).Trimmed(), c.stored) << c.tel;
    EXPECT_EQ(got.tally.cut, c.cut) << c.tel;
  }
}

// Where a card has more values than the record has fields, the first in the card's order is kept.
// The "item1." before EMAIL is no part of the property's name, and the quoted "work,fax" is read
// as a list, which makes that number a fax.
TEST(ForeignVCards, Version30WithSeveralTelAndEmail) {
  const Imported got = Import(
      "BEGIN:VCARD\n"
      "VERSION:3.0\n"
      "PRODID:-//Example//Phone//EN\n"
      "FN:Ann Q. Ames\n"
      "N:Ames;Ann;Q.;;\n"
      "ORG:Ames Consulting;Sales\n"
      "item1.EMAIL;type=INTERNET;type=pref:ann@example.com\n"
      "EMAIL;TYPE=WORK:ann@work.example\n"
      "TEL;TYPE=HOME,VOICE:555-0101\n"
      "TEL;TYPE=CELL:555-0102\n"
      "TEL;TYPE=\"work,fax\":555-0103\n"
      "TEL;TYPE=FAX:555-0104\n"
      "CATEGORIES:Friends,Golf,Work,Choir\n"
      "CLASS:PUBLIC\n"
      "REV:2026-12-20T08:30:00Z\n"
      "BDAY:1970-01-01\n"
      "END:VCARD\n");
  ASSERT_EQ(got.records.size(), 1u);
  const ContactRecord& r = got.records[0];
  EXPECT_EQ(r.category[0], '1');
  EXPECT_EQ(r.lastName.Trimmed(), "Ames");
  EXPECT_EQ(r.firstName.Trimmed(), "Ann Q.");
  // Only the first part of ORG is stored; the unit "Sales" is left out and isn't among the five
  // counted as dropped below.
  EXPECT_EQ(r.organization.Trimmed(), "Ames Consulting");
  EXPECT_EQ(r.email.Trimmed(), "ann@example.com");
  EXPECT_EQ(r.phone.Trimmed(), "555-0101");
  EXPECT_EQ(r.fax.Trimmed(), "555-0103");
  EXPECT_EQ(r.keyword1.Trimmed(), "Friends");
  EXPECT_EQ(r.keyword3.Trimmed(), "Work");
  // The second part of a stamp is the seconds since local midnight: 8 * 3600 + 30 * 60 = 30600.
  EXPECT_EQ(r.stamp.Trimmed(), "12-20-2026 30600") << "TZ is UTC in the tests";
  // A second EMAIL, a second voice TEL, a second fax, a fourth category, the birthday.
  EXPECT_EQ(got.tally.dropped, 5);
}

// Unfolding takes out the line break and the one blank after it, so "Pa" and "rtners" join into
// "Partners". It has to leave the escapes intact, as an escaped comma is text while a bare one can
// separate values.
TEST(ForeignVCards, Version40FoldedWithEscapesAndTelUri) {
  const Imported got = Import(
      "BEGIN:VCARD\r\n"
      "VERSION:4.0\r\n"
      "KIND:org\r\n"
      "FN:Smith\\, Jones & Partners\r\n"
      "ORG:Smith\\, Jones & Pa\r\n"
      " rtners\r\n"
      "TEL;VALUE=uri;TYPE=\"voice,work\":tel:+1-555-0100;ext=42\r\n"
      "NOTE:one\\, two\\; three\\nfour \\\\ five\r\n"
      "EMAIL:info@sjp.example\r\n"
      "REV:20261224T101500+0100\r\n"
      "END:VCARD\r\n");
  ASSERT_EQ(got.records.size(), 1u);
  const ContactRecord& r = got.records[0];
  EXPECT_EQ(r.category[0], '4');
  EXPECT_EQ(r.organization.Trimmed(), "Smith, Jones & Partners");
  // A card of KIND:org has its name in the organization alone, with no person's name made out of
  // FN.
  EXPECT_TRUE(r.lastName.IsBlank());
  EXPECT_EQ(r.phone.Trimmed(), "+1-555-0100");
  EXPECT_EQ(r.extension.Trimmed(), "42");
  EXPECT_EQ(r.notes1.Trimmed(), "one, two; three");
  EXPECT_EQ(r.notes2.Trimmed(), "four \\ five");
  // 10:15 at +0100 is 09:15 UTC, and 9 * 3600 + 15 * 60 = 33300.
  EXPECT_EQ(r.stamp.Trimmed(), "12-24-2026 33300");
  EXPECT_EQ(got.tally.dropped, 0);
}

// A stamp's year has four digits: a REV past 9999 here names no moment a stamp can hold
// and counts as no REV, where it used to be stored as a stamp of the year 1000.
TEST(ForeignVCards, RevisionsBecomeStampsOrNone) {
  // The offset is applied before the year is judged: 23:59:59 at -1200 on the last day of 9999
  // falls in the year 10000 and gives no stamp. A fraction of a second is dropped, and a date
  // alone means midnight.
  const std::pair<const char*, const char*> cases[] = {
      {"20261224T101500Z", "12-24-2026 36900"},
      {"2026-12-24T10:15:00.5-02:00", "12-24-2026 44100"},
      {"20261224", "12-24-2026 0"},
      {"99991231T235959Z", "12-31-9999 86399"},
      {"99991231T235959-1200", ""},
      {"99991231T235959-01", ""},
      {"18991231T000000Z", ""},
  };
  for (const auto& [revision, stamp] : cases) {
    const Imported got = Import(std::string("BEGIN:VCARD\nVERSION:4.0\nFN:Ann\nREV:") + revision + "\nEND:VCARD\n");
    // A REV that gives no stamp doesn't cost the contact: the card still comes in, with its stamp
    // blank.
    ASSERT_EQ(got.records.size(), 1u) << revision;
    EXPECT_EQ(got.records[0].stamp.Trimmed(), stamp) << revision;
  }
}

// In a zone with summer time, on either side of its change and back (the offset is
// asked for once a quarter of an hour of moments).
TEST(ForeignVCards, RevisionsInAZoneWithSummerTime) {
  TestEnvironment env;
  // In this notation the sign is reversed, so CET-1 is one hour ahead of UTC. Summer time runs
  // from the last Sunday in March at 02:00 to the last Sunday in October at 03:00, local time.
  env.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  // Makes the C library read the changed TZ; setting the variable alone need not reach every time
  // function.
  tzset();
  const std::pair<const char*, const char*> cases[] = {
      {"20260101T120000Z", "01-01-2026 46800"}, {"20260701T120000Z", "07-01-2026 50400"},
      {"20260329T005959Z", "03-29-2026 7199"},  {"20260329T010000Z", "03-29-2026 10800"},
      {"20261025T005959Z", "10-25-2026 10799"}, {"20261025T010000Z", "10-25-2026 7200"},
      {"20240229T230000Z", "03-01-2024 0"},     {"19991231T230000Z", "01-01-2000 0"},
  };
  for (const auto& [revision, stamp] : cases) {
    // StampOfRevision returns the field's full 19 characters, so the expected text is padded with
    // blanks.
    EXPECT_EQ(StampOfRevision(revision), std::string(stamp) + std::string(19 - std::string(stamp).size(), ' ')) << revision;
    // 02:00:00 comes twice that night as well, and its row does go back and forth: a stamp that
    // fits two moments is read as the later one, in standard time, here 01:00Z and not 00:00Z.
    if (std::string_view(revision) != "20261025T005959Z") {  // 02:59:59 comes twice that night
      EXPECT_EQ(RevisionOfStamp(StampOfRevision(revision)), revision) << stamp;
    }
  }
  // TZ has to be back before tzset reads it again, or the tests that count on UTC would run in
  // this zone.
  env.Restore();
  tzset();
}

// Phones of Central and Eastern Europe name their own character sets.
TEST(ForeignVCards, OtherCharacterSetsAreDecoded) {
  const Imported got = Import(
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "N;CHARSET=ISO-8859-2;ENCODING=QUOTED-PRINTABLE:Dvo=F8=E1k;Anton=EDn\r\n"
      "ADR;CHARSET=KOI8-R:;;;\xED\xCF\xD3\xCB\xD7\xC1;;;\r\n"
      "END:VCARD\r\n");
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(Utf8(got.records[0].lastName.Trimmed()), "Dvorák");
  EXPECT_EQ(Utf8(got.records[0].firstName.Trimmed()), "Antonín");
  EXPECT_EQ(got.records[0].city.Trimmed(), "Moskva") << "Москва";
  // One for the ř of Dvořák and six for Москва. The á and í are in the PC set and count nothing.
  EXPECT_EQ(got.tally.transliterated, 7);
  EXPECT_EQ(got.tally.unmappable, 0);
}

// With no N, the name is taken from FN: the last word becomes the last name and the rest the first
// name.
TEST(ForeignVCards, CharactersWithoutCodePageFormAreCounted) {
  const Imported got = Import("BEGIN:VCARD\nVERSION:4.0\nFN:Łukasz 王\nNOTE:\xF0\x9F\x98\x80 ok\nEND:VCARD\n");
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(Utf8(got.records[0].lastName.Trimmed()), "wáng") << "the tone mark the PC set has stays";
  EXPECT_EQ(got.records[0].firstName.Trimmed(), "Lukasz");
  EXPECT_EQ(got.records[0].notes1.Trimmed(), "? ok") << "a face has no letters";
  EXPECT_EQ(got.tally.transliterated, 2);
  // Counted by character: the face is four bytes of UTF-8 but one loss.
  EXPECT_EQ(got.tally.unmappable, 1);
}

// Windows programs mark a UTF-8 file with a byte order mark, and a spreadsheet saves
// CSV in the Windows code page.
TEST(ForeignVCards, FilesAsWindowsProgramsSaveThem) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, and BEGIN starts with two.
  const Imported got = Import("\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xC3\xBCller;J\xC3\xB6rg;;;\r\nEND:VCARD\r\n");
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(Utf8(got.records[0].lastName.Trimmed()), "Müller");

  ImportTally tally;
  // Nothing in a CSV names its character set, and these bytes are not valid UTF-8. They are
  // expected to be read as the Windows code page, in which 80 is the euro sign.
  const std::vector<ContactRecord> rows =
      ContactsOfCsv("Last Name,First Name,City\r\nM\xFCller,J\xF6rg,K\xF6ln \x80\r\n", tally);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Utf8(rows[0].lastName.Trimmed()), "Müller");
  EXPECT_EQ(Utf8(rows[0].firstName.Trimmed()), "Jörg");
  EXPECT_EQ(Utf8(rows[0].city.Trimmed()), "Köln ?") << "the euro sign has no code page 437 form";
  EXPECT_EQ(tally.unmappable, 1);
}

TEST(ForeignVCards, HostileFilesAreRefusedNamingTheLine) {
  struct Case {
    const char* what;
    // A std::string with a given length, since the binary case holds zero bytes at which a plain C
    // string would end.
    std::string text;
    long line;
    const char* message;
  };
  const std::string tels = [] {
    std::string t = "BEGIN:VCARD\nVERSION:3.0\nFN:X\n";
    for (int i = 0; i < 1000; ++i) t += "TEL:555-" + std::to_string(i) + "\n";
    return t + "END:VCARD\n";
  }();
  const Case cases[] = {
      {"a 20 MB line", "BEGIN:VCARD\nVERSION:4.0\nNOTE:" + std::string(20 << 20, 'a') + "\nEND:VCARD\n", 3,
       "longer than"},
      {"binary junk", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 1, "binary data"},
      {"text that is no vCard", "hello world\n", 1, "not a vCard line"}, {"a property before BEGIN", "FN:Ann\n", 1, "expected BEGIN:VCARD"},
      {"a BEGIN without END", "BEGIN:VCARD\nVERSION:4.0\nFN:A\n\nBEGIN:VCARD\n", 5, "inside a card"},
      {"an unterminated card", "\nBEGIN:VCARD\nVERSION:4.0\nFN:A\n", 2, "without END:VCARD"},
      {"1,000 TEL", tels, 204, "more than 200 TEL"},
      {"an unknown character set", "BEGIN:VCARD\nFN;CHARSET=X-NONE-42:x\nEND:VCARD\n", 2, "X-NONE-42"},
      {"a line without a colon", "BEGIN:VCARD\nVERSION:3.0\nFN-Ann\nEND:VCARD\n", 3, "no \":\""},
  };
  for (const Case& c : cases) {
    try {
      ReadVCards(c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ExchangeError& e) {
      // Only ExchangeError is caught, so a refusal by any other exception fails the test too.
      EXPECT_EQ(e.line(), c.line) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
