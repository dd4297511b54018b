// Sync through the vdir state: the three-way rule field by field, cards patched in place,
// every rule run through the verbs in both orders, a random model over many rounds, and
// a sync killed half way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "exchange/card_patch.h"
#include "exchange/contact_mapping.h"
#include "exchange/field_merge.h"
#include "exchange/vcard_reader.h"
#include "exchange/vdir_state.h"
#include "records/contact_match.h"
#include "tests/exchange/verb_test_support.h"
#include "tests/support/killed_child.h"

namespace {

ContactRecord Ann(const char* stamp = "01-01-2026 100") {
  ContactRecord r = Individual("Ames", "Ann", "555-0101");
  r.email.Set("ann@example.com");
  r.stamp.Set(stamp);
  return r;
}

TEST(ThreeWayRule, EachFieldFromTheSideThatChangedItTheNewerSideWhenBothDid) {
  struct Case {
    const char* name;
    const char* herePhone;  // nullptr: unchanged
    const char* thereEmail;
    const char* hereEmail;
    const char* thereStamp;  // the stamp the other side's copy has
    const char* phone;       // expected
    const char* email;
    const char* conflict;  // "" for none
  } cases[] = {
      {"changed here only", "555-9999", nullptr, nullptr, "01-01-2026 100", "555-9999", "ann@example.com", ""},
      {"changed there only, same stamp", nullptr, "new@example.com", nullptr, "01-01-2026 100", "555-0101",
       "new@example.com", ""},
      {"different fields", "555-9999", "new@example.com", nullptr, "01-02-2026 100", "555-9999", "new@example.com", ""},
      {"same field, there newer", nullptr, "there@example.com", "here@example.com", "01-03-2026 100", "555-0101",
       "there@example.com", "e-mail taken from the server"},
      {"same field, here newer", nullptr, "there@example.com", "here@example.com", "01-01-2026 200", "555-0101",
       "here@example.com", "e-mail kept from here"},
      {"same field, same text", nullptr, "same@example.com", "same@example.com", "01-03-2026 100", "555-0101",
       "same@example.com", ""},
  };
  for (const Case& c : cases) {
    const ContactRecord base = Ann();
    ContactRecord here = base, there = base;
    here.stamp.Set("01-02-2026 300");
    if (c.herePhone) here.phone.Set(c.herePhone);
    if (c.hereEmail) here.email.Set(c.hereEmail);
    if (c.thereEmail) there.email.Set(c.thereEmail);
    there.stamp.Set(c.thereStamp);
    std::vector<FieldConflict> conflicts;
    const ContactRecord merged = MergeThreeWay(base, here, there, conflicts);
    EXPECT_EQ(merged.phone.Trimmed(), c.phone) << c.name;
    EXPECT_EQ(merged.email.Trimmed(), c.email) << c.name;
    EXPECT_EQ(merged.stamp.Text(), IsNewer(there, here) ? there.stamp.Text() : here.stamp.Text()) << c.name;
    std::string said;
    for (const FieldConflict& f : conflicts)
      said += FieldWord(f.field) + (f.fromThere ? " taken from the server" : " kept from here");
    EXPECT_EQ(said, c.conflict) << c.name;
  }
}

TEST(FillRule, ACardFillsAndNeverEmpties) {
  struct Case {
    const char* name;
    const char* cardStamp;
    bool saysClass;
    const char* phone;  // expected
    const char* email;
    const char* notes;
    char category;
  } cases[] = {
      {"newer card", "06-01-2026 100", false, "555-7777", "ann@example.com", "from the phone", '1'},
      {"newer card with CLASS", "06-01-2026 100", true, "555-7777", "ann@example.com", "from the phone", '3'},
      {"older card", "01-01-2020 100", true, "555-0101", "ann@example.com", "", '1'},
      {"card without REV", "", true, "555-0101", "ann@example.com", "from the phone", '1'},
  };
  for (const Case& c : cases) {
    ContactRecord stored = Ann();
    ContactRecord card = Individual("Ames", "Ann", "555-7777", true);
    card.notes1.Set("from the phone");
    card.stamp.Set(c.cardStamp);
    FillContact(stored, card, c.saysClass);
    EXPECT_EQ(stored.phone.Trimmed(), c.phone) << c.name;
    EXPECT_EQ(stored.email.Trimmed(), c.email) << c.name;
    EXPECT_EQ(stored.notes1.Trimmed(), c.notes) << c.name;
    EXPECT_EQ(stored.category[0], c.category) << c.name;
  }
}

// A card another program wrote, with much a record has no place for.
const char* const kForeignCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Other//EN\r\n"
    "UID:other-1\r\n"
    "FN:Ann Ames\r\n"
    "N:Ames;Ann;Q.;Dr.;\r\n"
    "item1.EMAIL;TYPE=INTERNET,pref:ann.ames.with.a.very.long.address@mail.example.com\r\n"
    "item1.X-ABLabel:private\r\n"
    "TEL;TYPE=CELL,VOICE:555-0101\r\n"
    "TEL;TYPE=HOME:555-0202\r\n"
    "BDAY:1980-02-29\r\n"
    "TITLE:Chief\\, Things\r\n"
    "ADR;TYPE=HOME:;;1 Long Street\\nBack door;Springfield;IL;62701;United States of\r\n"
    "  America\r\n"
    "X-CUSTOM;X-P=\"a;b\":kept as it is\r\n"
    "END:VCARD\r\n";

TEST(CardPatch, OnlyTheChangedPropertiesChangeAndTheRestStaysByteForByte) {
  VCard card = ReadVCards(kForeignCard).at(0);
  ContactRecord record;
  ImportTally tally;
  ASSERT_TRUE(ContactOfVCard(card, record, tally));
  ContactRecord edited = record;
  edited.phone.Set("555-9999");
  edited.url.Set("https://ann.example");
  edited.city.Set("Shelbyville");
  const std::string patched = PatchCard(kForeignCard, edited, ChangedFields(record, edited));
  std::string expected = kForeignCard;
  expected.replace(expected.find("TEL;TYPE=CELL,VOICE:555-0101"), 28, "TEL;TYPE=CELL,VOICE:555-9999");
  // The address line is written anew, folded where this program folds.
  expected.replace(expected.find(";Springfield;IL;62701;United States of\r\n  America"), 49,
                   ";Shelbyville;IL;62701;United States\r\n  of America");
  expected.insert(expected.find("END:VCARD"), "URL:https://ann.example\r\n");
  EXPECT_EQ(patched, expected);
  // Read back, the card gives the record as edited; the long e-mail and the country are
  // still whole in it.
  ContactRecord again;
  ASSERT_TRUE(ContactOfVCard(ReadVCards(patched).at(0), again, tally));
  EXPECT_EQ(ChangedFields(edited, again).none(), true);

  // A field emptied here takes its property out; a card with bare line feeds keeps them.
  // (The long address has no place in the record, so a shorter one is taken out.)
  std::string lf = kForeignCard;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  lf.replace(lf.find("ann.ames.with.a.very.long.address@mail.example.com"), 50, "ann@mail.example.com");
  ASSERT_TRUE(ContactOfVCard(ReadVCards(lf).at(0), record, tally));
  ContactRecord noMail = record;
  noMail.email.Clear();
  noMail.notes1.Set("one; two");
  const std::string cleared = PatchCard(lf, noMail, ChangedFields(record, noMail));
  EXPECT_EQ(cleared.find("EMAIL"), std::string::npos) << cleared;
  EXPECT_NE(cleared.find("item1.X-ABLabel:private\nTEL"), std::string::npos) << cleared;
  EXPECT_NE(cleared.find("NOTE:one\\; two\nEND:VCARD\n"), std::string::npos) << cleared;
  EXPECT_EQ(cleared.find('\r'), std::string::npos);
}

// Cards of odd shapes that read as a card still patch into one that reads the same way.
TEST(CardPatch, OddCardsStayCards) {
  const std::string noUtf8(90, '\xB0');
  const std::string cards[] = {
      "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nEND:VCARD\r\n",
      "\r\n\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Am=C3=A9s;Ann\nEND:VCARD\n",
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN;X-Q=" + noUtf8 + ":Ames;Ann;;;\r\nTEL;X-A=QUOTED-PRINTABLE:1\r\nEND:VCARD",
  };
  for (const std::string& card : cards) {
    ContactRecord record;
    ImportTally tally;
    ASSERT_TRUE(ContactOfVCard(ReadVCards(card).at(0), record, tally)) << card;
    ContactRecord edited = record;
    edited.firstName.Set("Bea=");
    edited.phone.Set("555-0101=");
    const std::string patched = PatchCard(card, edited, ChangedFields(record, edited));
    const std::vector<VCard> again = ReadVCards(patched);
    ASSERT_EQ(again.size(), 1u) << patched;
    ContactRecord read;
    ASSERT_TRUE(ContactOfVCard(again[0], read, tally));
    EXPECT_TRUE(ChangedFields(edited, read).none()) << patched;
  }
}

// A patched card reads back as the record it was patched from, whichever way another
// program wrote it, and what the record does not hold stays in it as it was.
TEST(CardPatch, TheLineTheReaderTakesIsTheOnePatched) {
  struct Case {
    const char* name;
    std::string card;
    void (*edit)(ContactRecord&);
    const char* kept;  // a line of the card that must come through as it is
  } cases[] = {
      {"lines ended by CR alone",
       "BEGIN:VCARD\rVERSION:3.0\rN:Ames;Ann;;;\rEMAIL:ann@example.com\rX-OTHER:kept\rEND:VCARD\r",
       [](ContactRecord& r) { r.email.Set("new@example.com"); }, "X-OTHER:kept\r"},
      {"a blank before the colon",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nEMAIL :ann@example.com\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.email.Set("new@example.com"); }, "N:Ames;Ann;;;\r\n"},
      {"an empty note before one the record has no room for",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nNOTE:\r\nNOTE:written elsewhere\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.notes1.Set("typed here"); }, "NOTE:written elsewhere\r\n"},
      {"an empty address before one the record has no room for",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nADR:\r\nADR:;;2 Other St;Elsewhere;;;\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.city.Set("Springfield"); }, "ADR:;;2 Other St;Elsewhere;;;\r\n"},
      {"a keyword longer than the record holds, another one changed",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nCATEGORIES:Photography Club Members,golf\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.keyword3.Set("Tennis"); }, "CATEGORIES:Photography Club Members,golf,Tennis\r\n"},
      {"a long head right after a photo's lines",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ames;Ann\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\nSkZJRgABAQ==\r\n"
       "ADR;HOME;POSTAL;PARCEL;DOM;PREF;X-LABEL-OF-A-PHONE-BOOK=Home address of Ann:;;1 Main St;Springfield;;;\r\n"
       "END:VCARD\r\n",
       [](ContactRecord& r) { r.city.Set("Shelbyville"); }, "SkZJRgABAQ==\r\n"},
      {"an agent's card inside the card",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ames;Ann\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Bo;Bea\r\n"
       "EMAIL:bea@example.com\r\nEND:VCARD\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.email.Set("ann@example.com"); }, "EMAIL:bea@example.com\r\nEND:VCARD\r\nEMAIL"},
      {"a formatted name only, the first name changed",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Ames\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.firstName.Set("Anne"); }, "VERSION:4.0\r\n"},
      {"an organization by its formatted name only",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Acme Works\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.phone.Set("555-0100"); r.lastName.Set("Ames"); }, "KIND:org\r\n"},
      {"an e-mail longer than the record holds, one typed here",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\n"
       "EMAIL:ann.ames.of.the.accounts.department@subsidiary.example.com\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.email.Set("ann@example.com"); },
       "EMAIL:ann@example.com\r\nEMAIL:ann.ames.of.the.accounts.department@subsidiary.example.com\r\n"},
      {"two kinds and two classes, the reader taking the last",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:individual\r\nKIND:org\r\nFN:Acme Works\r\nORG:Acme Works\r\n"
       "CLASS:PRIVATE\r\nCLASS:PUBLIC\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.category.Set("4"); }, "KIND:individual\r\n"},
      {"a keyword taken out before another, a web mail's system group there",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nCATEGORIES:myContacts,Golf,Tennis\r\nEND:VCARD\r\n",
       [](ContactRecord& r) { r.keyword1.Clear(); }, "myContacts,Tennis\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactRecord record;
    ImportTally tally;
    ASSERT_TRUE(ContactOfVCard(ReadVCards(c.card).at(0), record, tally));
    ContactRecord edited = record;
    c.edit(edited);
    std::string patched;
    try {
      patched = PatchCard(c.card, edited, ChangedFields(record, edited));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not patched: " << e.what();
      continue;
    }
    const std::vector<VCard> again = ReadVCards(patched);
    ASSERT_EQ(again.size(), 1u) << patched;
    ContactRecord read;
    ASSERT_TRUE(ContactOfVCard(again[0], read, tally));
    EXPECT_TRUE(ChangedFields(edited, read).none()) << patched;
    EXPECT_NE(patched.find(c.kept), std::string::npos) << patched;
  }
}

