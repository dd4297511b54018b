// What the last sync of a vdir left, kept beside its cards in a hidden file without the
// cards' extension (so a sync program leaves it alone): for each card its file, its UID,
// a hash of its bytes as they were last written or read here, the record the card then
// stood for, and the record CONTACT.DAT then held for it (the two differ while a change
// made here waits for the next export).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_hash.h"
#include "exchange/contact_source.h"
#include "records/contact_record.h"

constexpr const char* kVdirStateFile = ".rolvane-state";
// Contacts removed here because their card was deleted elsewhere, as cards, newest last.
constexpr const char* kVdirRemovedFile = ".rolvane-removed";
// What an earlier version kept instead: only the names of the files it wrote.
constexpr const char* kLegacyExportList = ".rolvane-exported";

// A name ending in .vcf, in any letter case: a card's file.
bool HasVcfExtension(std::string_view name);

// What the file system says of a card file: its size, the times of its last change (in
// nanoseconds) and its inode. A card whose stamp is the one kept for it, taken before its
// bytes were hashed and older than the state itself, holds those bytes still and is not
// read again; all zero for one not known.
struct CardStamp {
  std::uint64_t size = 0, modified = 0, changed = 0, inode = 0;
  bool Known() const { return inode != 0; }
  bool operator==(const CardStamp&) const = default;
};
// The stamp of an open file or a file by name; an unknown stamp when there is none.
CardStamp StampOf(const struct stat& st);

// A record in little room, as a sync state holds thousands of them: each run of blanks
// (most of a record) kept as its length. The same record always packs the same way.
class PackedRecord {
 public:
  void Set(const ContactRecord& record);
  ContactRecord Get() const;  // a blank record when nothing was set
  bool Empty() const { return bytes_.empty(); }
  bool operator==(const PackedRecord&) const = default;

 private:
  std::string bytes_;
};

struct VdirEntry {
  std::string file;  // the card's file name in the vdir
  std::string uid;
  std::uint64_t cardHash = 0;
  CardStamp stamp;  // of the card whose bytes gave cardHash
  // The card, as a record, and the contact as CONTACT.DAT held it (mostly the same).
  ContactRecord Base() const { return base_.Get(); }
  ContactRecord Held() const { return heldIsBase() ? base_.Get() : held_.Get(); }
  bool HeldIsBase() const { return heldIsBase(); }
  // RecordHash of each, to find the contact among many without unpacking every entry.
  std::uint64_t BaseHash() const { return baseHash_; }
  std::uint64_t HeldHash() const { return heldIsBase() ? baseHash_ : heldHash_; }
  void Set(const ContactRecord& base, const ContactRecord& held);
  void SetHeld(const ContactRecord& held);
  bool operator==(const VdirEntry& other) const;

 private:
  bool heldIsBase() const { return held_.Empty(); }
  PackedRecord base_, held_;  // held_ empty while it is base_
  std::uint64_t baseHash_ = 0, heldHash_ = 0;
};

struct VdirState {
  bool found = false;  // false for a vdir no sync has seen yet
  bool current = false;  // in the form this version writes
  std::uint64_t writtenAt = 0;  // the state file's time of last change, in nanoseconds
  std::vector<VdirEntry> entries;
};

// A name or UID as one word of the state: every byte that is not printable ASCII, and
// the blank and "%", written as "%" and two hex digits; and back. Two different names
// never give the same word.
std::string EscapeWord(std::string_view text);
std::string UnescapeWord(std::string_view word);

// Is the card's stamp `now` the one kept for it, and was it taken a clock tick or more
// before the state was written? A card changed within the tick of the last look at it
// can keep every part of its stamp, so such a card is read again.
bool CardUnchanged(const VdirEntry& entry, const CardStamp& now, const VdirState& state);

// Throws ExchangeError (with the line) for a state file that is not one this program
// wrote. Read a piece at a time, so that the text is never held whole.
VdirState ReadVdirState(const std::string& dir);
// Written to a new file and renamed over the old one, so a crash leaves one or the other.
void WriteVdirState(const std::string& dir, const VdirState& state);
