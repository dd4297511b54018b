// The command-line verbs on real data files: merging, refusing, waiting, the vdir, the
// mail client's query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "records/personal_settings.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/lock_holder.h"
#include "tests/exchange/verb_test_support.h"

namespace {

// The four cards each take a different path through the merge: Adams has a REV later than the
// stored stamp, Smith an older one, Brown matches nobody, and Taylor has no REV at all. Change one
// card's name or date and the counts in the summary line move with it.
TEST_F(ExchangeVerbTest, ImportFillsContactsOfTheSameNameAndInsertsTheOthersInOrder) {
  ContactRecord adams = Stamped(Individual("Adams", "Ann", "555-0001"), "01-01-2020 100");
  // The keyword and the address are set so that the merge has something to keep: the Adams card
  // carries no EMAIL, and its category differs from the stored keyword only in case.
  adams.keyword1.Set("FAMILY");
  adams.email.Set("ann@example.com");
  Store({adams, Stamped(Individual("Smith", "Sam", "555-0002"), "06-01-2026 100"),
         Stamped(Individual("Taylor", "Tom"), "01-01-2020 100")});
  // An entry is a fixed 14 bytes padded with blanks: the 6 letters of FAMILY and 8 spaces.
  dir_.Write("KEYWORD.DAT", std::string("FAMILY") + std::string(8, ' '));
  // The name is written "ADAMS " and "ann" against the stored Adams, Ann, so a match has to ignore
  // case and a trailing blank.
  dir_.Write("in.vcf",
             Card("N:ADAMS ;ann;;;\r\nTEL:555-9999\r\nCATEGORIES:family,Golf\r\nREV:2026-12-01T00:00:00Z\r\n") +
                 Card("N:Smith;Sam;;;\r\nTEL:555-1111\r\nREV:2021-01-01T00:00:00Z\r\n") +
                 Card("N:Brown;Bea;;;\r\nEMAIL:bea@example.com\r\nEMAIL:b2@example.com\r\n") +
                 Card("N:Taylor;Tom;;;\r\nTEL:555-7777\r\nNOTE:no REV: only empty fields\r\nCLASS:PRIVATE\r\n"));
  const VerbRun run = Verb({"--import-vcard", "in.vcf"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Adams counts as filled and not as replaced, although its phone changes: it was found by name.
  // Taylor is the second one filled. Golf is the one new keyword, as family is already in
  // KEYWORD.DAT under another case.
  EXPECT_EQ(run.out,
            "rolvane: 1 added, 0 replaced, 2 filled, 1 skipped (not newer), 1 dropped (no place in a contact), "
            "1 new keyword\n");
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[0].lastName.Trimmed(), "ADAMS");
  EXPECT_EQ(stored[0].phone.Trimmed(), "555-9999");
  EXPECT_EQ(stored[0].email.Trimmed(), "ann@example.com") << "a field the card lacks keeps its text";
  EXPECT_EQ(stored[0].keyword1.Trimmed(), "FAMILY") << "the spelling KEYWORD.DAT has";
  EXPECT_EQ(stored[0].keyword2.Trimmed(), "Golf");
  // The stamp is taken from the card's REV, turned from 2026-12-01 into month-day-year order.
  EXPECT_EQ(stored[0].stamp.Trimmed(), "12-01-2026 0");
  EXPECT_EQ(stored[0].category[0], '1') << "no CLASS: the category stays";
  EXPECT_EQ(stored[1].lastName.Trimmed(), "Brown");
  EXPECT_EQ(stored[2].phone.Trimmed(), "555-0002") << "the older card left Smith alone";
  EXPECT_EQ(stored[3].phone.Trimmed(), "555-7777") << "a card without REV fills an empty field";
  EXPECT_EQ(stored[3].notes1.Trimmed(), "no REV: only empty fields");
  EXPECT_EQ(stored[3].category[0], '1') << "and not one that has a text, CLASS or not";
  EXPECT_EQ(stored[3].stamp.Trimmed(), "01-01-2020 100");
  // Golf is appended behind the entry that was there, padded with 10 blanks to the same 14 bytes,
  // so the whole file is 28 bytes.
  EXPECT_EQ(dir_.Read("KEYWORD.DAT"), std::string("FAMILY        Golf          "));
}

TEST_F(ExchangeVerbTest, CardsOfOneNameStayTwoContactsAndNamesWithoutPcFormAreNotMatched) {
  // Жуков is spelt Zukov, but a name spelt so is matched to nobody, even a Zukov.
  Store({Stamped(Individual("Smith", "John", "555-0001"), "01-01-2020 100"), Individual("Zukov", "Ivan")});
  // Both Smith cards would match the one stored John Smith. The first fills him; the second must
  // not be poured into the same record, or its address would fight with the first one's. The third
  // card is Жуков in UTF-8 bytes.
  dir_.Write("in.vcf", Card("N:Smith;John;;;\r\nEMAIL:one@example.com\r\n") +
                           Card("N:Smith;John;;;\r\nEMAIL:two@example.com\r\n") +
                           Card("N:\xd0\x96\xd1\x83\xd0\xba\xd0\xbe\xd0\xb2;Ivan;;;\r\nTEL:555-0002\r\n"));
  const VerbRun run = Verb({"--import-vcard", "in.vcf"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Added are the second Smith and the card's Zukov; filled is the stored Smith, with the first
  // card's address.
  EXPECT_NE(run.out.find("2 added, 0 replaced, 1 filled"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 possible duplicates to merge by hand: John Smith, Ivan Zukov"), std::string::npos) << run.out;
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 4u);
  // The two records' texts are joined so that the check does not depend on which Zukov stands
  // first: the phone number must occur exactly once between them.
  EXPECT_EQ(stored[2].lastName.Trimmed() + stored[3].lastName.Trimmed(), "ZukovZukov");
  EXPECT_EQ(stored[2].phone.Trimmed() + stored[3].phone.Trimmed(), "555-0002") << "the stored one was not filled";
  EXPECT_EQ(stored[0].email.Trimmed(), "two@example.com") << "a new contact goes in front of its namesake";
  EXPECT_EQ(stored[1].email.Trimmed() + " " + stored[1].phone.Trimmed(), "one@example.com 555-0001");
}

TEST_F(ExchangeVerbTest, BringingBackItsOwnExportChangesNothingEvenWithSharedNames) {
  // Two Sam Smiths: the import's ordered insert puts them the other way round, so the
  // second card's UID then names the other one.
  Store({Stamped(Individual("Smith", "Sam", "555-0001"), "01-01-2020 100"),
         Stamped(Individual("Smith", "Sam", "555-0002"), "06-01-2026 100"), Individual("Taylor", "Tom")});
  ASSERT_EQ(Verb({"--export-vcard", "out.vcf"}).status, 0);
  // Emptied, not deleted: a CONTACT.DAT of no bytes is a contact file without contacts, so all
  // three cards come in as new.
  dir_.Write("CONTACT.DAT", "");
  ASSERT_EQ(Verb({"--import-vcard", "out.vcf"}).status, 0);
  // Kept as raw bytes, so the second import is held to changing nothing at all, stamps and order
  // of the records included.
  const std::string once = dir_.Read("CONTACT.DAT");
  EXPECT_EQ(Verb({"--import-vcard", "out.vcf"}).out,
            "rolvane: 0 added, 0 replaced, 0 filled, 3 skipped (not newer), 0 dropped (no place in a contact)\n");
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), once);
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_NE(stored[0].phone.Trimmed(), stored[1].phone.Trimmed()) << "neither Smith overwrote the other";
}

TEST_F(ExchangeVerbTest, OurUidFollowsAContactRenamedElsewhere) {
  Store({Stamped(Individual("Adams", "Ann"), "01-01-2020 100"), Stamped(Individual("Baker", "Bo"), "01-01-2020 100")});
  ASSERT_EQ(Verb({"--export-vcard", "out.vcf"}).status, 0);
  std::string text = dir_.Read("out.vcf");
  // The 11 is the length of END:VCARD with its CR LF, so the cut takes the first card whole. That
  // is Adams, as the contacts are exported in stored order.
  const std::size_t end = text.find("END:VCARD\r\n") + 11;
  std::string adams = text.substr(0, end);
  // The 14 characters replaced are exactly the old name line, and the UID in the card stays as
  // exported. If the export ever wrote the name otherwise, find would give npos and replace would
  // throw, so the test cannot pass on an unedited card.
  adams.replace(adams.find("N:Adams;Ann;;;"), 14, "N:Young;Ann;;;");
  // 20 characters again: REV: and a 16-character time such as 20261224T120000Z. The new date has
  // to be later than the stored 01-01-2020, or the card would be skipped as not newer.
  adams.replace(adams.find("REV:"), 20, "REV:20261224T120000Z");
  dir_.Write("renamed.vcf", adams);
  const VerbRun run = Verb({"--import-vcard", "renamed.vcf"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<ContactRecord> stored = Stored();
  // Still two: the UID led to Adams although no stored name is Young. Matching by name alone would
  // have added a third contact.
  ASSERT_EQ(stored.size(), 2u) << run.out;
  EXPECT_EQ(stored[0].lastName.Trimmed(), "Baker");
  EXPECT_EQ(stored[1].lastName.Trimmed(), "Young") << "replaced, then put in its new place";
}

// A file that is no vCard (or no CSV) at all is refused whole.
TEST_F(ExchangeVerbTest, HostileInputChangesNothing) {
  Store({Individual("Adams", "Ann")});
  const std::string before = dir_.Read("CONTACT.DAT");
  struct Case {
    const char* verb;
    // A std::string and not a char pointer, because two cases hold NUL bytes; those are built with
    // an explicit length (10 and 6), since a plain literal would end at the first NUL.
    std::string text;
    const char* message;
  } cases[] = {
      {"--import-vcard", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "bad:3: binary data"},
      {"--import-vcard", Card("FN:Ok\r\n") + std::string("NOTE:\0", 6), "bad:5: binary data"},
      {"--import-vcard", "Dear Ann,\nBEGIN:VCARD\nFN:Ok\nEND:VCARD\n", "bad:1: not a vCard line"},
      {"--import-csv", "Last Name,Notes Line 1\nAmes,\"open quote\n", "bad:2: a quoted field without"},
      {"--import-csv", "just,some,words\n", "bad:1: the first row names none"},
  };
  for (const Case& c : cases) {
    dir_.Write("bad", c.text);
    const VerbRun run = Verb({c.verb, "bad"});
    EXPECT_EQ(run.status, 1) << c.message;
    // rfind with position 0 looks only at the start of the text, so this is a test for a prefix;
    // what follows the message is left open.
    EXPECT_EQ(run.err.rfind(std::string("rolvane: ") + c.message, 0), 0u) << run.err;
    EXPECT_EQ(dir_.Read("CONTACT.DAT"), before) << c.message;
  }
  // No refused import may leave a keyword file behind either.
  EXPECT_FALSE(dir_.Exists("KEYWORD.DAT"));
  const VerbRun missing = Verb({"--import-vcard", "nowhere.vcf"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nowhere.vcf"), std::string::npos) << missing.err;
  // An export verb without a target is an error, not an export to some default name.
  EXPECT_EQ(Verb({"--export-vcard"}).status, 1);
}

TEST_F(ExchangeVerbTest, AnImportWaitsForAnotherCopyOrGivesUp) {
  Store({Individual("Adams", "Ann")});
  dir_.Write("in.vcf", Card("N:Brown;Bea;;;\r\n"));
  {
    // Stands in for the fixture's clock so that the wait ends without real time passing: the other
    // copy's lock is let go when the import first sleeps.
    ReleaseAtFirstSleep clock;
    SetClock(&clock);
    LockHolder holder(dir_.File("CONTACT.DAT"));
    clock.holder = &holder;
    const VerbRun run = Verb({"--import-vcard", "in.vcf"});
    // The fixture's clock goes back before the block ends, as the local one is destroyed there and
    // the second half needs the ordinary clock.
    SetClock(&clock_);
    EXPECT_EQ(run.status, 0) << run.err;
    // The notice goes to standard error, and once only, so the summary on standard output stays as
    // it is without a wait.
    EXPECT_EQ(run.err, "rolvane: Network file in use - please wait.\n");
    EXPECT_EQ(Stored().size(), 2u);
  }
  const std::string before = dir_.Read("CONTACT.DAT");
  // This time nobody lets go of the lock, so the wait runs out. The card has no CATEGORIES, yet a
  // held KEYWORD.DAT still stops the import before CONTACT.DAT is written.
  LockHolder holder(dir_.File("KEYWORD.DAT"));
  const VerbRun run = Verb({"--import-vcard", "in.vcf"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("KEYWORD.DAT: in use by another program (Permission denied)"), std::string::npos) << run.err;
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before) << "never half an import";
}

TEST_F(ExchangeVerbTest, TheDataPathComesFromPersonalDat) {
  std::filesystem::create_directory(dir_.File("data"));
  PersonalSettings settings = NewPersonalSettings();
  // Upper case on purpose: the directory made above is "data", so the DOS path has to find it
  // whatever the case of its letters.
  settings.dataPath.Set(dir_.Dos() + "DATA");
  // The settings file is the bytes of the struct as they lie in memory, so the layout of
  // PersonalSettings is also the file's layout.
  dir_.Write("PERSONAL.DAT", std::string(reinterpret_cast<const char*>(&settings), sizeof settings));
  // The contacts are put only below data/. An export that looked in the starting directory would
  // find no contact file and fail.
  dir_.Write("data/CONTACT.DAT", ContactBytes({Individual("Adams", "Ann")}));
  const VerbRun run = Verb({"--export-csv", "out.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // out.csv itself is read from the starting directory: the data path moves the data files, not
  // the file named on the command line.
  EXPECT_NE(dir_.Read("out.csv").find("Individual (Public),Adams,Ann,"), std::string::npos);
}

TEST_F(ExchangeVerbTest, VdirKeepsOneFileAContactAndOnlyRewritesWhatChanged) {
  Store({Individual("Adams", "Ann"), Individual("Baker", "Bo"), Individual("Cole", "Cy")});
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 3 written, 0 unchanged, 0 removed\n");
  std::vector<std::string> files;
  // A directory is listed in no particular order, so the names are only gathered and checked for
  // their form; the extension test keeps the program's own dot files out of the count.
  for (const auto& e : std::filesystem::directory_iterator(dir_.File("vdir")))
    if (e.path().extension() == ".vcf") files.push_back(e.path().filename());
  ASSERT_EQ(files.size(), 3u);
  for (const std::string& f : files) EXPECT_TRUE(f.starts_with("rolvane-") && f.ends_with(".vcf")) << f;
  // A card from the phone of a contact also made here, and one of somebody new.
  dir_.Write("vdir/from-phone.vcf", Card("UID:from-phone\r\nFN:Dee Dunn\r\nX-PHONE-ONLY:kept\r\n"));
  dir_.Write("vdir/stranger.vcf", Card("UID:abc\r\nN:Eve;Ed;;;\r\n"));

  // Adams deleted here, Baker edited, Dunn new here.
  Store({Individual("Baker", "Bo", "555-0101"), Individual("Cole", "Cy"), Individual("Dunn", "Dee")});
  // Baker's new phone is the one written, Cole is unchanged, and Adams's card is removed. The two
  // cards left are those put in by hand; Dunn is not given a second file although the contact
  // exists here.
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out,
            "rolvane: vdir: 1 written, 1 unchanged, 1 removed; 2 cards left for --import-vcard "
            "(changed elsewhere or not brought in yet)\n");
  EXPECT_TRUE(dir_.Exists("vdir/stranger.vcf"));
  // The phone's card has only an FN, so a line beginning N: would show that the export had already
  // written its own lines into it.
  EXPECT_EQ(dir_.Read("vdir/from-phone.vcf").find("\nN:"), std::string::npos) << "Dunn waits for the import";
  // Four cards are in the directory by now: Eve is added and the other three count as unchanged.
  // Dunn is recognised as the contact already made here, so the total becomes 4 and not 5.
  const VerbRun in = Verb({"--import-vcard", "vdir"});
  EXPECT_EQ(in.out,
            "rolvane: 1 added, 0 replaced, 0 filled, 0 skipped (not newer), 1 dropped (no place in a contact), "
            "3 unchanged, 0 removed (deleted elsewhere), 0 conflicts\n");
  ASSERT_EQ(Stored().size(), 4u);
  // The one written is Dunn's card, now tied to the contact by the import, and it keeps the file
  // name and UID the phone gave it.
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 1 written, 3 unchanged, 0 removed\n");
  const std::string dunn = dir_.Read("vdir/from-phone.vcf");
  // The phone's lines come first and as they were, the unknown X-PHONE-ONLY among them: an export
  // adds to a foreign card instead of writing it anew, or the phone would lose what this program
  // has no field for.
  EXPECT_EQ(dunn.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:from-phone\r\nFN:Dee Dunn\r\nX-PHONE-ONLY:kept\r\n", 0), 0u)
      << dunn;
  EXPECT_NE(dunn.find("CLASS:PUBLIC\r\nEND:VCARD"), std::string::npos) << "the category made here goes out: " << dunn;
  EXPECT_FALSE(dir_.Exists("vdir/.rolvane-exported"));
  EXPECT_TRUE(dir_.Exists("vdir/.rolvane-state"));

  // Dunn deleted here: the phone's card goes too; the stranger, now a contact, stays.
  std::vector<ContactRecord> now = Stored();
  // Taken from Stored() and not built afresh, so that the other three records stay byte for byte
  // what the last export saw and count as unchanged.
  std::erase_if(now, [](const ContactRecord& r) { return r.lastName.Trimmed() == "Dunn"; });
  Store(now);
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 0 written, 3 unchanged, 1 removed\n");
  EXPECT_FALSE(dir_.Exists("vdir/from-phone.vcf"));
  EXPECT_TRUE(dir_.Exists("vdir/stranger.vcf"));
  EXPECT_NE(Verb({"--import-vcard", "vdir"}).out.find("0 added, 0 replaced"), std::string::npos)
      << "a card deleted here is never brought in again";
}

// Run where there is no CONTACT.DAT (a mail client's query, a script started elsewhere),
// nothing is read out as if there were no contacts: no file is made there, and a vdir
// elsewhere keeps its cards (the next sync would delete them on the server).
TEST_F(ExchangeVerbTest, ExportsAndTheQueryWantAContactFile) {
  std::filesystem::create_directory(dir_.File("vdir"));
  // File name and UID have the form the export gives its own cards, so with an empty list of
  // contacts this one would look like the card of a contact deleted here.
  dir_.Write("vdir/rolvane-0123456789abcdef.vcf", Card("UID:rolvane-0123456789abcdef\r\nN:Ames;Ann;;;\r\n"));
  for (std::vector<std::string> args : {std::vector<std::string>{"--export-vcard", "vdir"}, {"--export-vcard", "all.vcf"},
                                        {"--export-csv", "all.csv"}, {"--query", "ann"}}) {
    const VerbRun run = Verb(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_NE(run.err.find("CONTACT.DAT: no contact file"), std::string::npos) << args[0] << ": " << run.err;
  }
  // Opening for reading must not create the file: an empty CONTACT.DAT left behind would let the
  // next run pass as having no contacts.
  EXPECT_FALSE(dir_.Exists("CONTACT.DAT"));
  EXPECT_FALSE(dir_.Exists("all.vcf"));
  EXPECT_TRUE(dir_.Exists("vdir/rolvane-0123456789abcdef.vcf"));
}

TEST_F(ExchangeVerbTest, QueryPrintsAddressNameOther) {
  ContactRecord ann = Individual("Ames", "Ann");
  ann.email.Set("ann@example.com");
  ann.organization.Set("Acme Corp");
  ContactRecord firm = Organization("(312) Smithers", "", true);
  firm.email.Set("info@smithers.example");
  // Sam Smith also contains "mith", but he has no address and so is no use to a mail client; the
  // counts below show that he is left out.
  ContactRecord noMail = Individual("Smith", "Sam");
  Store({ann, firm, noMail});
  // Words are found inside others, as "mith" in Smithers. A result line is address, name and other
  // with tabs between; the last is the organization for a person and empty for this firm, but its
  // tab stays.
  EXPECT_EQ(Verb({"--query", "mith"}).out, "rolvane: 1 match\ninfo@smithers.example\t(312) Smithers\t\n");
  EXPECT_EQ(Verb({"--query", "312"}).out, "rolvane: 1 match\ninfo@smithers.example\t(312) Smithers\t\n");
  // Each word may be met in a different field: "ann" in the name, "acme" in the organization.
  EXPECT_EQ(Verb({"--query", "ann acme"}).out, "rolvane: 1 match\nann@example.com\tAnn Ames\tAcme Corp\n");
  EXPECT_EQ(Verb({"--query", "example.com"}).out, "rolvane: no matches\n") << "URL-like words only from their start";
  const VerbRun nobody = Verb({"--query", "nobody"});
  EXPECT_EQ(nobody.status, 1) << "mail clients take a non-zero status as no match";
  EXPECT_EQ(nobody.out, "rolvane: no matches\n");
}

// One card that cannot be read is named by its line and left out; the others come in.
TEST_F(ExchangeVerbTest, ABadCardIsLeftOutAndTheOthersComeIn) {
  Store({Individual("Adams", "Ann")});
  std::string tels = "BEGIN:VCARD\nVERSION:4.0\nFN:Many\n";
  for (int i = 0; i < 1000; ++i) tels += "TEL:" + std::to_string(i) + "\n";
  tels += "END:VCARD\n";
  // 20 MB, over the 16 MB a line may have. The folded line " END" after it belongs to the same
  // NOTE and must be passed over with it, not read as the end of the card.
  const std::string photo(20 << 20, 'Q');
  dir_.Write("in.vcf", Card("N:One;;;;\r\n") +                                   // lines 1-4
                           "BEGIN:VCARD\nVERSION:4.0\nNOTE:" + photo + "\n END\nEND:VCARD\n" +  // 5-9
                           Card("N:Two;;;;\r\nFN;CHARSET=X-NONE-42:x\r\n") +    // 10-14
                           "BEGIN:VCARD\r\nFN:Cut off\r\n" +                     // 15-16
                           Card("N:Three;;;;\r\n") + tels + Card("N:Four;;;;\r\n"));
  const VerbRun run = Verb({"--import-vcard", "in.vcf"});
  // Cards left out do not make the import fail: the status is 0 as long as the file as a whole
  // could be read.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "rolvane: 3 added, 0 replaced, 0 filled, 0 skipped (not newer), 0 dropped (no place in a contact), 4 refused\n");
  EXPECT_EQ(run.err,
            "rolvane: in.vcf:7: a line longer than 16 MB (card left out)\n"
            "rolvane: in.vcf:13: the character set X-NONE-42 is not supported (card left out)\n"
            "rolvane: in.vcf:15: BEGIN:VCARD without END:VCARD (card left out)\n"
            "rolvane: in.vcf:224: more than 200 TEL lines in one card (card left out)\n");
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[1].lastName.Trimmed(), "Four");
  EXPECT_EQ(stored[2].lastName.Trimmed(), "One");
  EXPECT_EQ(stored[3].lastName.Trimmed(), "Three");
}

// A file many times longer than the pieces it is read in, side by side: cards whose
// quoted-printable note goes on to a line that begins BEGIN:VCARD, cards that carry an
// agent's card, now and then a bad one, wherever a piece happens to end. Every card
// comes in once, in order, and each fault is named by its line in the whole file.
TEST_F(ExchangeVerbTest, AFileReadInPiecesComesInWholeWithItsFaultsLines) {
  std::string vcf, err;
  std::vector<std::pair<std::string, std::string>> contacts;  // name, note
  // The line of the file on which the next card begins, counted from 1.
  long line = 1, bad = 0;
  for (int i = 0; i < 4000; ++i) {
    char name[16];
    // Padded with zeros so that the order of the names is the order of the numbers; the import
    // sorts by name, and the loop at the end compares by position.
    std::snprintf(name, sizeof name, "Name%05d", i);
    std::string card;
    // Every 400th card is bad: 399, 799 and so on to 3999, ten in all, which leaves the 3990
    // added.
    if (i % 400 == 399) {
      card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=X-NONE-42:x\r\nEND:VCARD\r\n";
      // The FN with the unknown character set is the third line of its card, hence 2 more than the
      // card's first line.
      err += "rolvane: in.vcf:" + std::to_string(line + 2) + ": the character set X-NONE-42 is not supported (card left out)\n";
      ++bad;
    } else if (i % 3 == 1) {
      // The = at the end of the line is a soft break, so the next line is still note text. A
      // reader that cut the file at any line beginning BEGIN:VCARD would split this card in two.
      card = std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nN:") + name +
             ";Pat;;;\r\nNOTE;ENCODING=QUOTED-PRINTABLE:first=\r\nBEGIN:VCARD goes on\r\nEND:VCARD\r\n";
    } else if (i % 3 == 2) {
      // The inner END:VCARD closes only the agent's card. Taken for the outer end, it would leave
      // a stray END behind and could bring in the agent as a contact.
      card = std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nN:") + name +
             ";Pat;;;\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Agent;Al;;;\r\nEND:VCARD\r\nEND:VCARD\r\n";
    } else {
      card = Card(std::string("N:") + name + ";Pat;;;\r\n");
    }
    if (i % 400 != 399) contacts.emplace_back(name, i % 3 == 1 ? "firstBEGIN:VCARD goes on" : "");
    line += static_cast<long>(std::count(card.begin(), card.end(), '\n'));
    vcf += card;
  }
  // Guards the test itself: were the cards made shorter or fewer, the file might fit in a few
  // pieces and the joins would no longer be tried.
  ASSERT_GT(vcf.size(), 300000u);  // dozens of pieces
  dir_.Write("in.vcf", vcf);
  const VerbRun run = Verb({"--import-vcard", "in.vcf"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared as one text, so the faults must also come in the order of the file, whichever piece
  // was finished first.
  EXPECT_EQ(run.err, err);
  // The 1330 dropped are the agents' cards: 1333 of the 4000 numbers leave 2 when divided by 3,
  // and three of those (1199, 2399, 3599) are bad cards instead.
  EXPECT_EQ(run.out, "rolvane: 3990 added, 0 replaced, 0 filled, 0 skipped (not newer), 1330 dropped (no place in "
                     "a contact), " + std::to_string(bad) + " refused\n");
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), contacts.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // ASSERT and not EXPECT: one card lost or doubled shifts all the names behind it, and the
    // first mismatch is the one that tells.
    ASSERT_EQ(stored[i].lastName.Trimmed(), contacts[i].first) << i;
    EXPECT_EQ(stored[i].notes1.Trimmed(), contacts[i].second) << contacts[i].first;
  }
}

// "-" is standard output for an export (the summary going to standard error) and
// standard input for an import; --vcard-version 3.0 writes RFC 2426 cards.
TEST_F(ExchangeVerbTest, StandardStreamsAndVersion30) {
  ContactRecord ann = Individual("Ames", "Ann");
  ann.email.Set("ann@example.com");
  Store({ann});
  const VerbRun out = Verb({"--export-vcard", "-", "--vcard-version", "3.0"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\n", 0), 0u) << out.out;
  EXPECT_NE(out.out.find("\r\nCLASS:PUBLIC\r\n"), std::string::npos) << out.out;
  EXPECT_EQ(out.err, "rolvane: 1 contact written to standard output\n");
  // The dash is not taken for a file name.
  EXPECT_FALSE(dir_.Exists("-"));
  const VerbRun csv = Verb({"--export-csv", "-"});
  EXPECT_EQ(csv.out.rfind("Category,Last Name,", 0), 0u) << csv.out;
  // Version 2.1 cards can be read, as another test here does, but not asked for in an export.
  EXPECT_EQ(Verb({"--export-vcard", "-", "--vcard-version", "2.1"}).status, 1);

  dir_.Write("in.vcf", Card("N:Brown;Bea;;;\r\n"));
  // The verb runs inside the test's process, so its standard input is replaced by pointing stdin
  // at the file. The old stream is put back after the run, or later tests would read from a closed
  // one.
  FILE* saved = stdin;
  stdin = std::fopen(dir_.File("in.vcf").c_str(), "r");
  const VerbRun in = Verb({"--import-vcard", "-"});
  std::fclose(stdin);
  stdin = saved;
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out.rfind("rolvane: 1 added", 0), 0u) << in.out;
}

// What is cut or dropped is counted, and --verbose names each contact and field.
TEST_F(ExchangeVerbTest, VerboseNamesWhatWasCutOrDropped) {
  // An empty contact file and not a missing one.
  Store({});
  // 60 letters and the 12 of @example.com make 72 characters, against the 45 that the field holds.
  const std::string address = std::string(60, 'a') + "@example.com";
  dir_.Write("in.vcf", Card("N:Ames;Ann;;;\r\nEMAIL:" + address + "\r\nADR:;;;Springfield Gardens Heights;Bayern;;Germany\r\n"));
  const VerbRun quiet = Verb({"--import-vcard", "in.vcf"});
  // The two texts cut are city and state. The address counts as dropped instead, and Germany as
  // neither, since it is turned into its two-letter code and not shortened.
  EXPECT_EQ(quiet.out, "rolvane: 1 added, 0 replaced, 0 filled, 0 skipped (not newer), 1 dropped (no place in a contact), "
                       "2 texts cut to the field's width (--verbose names them)\n");
  EXPECT_EQ(quiet.err, "");
  const ContactRecord stored = Stored()[0];
  EXPECT_TRUE(stored.email.IsBlank()) << "a cut address is a wrong address";
  EXPECT_EQ(stored.country.Trimmed(), "DE");
  EXPECT_EQ(stored.state.Trimmed(), "Ba");
  // Emptied again, so that the same card is added a second time and not matched to the Ann Ames of
  // the first run.
  Store({});
  const VerbRun verbose = Verb({"--import-vcard", "--verbose", "in.vcf"});
  // Only the first line is compared, the one --verbose puts ahead of the rest. Without any
  // newline, npos + 1 is 0 and the empty text fails the check.
  EXPECT_EQ(verbose.out.substr(0, verbose.out.find('\n') + 1),
            "rolvane: Ann Ames: added; dropped e-mail " + address + " (longer than 45 characters), cut city, cut state\n");
}

}  // namespace