// Not mended yet: a note longer than the record's two lines loses the rest on the
// server as soon as one of the two lines is edited here.
// A note line changed here: the other line stays as the card has it, and so does the rest
// of a note longer than the record's two lines.
TEST(CardPatch, ANoteKeepsWhatTheRecordHasNoRoomFor) {
  const std::string longLine = "a paragraph that runs on well past the seventy characters of one line and then";
  struct Case {
    std::string note;  // as the card has it, escaped
    int line;          // changed here: 1 or 2
    std::string now, patched;
  } cases[] = {
      {"first\\nsecond\\nthird", 1, "first, edited", "NOTE:first\\, edited\\nsecond\\nthird"},
      {"first\\nsecond\\nthird\\nfourth", 2, "", "NOTE:first\\n\\nthird\\nfourth"},
      {"first\\nsecond", 2, "", "NOTE:first\r\n"},
      // Written in the card's own letters, a line the record spells otherwise stays so.
      {"Zółć\\nsecond\\nthird", 2, "new", "NOTE:Zółć\\nnew\\nthird"},
      // A paragraph the record wrapped stays one where its line was not changed; a line
      // changed here ends there.
      {longLine + " more\\nlast", 2, "and so on", "NOTE:" + longLine.substr(0, 69) + " and so on\\nlast"},
      {longLine + " more", 1, "short", "NOTE:short\\nand then more\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ames;Ann;;;\r\nNOTE:" + c.note + "\r\nEND:VCARD\r\n";
    ContactRecord record;
    ImportTally tally;
    ASSERT_TRUE(ContactOfVCard(ReadVCards(card).at(0), record, tally));
    ContactRecord edited = record;
    (c.line == 1 ? edited.notes1 : edited.notes2).Set(c.now);
    const std::string patched = PatchCard(card, edited, ChangedFields(record, edited));
    std::string unfolded = patched;
    for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
    EXPECT_NE(unfolded.find(c.patched), std::string::npos) << patched;
    // And the card reads back as the record it was patched from.
    ContactRecord back;
    ASSERT_TRUE(ContactOfVCard(ReadVCards(patched).at(0), back, tally));
    EXPECT_EQ(back.notes1.Text(), edited.notes1.Text());
    EXPECT_EQ(back.notes2.Text(), edited.notes2.Text());
  }
}

// The vdir and CONTACT.DAT side by side, with a way to change the cards as another
// program would.
class VdirSyncTest : public ExchangeVerbTest {
 protected:
  std::map<std::string, std::string> Cards() const {
    std::map<std::string, std::string> cards;
    for (const auto& e : std::filesystem::directory_iterator(dir_.File("vdir")))
      if (e.path().extension() == ".vcf") cards[e.path().filename()] = dir_.Read("vdir/" + e.path().filename().string());
    return cards;
  }
  // The file of the card whose text holds `text`.
  std::string CardWith(const std::string& text) const {
    for (const auto& [file, card] : Cards())
      if (card.find(text) != std::string::npos) return file;
    ADD_FAILURE() << "no card holds " << text;
    return "";
  }
  // The file of the card of the contact with this last name.
  std::string CardOf(const std::string& lastName) const {
    for (const auto& [file, text] : Cards()) {
      ContactRecord r;
      ImportTally tally;
      if (ContactOfVCard(ReadVCards(text).at(0), r, tally) && r.lastName.Trimmed() == lastName) return file;
    }
    ADD_FAILURE() << "no card of " << lastName;
    return "";
  }
  // The card with its first line of a property in place of `line` (added when it has none).
  static void SetLine(std::string& card, const std::string& property, const std::string& line) {
    std::size_t at = card.find("\r\n" + property);
    if (at == std::string::npos) at = card.find("\r\nEND:VCARD");
    else card.erase(at, card.find("\r\n", at + 2) - at);
    card.insert(at, "\r\n" + line);
  }
  void EditCard(const std::string& has, const std::string& from, const std::string& to) {
    const std::string file = CardWith(has);
    std::string card = dir_.Read("vdir/" + file);
    const std::size_t at = card.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << card;
    card.replace(at, from.size(), to);
    dir_.Write("vdir/" + file, card);
  }
  ContactRecord* Find(std::vector<ContactRecord>& records, const std::string& last) {
    for (ContactRecord& r : records)
      if (r.lastName.Trimmed() == last) return &r;
    return nullptr;
  }
  // Both orders of the README's sequence, export first or import first.
  void Sync(bool importFirst) {
    if (importFirst) {
      EXPECT_EQ(Verb({"--import-vcard", "vdir"}).status, 0);
      EXPECT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
    } else {
      EXPECT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
      EXPECT_EQ(Verb({"--import-vcard", "vdir"}).status, 0);
      EXPECT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
    }
  }
  // Every contact has one card that reads back as it; no card is left over.
  void ExpectSame() {
    std::multiset<std::string> here, there;
    for (const ContactRecord& r : Stored()) {
      ContactRecord c = r;
      c.stamp.Clear();
      here.insert(std::string(reinterpret_cast<const char*>(&c), sizeof c));
    }
    for (const auto& [file, text] : Cards()) {
      ContactRecord r;
      ImportTally tally;
      ASSERT_TRUE(ContactOfVCard(ReadVCards(text).at(0), r, tally)) << file;
      r.stamp.Clear();
      there.insert(std::string(reinterpret_cast<const char*>(&r), sizeof r));
    }
    EXPECT_EQ(here, there);
  }
};

// What a card cannot carry (an extension with no number to go with) stays here when the
// card is changed elsewhere and its changes come in.
TEST_F(VdirSyncTest, WhatACardCannotCarryStaysWhenTheCardChangesElsewhere) {
  ContactRecord ann = Stamped(Individual("Adams", "Ann", ""), "01-01-2026 100");
  ann.extension.Set("12");
  ann.email.Set("ann@example.com");
  Store({ann});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  EditCard("N:Adams", "ann@example.com", "ann@new.example");
  const VerbRun run = Verb({"--import-vcard", "vdir", "--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<ContactRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].email.Trimmed(), "ann@new.example");
  EXPECT_EQ(stored[0].extension.Trimmed(), "12") << run.out << run.err;
}

TEST_F(VdirSyncTest, EveryRuleInEitherOrder) {
  for (const bool importFirst : {true, false}) {
    SCOPED_TRACE(importFirst ? "import first" : "export first");
    std::filesystem::remove_all(dir_.File("vdir"));
    Store({Stamped(Individual("Adams", "Ann", "555-0001"), "01-01-2026 100"),
           Stamped(Individual("Baker", "Bo", "555-0002"), "01-01-2026 100"),
           Stamped(Individual("Cole", "Cy", "555-0003"), "01-01-2026 100"),
           Stamped(Individual("Dunn", "Dee", "555-0004"), "01-01-2026 100"),
           Stamped(Individual("Eve", "Ed", "555-0005"), "01-01-2026 100"),
           Stamped(Individual("Ford", "Flo", "555-0006"), "01-01-2026 100"),
           Stamped(Individual("Gray", "Gus", "555-0007"), "01-01-2026 100"),
           Stamped(Individual("Hall", "Hy", "555-0008"), "01-01-2026 100")});
    ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
    ExpectSame();
    // There: Baker deleted; Cole's phone changed without a new REV; Dunn's e-mail added
    // (while Dunn's phone changes here); Eve's phone changed, newer (as Eve's here);
    // Ford changed after he was deleted here; Gray deleted while changed here.
    std::filesystem::remove(dir_.File("vdir/" + CardWith("N:Baker")));
    EditCard("N:Cole", "tel:555-0003", "tel:555-3333");
    EditCard("N:Dunn", "END:VCARD", "EMAIL:dee@example.com\r\nEND:VCARD");
    EditCard("N:Eve", "tel:555-0005", "tel:555-5555");
    EditCard("N:Eve", "REV:", "REV:20300101T000000Z\r\nX-OLD-REV:");
    EditCard("N:Ford", "tel:555-0006", "tel:555-6666");
    std::filesystem::remove(dir_.File("vdir/" + CardWith("N:Gray")));
    // Here: Adams deleted, Dunn's and Eve's phones, Gray's phone, Ford deleted, Hall
    // renamed.
    std::vector<ContactRecord> here = Stored();
    Find(here, "Dunn")->phone.Set("555-4444");
    Find(here, "Eve")->phone.Set("555-0000");
    Find(here, "Gray")->phone.Set("555-7777");
    Find(here, "Hall")->lastName.Set("Hill");
    for (const char* gone : {"Adams", "Ford"})
      std::erase_if(here, [gone](const ContactRecord& r) { return r.lastName.Trimmed() == gone; });
    Store(here);
    const std::string removedBefore = dir_.Exists("vdir/.rolvane-removed") ? dir_.Read("vdir/.rolvane-removed") : "";
    Sync(importFirst);
    std::vector<ContactRecord> now = Stored();
    std::string names;
    for (const ContactRecord& r : now) names += r.lastName.Trimmed() + " ";
    EXPECT_EQ(names, "Cole Dunn Eve Ford Gray Hill ") << "Adams and Baker gone, Ford back, Gray kept";
    EXPECT_EQ(Find(now, "Cole")->phone.Trimmed(), "555-3333") << "a server edit that kept its REV";
    EXPECT_EQ(Find(now, "Dunn")->phone.Trimmed(), "555-4444");
    EXPECT_EQ(Find(now, "Dunn")->email.Trimmed(), "dee@example.com") << "merged field by field";
    EXPECT_EQ(Find(now, "Eve")->phone.Trimmed(), "555-5555") << "the newer side of a conflict";
    EXPECT_EQ(Find(now, "Ford")->phone.Trimmed(), "555-6666");
    EXPECT_EQ(Find(now, "Gray")->phone.Trimmed(), "555-7777");
    EXPECT_NE(dir_.Read("vdir/" + CardWith("N:Eve")).find("X-OLD-REV:"), std::string::npos);
    EXPECT_NE(dir_.Read("vdir/" + CardWith("N:Hill")).find("tel:555-0008"), std::string::npos) << "renamed, same card";
    const std::string removed = dir_.Read("vdir/.rolvane-removed").substr(removedBefore.size());
    EXPECT_NE(removed.find("N:Baker;Bo;;;"), std::string::npos) << removed;
    EXPECT_EQ(removed.find("N:Adams"), std::string::npos);
    ExpectSame();
    // Nothing more to do, either way.
    EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 0 written, 6 unchanged, 0 removed\n");
    EXPECT_NE(Verb({"--import-vcard", "vdir"}).out.find("0 added, 0 replaced, 0 filled"), std::string::npos);
  }
}

TEST_F(VdirSyncTest, ConflictsAreNamedAndDeletionsElsewhereSaySo) {
  Store({Stamped(Individual("Adams", "Ann", "555-0001"), "01-01-2026 100"),
         Stamped(Individual("Baker", "Bo", "555-0002"), "01-01-2026 100")});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  EditCard("N:Adams", "tel:555-0001", "tel:555-1111");
  EditCard("N:Adams", "REV:", "REV:20300101T000000Z\r\nX-OLD:");
  std::filesystem::remove(dir_.File("vdir/" + CardWith("N:Baker")));
  std::vector<ContactRecord> here = Stored();
  here[0].phone.Set("555-2222");
  Store(here);
  dir_.Write("vdir/cole.vcf", Card("N:Cole;Cy;;;\r\nTEL:555-0003\r\nTEL:555-0004\r\nBDAY:1990-01-01\r\n"
                                   "EMAIL:cy.cole.with.an.address.too.long.for.the.field@example.com\r\n"));
  const VerbRun run = Verb({"--import-vcard", "vdir", "--verbose"});
  EXPECT_NE(run.out.find("rolvane: Cy Cole: added; dropped TEL, dropped BDAY, dropped e-mail "
                         "cy.cole.with.an.address.too.long.for.the.field@example.com (longer than 45 characters)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "rolvane: conflict: Ann Adams: phone taken from the server\n");
  EXPECT_NE(run.out.find("rolvane: Bo Baker: removed (deleted elsewhere)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("4 dropped (no place in a contact), 0 unchanged, 1 removed (deleted elsewhere), 1 conflict"),
            std::string::npos)
      << run.out;
  // Recovered by hand: the kept card comes back in as a contact of its own.
  EXPECT_NE(Verb({"--import-vcard", "vdir/.rolvane-removed"}).out.find("rolvane: 1 added"), std::string::npos);
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(VdirSyncTest, TwoContactsOfOneNameAndAStateWithOddNames) {
  Store({Stamped(Individual("Smith", "John", "555-0001"), "01-01-2026 100"),
         Stamped(Individual("Smith", "John", "555-0002"), "01-01-2026 100")});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  // The second one edited there, and its card renamed to a name with a blank and a "%".
  const std::string second = CardWith("tel:555-0002");
  std::filesystem::rename(dir_.File("vdir/" + second), dir_.File("vdir/John Smith %41.vcf"));
  EditCard("tel:555-0002", "tel:555-0002", "tel:555-2222");
  Sync(true);
  const std::vector<ContactRecord> now = Stored();
  ASSERT_EQ(now.size(), 2u);
  std::set<std::string> phones{now[0].phone.Trimmed(), now[1].phone.Trimmed()};
  EXPECT_EQ(phones, (std::set<std::string>{"555-0001", "555-2222"}));
  EXPECT_EQ(Cards().size(), 2u);
  EXPECT_TRUE(dir_.Exists("vdir/John Smith %41.vcf"));
  EXPECT_EQ(UnescapeWord(EscapeWord("John Smith %41.vcf")), "John Smith %41.vcf");
  EXPECT_NE(EscapeWord("a b.vcf"), EscapeWord("a%20b.vcf"));
  ExpectSame();
}

TEST_F(VdirSyncTest, AVdirAnEarlierVersionExportedTo) {
  Store({Individual("Adams", "Ann", "555-0001"), Individual("Baker", "Bo", "555-0002"),
         Individual("Cole", "Cy", "555-0003")});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  // As it was left then: no state, only the list of the files written.
  std::filesystem::remove(dir_.File("vdir/.rolvane-state"));
  std::string list;
  for (const auto& [file, text] : Cards()) list += file + "\n";
  dir_.Write("vdir/.rolvane-exported", list);
  std::vector<ContactRecord> here = Stored();
  std::erase_if(here, [](const ContactRecord& r) { return r.lastName.Trimmed() == "Adams"; });
  here[0].phone.Set("555-2222");
  Store(here);
  EXPECT_NE(Verb({"--import-vcard", "vdir"}).out.find("rolvane: 0 added, 0 replaced, 0 filled"), std::string::npos)
      << "Adams, deleted here, does not come back";
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 1 written, 1 unchanged, 1 removed\n");
  EXPECT_FALSE(dir_.Exists("vdir/.rolvane-exported"));
  ExpectSame();
}

TEST_F(VdirSyncTest, NamesThatWouldLeadElsewhereAreLeftAlone) {
  Store({Individual("Adams", "Ann", "555-0001")});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  dir_.Write("vdir/a\\b.vcf", Card("UID:odd\r\nN:Odd;Ol;;;\r\n"));
  EXPECT_NE(Verb({"--import-vcard", "vdir"}).out.find("rolvane: 0 added"), std::string::npos);
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 0 written, 1 unchanged, 0 removed\n");
  EXPECT_TRUE(dir_.Exists("vdir/a\\b.vcf"));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("vdir/a")));
  // A state naming a file outside the vdir is refused, and nothing is changed.
  std::string state = dir_.Read("vdir/.rolvane-state");
  state.replace(state.find("rolvane-"), 8, "..%2Frolvane-");
  dir_.Write("vdir/.rolvane-state", state);
  const std::string before = dir_.Read("CONTACT.DAT");
  std::filesystem::remove(dir_.File("vdir/" + CardWith("N:Adams")));
  const VerbRun run = Verb({"--import-vcard", "vdir"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(".rolvane-state:2: a damaged line in the sync state"), std::string::npos) << run.err;
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).status, 1);
  EXPECT_EQ(dir_.Read("CONTACT.DAT"), before);
  EXPECT_EQ(Cards().size(), 1u);
}

// A card is taken as the one synced without reading it only when its whole stamp is the
// state's for it and older than the state: one changed within the clock tick of the last
// look at it may keep every part of its stamp, so it is read.
TEST(CardStampRule, ACardIsReadUnlessItsStampShowsItUnchanged) {
  VdirState state;
  state.writtenAt = 2000;
  VdirEntry entry;
  entry.stamp = {500, 1000, 1000, 42};
  struct Case {
    const char* name;
    CardStamp now;
    std::uint64_t kept;  // the time kept for the card (modified and changed)
    bool unchanged;
  } cases[] = {
      {"the same stamp, older than the state", {500, 1000, 1000, 42}, 1000, true},
      {"another size", {501, 1000, 1000, 42}, 1000, false},
      {"modified time put back, changed time not", {500, 1000, 1500, 42}, 1000, false},
      {"another file under the name", {500, 1000, 1000, 43}, 1000, false},
      {"changed in the tick the state was written", {500, 2000, 2000, 42}, 2000, false},
      {"no stamp kept", {}, 0, false},
  };
  for (const Case& c : cases) {
    entry.stamp = c.kept ? CardStamp{500, c.kept, c.kept, 42} : CardStamp{};
    EXPECT_EQ(CardUnchanged(entry, c.now, state), c.unchanged) << c.name;
  }
}

TEST_F(VdirSyncTest, AnUnchangedCardIsNotReadAndAChangedOneIsWhateverItsModifiedTimeSays) {
  ContactRecord ann = Ann(), bo = Individual("Baker", "Bo", "555-0002");
  ann.notes1.Set("50% off, 100%0A");
  Store({ann, bo});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  // Records are kept as they are: no blank escaped, "%" and the line's end alone.
  const std::string state = dir_.Read("vdir/.rolvane-state");
  EXPECT_EQ(state.find("%20"), std::string::npos) << state;
  EXPECT_NE(state.find("50%25 off, 100%250A"), std::string::npos) << state;
  EXPECT_LT(state.size(), 2 * (sizeof(ContactRecord) + 170) + 30) << "blanks are not escaped";
  const auto stateTime = std::filesystem::last_write_time(dir_.File("vdir/.rolvane-state"));
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 0 written, 2 unchanged, 0 removed\n");
  EXPECT_EQ(std::filesystem::last_write_time(dir_.File("vdir/.rolvane-state")), stateTime);
  // Edited there in place to a text of the same length, its modified time put back as a
  // careless program might: the card is read all the same, left for the import, and
  // the import takes it.
  const std::string file = CardWith("tel:555-0002");
  const auto cardTime = std::filesystem::last_write_time(dir_.File("vdir/" + file));
  EditCard("tel:555-0002", "tel:555-0002", "tel:555-0009");
  std::filesystem::last_write_time(dir_.File("vdir/" + file), cardTime);
  EXPECT_NE(Verb({"--export-vcard", "vdir"}).out.find("1 card left for --import-vcard"), std::string::npos);
  EXPECT_NE(Verb({"--import-vcard", "vdir"}).out.find("1 replaced"), std::string::npos);
  std::vector<ContactRecord> now = Stored();
  ASSERT_NE(Find(now, "Baker"), nullptr);
  EXPECT_EQ(Find(now, "Baker")->phone.Trimmed(), "555-0009");
  // Changed here: the card not read is read to be patched.
  Find(now, "Ames")->phone.Set("555-7777");
  Store(now);
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 1 written, 1 unchanged, 0 removed\n");
  EXPECT_NE(dir_.Read("vdir/" + CardWith("N:Ames")).find("tel:555-7777"), std::string::npos);
  ExpectSame();
}

TEST_F(VdirSyncTest, AStateInTheFirstFormIsReadAndReplacedByTheSecond) {
  Store({Ann(), Individual("Baker", "Bo", "555-0002")});
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  // The state as earlier versions wrote it: every word escaped, no stamps.
  std::string first = "rolvane vdir state 1\n";
  for (const VdirEntry& e : ReadVdirState(dir_.File("vdir")).entries) {
    const ContactRecord record = e.Base();
    const std::string_view base(reinterpret_cast<const char*>(&record), sizeof record);
    first += EscapeWord(e.file) + " " + EscapeWord(e.uid) + " " + HashHex(e.cardHash) + " " + EscapeWord(base) + " =\n";
  }
  dir_.Write("vdir/.rolvane-state", first);
  std::vector<ContactRecord> here = Stored();
  Find(here, "Baker")->phone.Set("555-2222");
  Store(here);
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 1 written, 1 unchanged, 0 removed\n");
  EXPECT_EQ(dir_.Read("vdir/.rolvane-state").rfind("rolvane vdir state 2\n", 0), 0u);
  EXPECT_EQ(Verb({"--export-vcard", "vdir"}).out, "rolvane: vdir: 0 written, 2 unchanged, 0 removed\n");
  ExpectSame();
}

// Random edits and deletions on both sides, round after round, against a model of the
// rule: the two sides agree after each sync, and every contact is where the rule says.
TEST_F(VdirSyncTest, RandomEditsOnBothSidesAgreeWithTheModel) {
  std::mt19937 random(21);
  struct Person {
    std::string phone, email;
  };
  std::map<int, Person> model;
  int nextId = 0;
  auto last = [](int id) { return "P" + std::to_string(1000 + id); };
  std::vector<ContactRecord> start;
  for (; nextId < 12; ++nextId) {
    model[nextId] = {"555-" + std::to_string(1000 + nextId), ""};
    start.push_back(Stamped(Individual(last(nextId), "X", model[nextId].phone), "01-01-2026 100"));
  }
  Store(start);
  ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<ContactRecord> here = Stored();
    std::map<int, Person> expected = model;
    std::set<int> touchedHere, touchedThere, deletedHere;
    auto pick = [&](const std::map<int, Person>& from) {
      auto it = from.begin();
      std::advance(it, static_cast<long>(random() % from.size()));
      return it->first;
    };
    // Here: change a phone, delete one, add one.
    for (int op = 0; op < 3 && !model.empty(); ++op) {
      const int id = pick(model);
      if (touchedHere.count(id) || deletedHere.count(id)) continue;
      const int what = static_cast<int>(random() % 3);
      if (what == 0) {
        Find(here, last(id))->phone.Set("555-2" + std::to_string(round));
        Find(here, last(id))->stamp.Set("06-01-2026 " + std::to_string(100 + round));
        expected[id].phone = "555-2" + std::to_string(round);
        touchedHere.insert(id);
      } else if (what == 1) {
        std::erase_if(here, [&](const ContactRecord& r) { return r.lastName.Trimmed() == last(id); });
        expected.erase(id);
        deletedHere.insert(id);
      } else {
        const int id2 = nextId++;
        here.push_back(Stamped(Individual(last(id2), "X", "555-3" + std::to_string(round)), "06-01-2026 100"));
        expected[id2] = {"555-3" + std::to_string(round), ""};
      }
    }
    Store(here);
    // There: an e-mail set (a field here never changes), a phone changed with a newer
    // REV, a card deleted, a card made by a phone.
    for (int op = 0; op < 3 && !model.empty(); ++op) {
      const int id = pick(model);
      const int what = static_cast<int>(random() % 4);
      if (what == 3) {
        const int id2 = nextId++;
        dir_.Write("vdir/phone-" + std::to_string(id2) + ".vcf",
                   Card("UID:phone-" + std::to_string(id2) + "\r\nFN:X " + last(id2) + "\r\nTEL;TYPE=CELL:555-5" +
                        std::to_string(round) + "\r\nCLASS:PUBLIC\r\n"));
        expected[id2] = {"555-5" + std::to_string(round), ""};
        continue;
      }
      if (touchedThere.count(id)) continue;
      touchedThere.insert(id);
      const std::string file = CardOf(last(id));
      std::string card = dir_.Read("vdir/" + file);
      if (what == 0) {
        const std::string mail = "r" + std::to_string(round) + "@example.com";
        SetLine(card, "EMAIL", "EMAIL:" + mail);
        if (deletedHere.count(id)) expected[id] = model[id];
        expected[id].email = mail;
        dir_.Write("vdir/" + file, card);
      } else if (what == 1) {
        SetLine(card, "TEL", "TEL;VALUE=uri:tel:555-4" + std::to_string(round));
        SetLine(card, "REV", "REV:2030" + std::string(round < 10 ? "010" : "01") + std::to_string(round) + "T000000Z");
        if (deletedHere.count(id)) expected[id] = model[id];
        expected[id].phone = "555-4" + std::to_string(round);  // the newer side
        dir_.Write("vdir/" + file, card);
      } else {
        std::filesystem::remove(dir_.File("vdir/" + file));
        if (!touchedHere.count(id)) expected.erase(id);
      }
    }
    Sync(random() % 2 == 0);
    ExpectSame();
    std::map<int, Person> actual;
    for (const ContactRecord& r : Stored()) actual[std::stoi(r.lastName.Trimmed().substr(1)) - 1000] = {r.phone.Trimmed(), r.email.Trimmed()};
    std::string ids;
    for (const auto& [id, person] : expected) ids += (actual.count(id) ? " " : " missing ") + last(id) + (touchedHere.count(id) ? "h" : "") + (touchedThere.count(id) ? "t" : "") + (deletedHere.count(id) ? "d" : "");
    ASSERT_EQ(actual.size(), expected.size()) << ids;
    for (const auto& [id, person] : expected) {
      ASSERT_TRUE(actual.count(id)) << last(id);
      EXPECT_EQ(actual[id].phone, person.phone) << last(id);
      EXPECT_EQ(actual[id].email, person.email) << last(id);
    }
    model = actual;
  }
}

// A sync killed at any moment: the next one neither loses nor doubles a contact.
TEST_F(VdirSyncTest, AKilledSyncLosesAndDoublesNothing) {
  const std::vector<ContactRecord> start = NumberedContacts(200);
  std::size_t expected = 0;
  // The vdir synced, then changes on both sides: every fourth contact edited here, every
  // ninth deleted there (those edited here too come back), 60 new here, 20 new there.
  auto prepare = [&] {
    std::filesystem::remove_all(dir_.File("vdir"));
    Store(start);
    ASSERT_EQ(Verb({"--export-vcard", "vdir"}).status, 0);
    std::vector<ContactRecord> here = start;
    for (std::size_t i = 0; i < here.size(); i += 4) here[i].email.Set("e" + std::to_string(i) + "@x");
    for (int i = 0; i < 60; ++i) here.push_back(Individual("Here " + std::to_string(i), "Hh"));
    Store(here);
    expected = start.size() + 60 + 20;
    std::map<std::string, std::string> fileOf;  // "Contact 0001" -> its card's file
    for (const auto& [file, text] : Cards()) fileOf[text.substr(text.find("\nN:") + 3, 12)] = file;
    for (std::size_t i = 0; i < start.size(); i += 9) {
      ASSERT_EQ(fileOf.count(here[i].lastName.Trimmed()), 1u);
      std::filesystem::remove(dir_.File("vdir/" + fileOf[here[i].lastName.Trimmed()]));
      expected -= i % 4 != 0;
    }
    for (int i = 0; i < 20; ++i)
      dir_.Write("vdir/new" + std::to_string(i) + ".vcf",
                 Card("UID:new" + std::to_string(i) + "\r\nN:New " + std::to_string(i) + ";Nn;;;\r\n"));
  };
  for (const char* verb : {"--export-vcard", "--import-vcard"}) {
    auto run = [verb] {
      std::string args[] = {"rolvane", verb, "vdir"};
      char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
      std::freopen("/dev/null", "w", stdout);
      RunExchangeVerb(3, argv);
    };
    prepare();
    const double whole = RunInChildKilledAfter(run, -1);
    for (const double part : {0.15, 0.4, 0.65, 0.9}) {
      SCOPED_TRACE(std::string(verb) + " killed after " + std::to_string(part) + " of its " + std::to_string(whole) + " s");
      prepare();
      RunInChildKilledAfter(run, part * whole);
      Sync(true);
      const std::vector<ContactRecord> now = Stored();
      EXPECT_EQ(now.size(), expected);
      std::set<std::string> names;
      for (const ContactRecord& r : now) names.insert(r.lastName.Trimmed());
      EXPECT_EQ(names.size(), now.size()) << "a contact doubled";
      ExpectSame();
    }
  }
}

}  // namespace
