// Contacts brought in, merged as the disk utilities merge: a contact with the duplicate
// key (or the UID) of a current one replaces it only when its stamp is newer; the others
// are put into their place in the file's order, as a new entry is.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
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
};

// Contacts brought in, in the order they came, as the batches they were read in.
using ImportedBatch = std::vector<ImportedContact, LargeAllocator<ImportedContact>>;
using ImportedBatches = std::vector<ImportedBatch>;
// A data file's contacts in memory.
using ContactList = std::vector<ContactRecord, LargeAllocator<ContactRecord>>;

struct MergeCounts {
  long added = 0;
  long replaced = 0;
  long skipped = 0;  // duplicates not newer than what the file holds
  long newKeywords = 0;
};

// Merges `imported` into the records and keywords of the data files. Keywords the
// contacts carry are taken in the spelling KEYWORD.DAT has, and added to it (in its
// order) when it lacks them; the imported records take that spelling too.
MergeCounts MergeImported(ContactList& contacts, std::vector<KeywordRecord>& keywords,
                          ImportedBatches& imported);
