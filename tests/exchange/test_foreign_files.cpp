// The files other programs write, as they write them (tests/data/exchange, one a source),
// brought in through the command-line verbs: every field where it belongs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/exchange/verb_test_support.h"

namespace {

std::string Fixture(const std::string& name) {
  FILE* f = std::fopen((std::string(ROLVANE_SOURCE_DIR) + "/tests/data/exchange/" + name).c_str(), "rb");
  EXPECT_TRUE(f) << name;
  std::string text;
  char buffer[4096];
  for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  if (f) std::fclose(f);
  return text;
}

// A contact as one line: category, then every field but the stamp, trimmed, as UTF-8.
std::string Line(const ContactRecord& r) {
  std::string line(1, r.category[0]);
  for (const std::string& field :
       {r.lastName.Trimmed(), r.firstName.Trimmed(), r.organization.Trimmed(), r.phone.Trimmed(),
        r.extension.Trimmed(), r.fax.Trimmed(), r.email.Trimmed(), r.url.Trimmed(), r.address1.Trimmed(),
        r.address2.Trimmed(), r.city.Trimmed(), r.state.Trimmed(), r.zip.Trimmed(), r.country.Trimmed(),
        r.keyword1.Trimmed(), r.keyword2.Trimmed(), r.keyword3.Trimmed(), r.notes1.Trimmed(), r.notes2.Trimmed()})
    line += "|" + Cp437ToUtf8(field);
  return line;
}

class ForeignFileTest : public ExchangeVerbTest {
 protected:
  // The summary line of an import of the fixture, and the file's contacts as lines.
  std::string Import(const char* verb, const std::string& fixture, std::vector<std::string>& lines) {
    Store({});
    std::remove(dir_.File("KEYWORD.DAT").c_str());
    dir_.Write(fixture, Fixture(fixture));
    const VerbRun run = Verb({verb, fixture});
    EXPECT_EQ(run.status, 0) << fixture << ": " << run.err;
    lines.clear();
    for (const ContactRecord& r : Stored()) lines.push_back(Line(r));
    return run.out;
  }
};

struct Case {
  const char* verb;
  const char* fixture;
  const char* summary;
  std::vector<std::string> contacts;  // in the file's order
};

TEST_F(ForeignFileTest, EachSourceComesInWithItsEmailsPhonesAndAddresses) {
  const Case cases[] = {
      {"--import-csv", "webmail_older.csv",
       "rolvane: 4 added, 0 replaced, 0 filled, 0 skipped (not newer), 4 dropped (no place in a contact), "
       "4 characters spelt in Latin letters, 1 new keyword\n",
       {"3|||||||only.mail@example.com||||||||||||",
        "3|Ames|Ann Q.|Acme Corp|+1312-555-0147||312-555-0199|ann@example.com|https://example.com/ann|12 Main St.||"
        "Chicago|IL|60601|US|Friends|||Met at the fair|",
        "4|||Widgets Ltd|555-0100|||||||||||||||",
        "3|Zólc|Lukasz|||||lukasz@example.pl||||||||||||"}},
      {"--import-csv", "webmail.csv",
       "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 1 dropped (no place in a contact), "
       "13 characters spelt in Latin letters, 1 new keyword\n",
       {"3|Ivanova|Ivan|||||||||||||||||",
        "3|Kierkegaard|Soren||+4512345678|9||soren@example.dk||Nytorv 2||Kobenhavn||1160|DK|Philosophers||||"}},
      {"--import-csv", "desktop_suite.csv",  // in the Windows code page
       "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 5 dropped (no place in a contact), "
       "1 text cut to the field's width (--verbose names them), 2 new keywords\n",
       {"3|Müller|Jürgen|Müller GmbH|089 1234-0|12|089 1234-99|jm@mueller.example||Hauptstraße 5|Hof 2|München|Ba|"
        "80331|DE|Kunden|Golf||Zwei Zeilen|Notiz",
        "4|||Smith & Partners|217-555-0100|||info@smith.example|http://smith.example/a,b|1 Loop Rd||Springfield|IL|"
        "62701|US|||||"}},
      {"--import-csv", "mail_client.csv",
       "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 4 dropped (no place in a contact), "
       "14 characters spelt in Latin letters\n",
       {"3|Baker|Bo||555-0102|||bo@example.com|||||||||||Likes tea|",
        "3|Stamatáke|Eléne||210 555 0101||210 555 0199|eleni@example.gr||Odos 1||Athens||10558|GR|||||"}},
      // Quoted-printable, an agent's card inside, a photo, blanks before ":" and after END:VCARD.
      {"--import-vcard", "phone.vcf",
       "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 3 dropped (no place in a contact), "
       "5 characters spelt in Latin letters\n",
       {"3|Nowak|Jan||22 555 0104||||||||||||||Dzwonic po 18|",
        "3|Zólc|Lukasz||+48600100200|||lukasz@example.pl||||||||||||"}},
      // The web mail's system groups are no keywords; its URL comes with escapes.
      {"--import-vcard", "webmail.vcf",
       "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 1 dropped (no place in a contact), "
       "29 characters spelt in Latin letters, 1 new keyword\n",
       {"3|Ivanova|Ivan|OOO Romaska|||||||||||||||Moskva|",
        "3|Kierkegaard|Soren||+4512345678|||soren@example.dk|https://example.dk/soren,k|Nytorv 2||Kobenhavn||1160|DK|"
        "Philosophers||||"}},
      // CR alone ends each line; the group card names two of the others.
      {"--import-vcard", "desktop_client.vcf",
       "rolvane: 3 added, 0 replaced, 0 filled, 0 skipped (not newer), 0 dropped (no place in a contact), 1 group, "
       "2 new keywords\n",
       {"4|||Acme Corp|+1312555-0100|7||||||||||||||",
        "3|Ames|Ann|||||ann@example.com||12 Main St.|Apt 4|Chicago|IL|60601|US|Friends|Book club|||",
        "3|Baker|Bo||312-555-0102|||||||||||Book club||||"}},
      // A member with no free slot is counted; a system group gives nothing.
      {"--import-vcard", "groups.vcf",
       "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 1 dropped (no place in a contact), 2 groups, "
       "4 new keywords\n",
       {"3|Cole|Cy|||||||||||||A|B|Golfing||", "3|Dunn|Di|||||||||||||A|B|C||"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    EXPECT_EQ(Import(c.verb, c.fixture, lines), c.summary) << c.fixture;
    EXPECT_EQ(lines, c.contacts) << c.fixture;
  }
}

}  // namespace
