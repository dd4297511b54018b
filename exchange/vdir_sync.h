// A vdir kept in step with CONTACT.DAT, one card a file, through the state its last sync
// left (vdir_state.h). Each card is decided as a two-way sync decides it: what changed on
// one side only since the last sync is taken from that side; what changed on both is
// merged field by field; a deletion on one side goes through unless the other side
// changed the contact meanwhile. An import only changes CONTACT.DAT and an export only
// the vdir, so the two can run in either order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/contact_groups.h"
#include "exchange/contact_source.h"
#include "exchange/contact_mapping.h"
#include "exchange/import_merge.h"
#include "exchange/vdir_state.h"
#include "exchange/vcard_reader.h"

// What a card says beyond its record: its UID, whether it gives a CLASS, and whether its
// name reached the record unchanged.
struct CardFacts {
  std::string uid;
  bool saysClass = false;
  bool nameExact = true;
};
CardFacts FactsOfCard(const VCard& card);

// A card file as read: what a card says, kept apart so that a card not read takes
// little room.
struct CardBody {
  std::string text;
  std::string fault;  // where it cannot be read: "line: why"
  ContactRecord record;
  ImportTally tally;
  std::string notes;  // what its contact lost on the way in ("dropped BDAY, cut e-mail")
  std::optional<ContactGroup> group;  // a group card: no contact, its name for its members
};

struct VdirCard {
  std::string file;
  CardStamp stamp;     // as it was before the card was read
  bool loaded = true;  // false for a card its stamp shows unchanged, not read: no body
  std::uint64_t hash = 0;
  bool readable = false;  // one card, read without a fault
  bool named = false;     // it names a contact
  CardFacts facts;
  std::unique_ptr<CardBody> body;
};

// The vdir as read before anything is changed: its state and every card file.
struct Vdir {
  std::string dir;
  VdirState state;
  std::vector<VdirCard> cards;
  VdirState next;            // the state a sync worked out, written when it is done
  bool nextSame = false;     // and it is the state as read, in this version's form
  std::string removedCards;  // contacts an import removed, as cards
  VCardVersion version = VCardVersion::k40;  // of the cards an export writes anew
  bool noting = true;  // a line for each contact in SyncCounts::log
};
// Throws ExchangeError for a damaged state. With `byStamp`, a card whose stamp is the
// state's for it is not read (an export reads it when it has to change it).
Vdir ReadVdir(const std::string& dir, bool byStamp = false);

struct SyncCounts {
  long added = 0, replaced = 0, filled = 0, unchanged = 0, removed = 0, kept = 0, conflicts = 0;
  long written = 0;  // cards, by an export
  long newKeywords = 0;
  std::vector<std::string> duplicates;  // added beside a contact of the same name
  std::vector<std::string> log;         // a line for each contact something happened to
  std::vector<std::string> conflictLines;  // "conflict: NAME: e-mail taken from the server"
  // Another sync's counts added, its lines after these.
  SyncCounts& operator+=(const SyncCounts& other) {
    for (auto [to, from] : {std::pair{&added, other.added}, {&replaced, other.replaced}, {&filled, other.filled},
                            {&unchanged, other.unchanged}, {&removed, other.removed}, {&kept, other.kept},
                            {&conflicts, other.conflicts}, {&written, other.written}, {&newKeywords, other.newKeywords}})
      *to += from;
    for (auto [to, from] : {std::pair{&duplicates, &other.duplicates}, {&log, &other.log}, {&conflictLines, &other.conflictLines}})
      to->insert(to->end(), from->begin(), from->end());
    return *this;
  }
};

// The cards' changes brought into `contacts` (every card readable) (in file order); keywords as ImportMerge
// takes them. Nothing is written: the contacts
// removed go to the vdir's file of them (KeepRemovedContacts) before CONTACT.DAT is
// replaced, and the state (WriteNextState) after, so that a crash at any moment loses
// nothing and the next sync finds what it needs.
SyncCounts ImportVdir(Vdir& vdir, ContactList& contacts, std::vector<KeywordRecord>& keywords);
void KeepRemovedContacts(const Vdir& vdir);
void WriteNextState(const Vdir& vdir);

// The contacts' changes written to the vdir's cards, and its state.
SyncCounts ExportVdir(Vdir& vdir, const ContactSource& records);
