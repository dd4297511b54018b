// Contacts brought in from files. A card with our own UID replaces its contact when its
// stamp is newer; one whose name is a stored contact's fills it (each stored contact
// filled by one card only); the others are put into their place in the file's order,
// as a new entry is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "records/contact_match.h"
#include "records/contact_record.h"

// The UID of each contact in a file: fixed by its duplicate key (last name, first name,
// organization), so it stays the same from one export to the next; a second contact
// with the same key gets "-2" after it, and so on, in file order.
std::vector<std::string> ContactUids(const std::vector<ContactRecord>& records);
constexpr const char* kUidPrefix = "rolvane-";
// The same, one contact after the other in file order.
class UidMaker {
 public:
  explicit UidMaker(std::size_t expected) { seen_.reserve(expected); }
  std::string Next(const ContactRecord& record);

 private:
  std::unordered_map<std::uint64_t, int> seen_;
};

struct ImportedContact {
  ContactRecord record;
  std::string uid;  // as the card gave it, or empty
  bool saysClass = false;  // the card gave a CLASS (public or personal)
  bool nameExact = true;   // its name went into the record unchanged (no "?", not cut)
  std::string notes;       // what it lost on the way in, when asked for
};

// Contacts brought in, in the order they came: one batch of the pieces read side by side.
using ImportedBatch = std::vector<ImportedContact, LargeAllocator<ImportedContact>>;
// A data file's contacts in memory.
using ContactList = std::vector<ContactRecord, LargeAllocator<ContactRecord>>;

// KEYWORD.DAT's keywords, for contacts brought in: their slots take the spelling it has,
// and keywords it lacks are added to it.
class KeywordCatalogue {
 public:
  explicit KeywordCatalogue(std::vector<KeywordRecord>& keywords);
  void Spell(ContactRecord& record) const;
  void Adopt(const ContactRecord& record);
  // Puts the keywords in order again; the number added since the last call.
  long Finish();

 private:
  std::vector<KeywordRecord>& keywords_;
  std::unordered_map<std::string, std::string> index_;
  long newKeywords_ = 0;
};

// The order a list of `keptCount` records (`keptKey` gives each one's InsertKey) takes
// when each of `placingKeys` goes in front of the first one whose key is not smaller, as
// if added one after the other by the ordered insert: an entry below `keptCount` is that
// kept record, one from it on the placed one `entry - keptCount`.
std::vector<long> InsertionOrder(std::size_t keptCount, const std::function<std::string(std::size_t)>& keptKey,
                                 std::vector<std::string> placingKeys);
// Each added contact goes in front of the first one whose key is not smaller, as if
// added one after the other by the ordered insert.
void InsertAllInOrder(ContactList& contacts, const std::vector<const ContactRecord*>& added);
// The same for the contacts marked `moved` (their name changed), after the ones marked
// `removed` are taken out.
void PutInOrder(ContactList& contacts, const std::vector<bool>& moved, std::vector<const ContactRecord*> added,
                const std::vector<bool>* removed = nullptr);

struct MergeCounts {
  long added = 0;
  long replaced = 0;
  long filled = 0;   // stored contacts of the card's name, filled from it
  long skipped = 0;  // duplicates not newer than what the file holds
  long newKeywords = 0;
  std::vector<std::string> duplicates;  // added beside a contact of the same name
  std::vector<std::string> log;         // what was done to each contact
};

// Contacts brought in merged into the open CONTACT.DAT (`contacts`, whose records are
// changed where they stand and the added ones put after them until Finish puts each in
// its place), a batch at a time in the order they came, so that nothing but the file is
// held whole. Keywords the contacts carry are taken in the spelling KEYWORD.DAT has, and
// added to it (in its order) when it lacks them; the imported records take that spelling
// too. `ours`: some contact brought in may carry one of our own UIDs (when none does,
// the file's UIDs are never worked out); `log`: what was done to each is kept in the
// counts' log.
class ImportMerge {
 public:
  ImportMerge(FileNumber contacts, std::vector<KeywordRecord>& keywords, bool ours, bool log);
  void Take(ImportedContact& in);
  // Puts the added and renamed contacts in their places; whether the file changed.
  bool Finish();
  MergeCounts counts;

 private:
  ContactRecord Get(long i) const;
  void KnowUids();

  FileNumber file_;
  long stored_;  // the records the file held: only they are matched
  KeyIndex byKey_;
  std::vector<long> nextSameKey_, lastOfKey_;
  std::unordered_map<std::string, std::size_t> byUid_;
  bool uidsKnown_;
  bool log_;
  KeywordCatalogue catalogue_;
  std::vector<bool> moved_, used_;
};
