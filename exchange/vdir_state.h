// What the last sync of a vdir left, kept beside its cards in a hidden file without the
// cards' extension (so a sync program leaves it alone): for each card its file, its UID,
// a hash of its bytes as they were last written or read here, the record the card then
// stood for, and the record CONTACT.DAT then held for it (the two differ while a change
// made here waits for the next export).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_hash.h"
#include "records/contact_record.h"

constexpr const char* kVdirStateFile = ".rolvane-state";
// Contacts removed here because their card was deleted elsewhere, as cards, newest last.
constexpr const char* kVdirRemovedFile = ".rolvane-removed";
// What an earlier version kept instead: only the names of the files it wrote.
constexpr const char* kLegacyExportList = ".rolvane-exported";

// A name ending in .vcf, in any letter case: a card's file.
bool HasVcfExtension(std::string_view name);

struct VdirEntry {
  std::string file;  // the card's file name in the vdir
  std::string uid;
  std::uint64_t cardHash = 0;
  ContactRecord base;  // the card, as a record
  ContactRecord held;  // the contact, as CONTACT.DAT held it
};

struct VdirState {
  bool found = false;  // false for a vdir no sync has seen yet
  std::uint64_t textHash = 0;  // of the file as read, so that a state unchanged is not written
  std::vector<VdirEntry> entries;
};

// A name or UID as one word of the state: every byte that is not printable ASCII, and
// the blank and "%", written as "%" and two hex digits; and back. Two different names
// never give the same word.
std::string EscapeWord(std::string_view text);
std::string UnescapeWord(std::string_view word);

// Throws ExchangeError (with the line) for a state file that is not one this program
// wrote.
VdirState ReadVdirState(const std::string& dir);
// Written to a new file and renamed over the old one, so a crash leaves one or the other;
// not written at all when it is what `read` (the state as read) holds already.
void WriteVdirState(const std::string& dir, const VdirState& state, const VdirState& read);
