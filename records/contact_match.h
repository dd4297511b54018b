// How contacts are matched against one another: the duplicate key and the newer of two
// copies (as merging and bringing contacts in decide them), and the text search's words.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/contact_record.h"

// All W bytes of a field, without a copy.
template <std::size_t W>
std::string_view FieldView(const Field<W>& field) {
  return {field.bytes.data(), W};
}

// A text as the merge compares it: upper-cased, without leading and trailing blanks,
// then padded with blanks to `width` again, so that equal fixed-width keys mean equal
// texts.
std::string ComparableText(std::string_view text, std::size_t width);
// The duplicate key of a contact: last name, first name and organization, each
// compared as above (80 bytes).
std::string DuplicateKey(const ContactRecord& record);
// The same key written straight into `out`, without a string per record.
constexpr std::size_t kDuplicateKeyLength = 20 + 20 + 40;
void PutDuplicateKey(const ContactRecord& record, char* out);
// Whether `candidate` is newer than `existing` by its stamp: a later date, or the same
// date and a later time. Equal stamps are not newer.
bool IsNewer(const ContactRecord& candidate, const ContactRecord& existing);

// Finds fixed-width keys among a set built once: the first entry with each key.
class KeyIndex {
 public:
  KeyIndex(std::size_t width, std::size_t expected);
  // Adds key number `id`; a key already present keeps its first id.
  void Add(std::string_view key, long id);
  // The id first added with `key`, or -1.
  long Find(std::string_view key) const;

 private:
  std::size_t Slot(std::string_view key) const;
  std::size_t width_;
  std::string keys_;           // the keys added, back to back
  std::vector<long> ids_;      // the id of each key added
  std::vector<long> table_;    // open addressing: index into ids_, or -1
  std::size_t mask_ = 0;
};

// The fields searched, in order, each at full width, one blank between them, upper-cased.
std::string SearchedText(const ContactRecord& record);
// The same text built into a buffer that is used again for every record.
class SearchedBuffer {
 public:
  // Last name, first name, organization, e-mail, both address lines, city, state,
  // country, both notes lines, phone, fax; and the twelve blanks between them.
  static constexpr std::size_t kLength = 20 + 20 + 40 + 45 + 40 + 40 + 20 + 2 + 2 + 70 + 70 + 14 + 14 + 12;
  std::string_view Of(const ContactRecord& record);

 private:
  std::array<char, kLength> text_;
};
// Whether `text` (upper-cased, without blanks at its ends) begins a word of `searched`,
// or begins one character into one: words are runs of non-blanks, so 312 is found in
// (312) and MITH in SMITH. A text holding a blank is never found; an empty one always is.
bool TextFound(std::string_view searched, std::string_view text);
