/*
 * Compares contact records in a form that ignores case and outer blanks, and searches their text.
 * Duplicate keys are built from last name, first name and organization; KeyIndex maps such
 * fixed-width keys to ids, and IsNewer decides between two records by their stamps. For searching,
 * SearchedBuffer joins the upper-cased fields into one text, which TextFound then scans word by
 * word.
 */
#include "records/contact_match.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>

#include "records/stamp.h"

namespace {

// UpperCaseChar as a table, for the keys of every record of a large file.
std::array<unsigned char, 256> UpperTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = UpperCaseChar(static_cast<unsigned char>(c));
  return t;
}

// Writes the comparable form of `text` into `width` bytes at `out`.
void PutComparable(std::string_view text, std::size_t width, char* out) {
  // Only outer blanks go; inner ones stay. With width 5, " ab " becomes "AB" and three blanks, and
  // a longer text is cut at the width.
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  static const std::array<unsigned char, 256> upper = UpperTable();
  std::size_t n = 0;
  for (std::size_t i = first; i < last && n < width; ++i, ++n)
    out[n] = static_cast<char>(upper[static_cast<unsigned char>(text[i])]);
  for (; n < width; ++n) out[n] = ' ';
}

}  // namespace

// Writes exactly 80 bytes, at offsets 0, 20 and 40, with no terminator. The fixed places keep the
// end of one field from being taken for the start of the next.
void PutDuplicateKey(const ContactRecord& record, char* out) {
  PutComparable(FieldView(record.lastName), 20, out);
  PutComparable(FieldView(record.firstName), 20, out + 20);
  PutComparable(FieldView(record.organization), 40, out + 40);
}

std::string ComparableText(std::string_view text, std::size_t width) {
  std::string out(width, ' ');
  PutComparable(text, width, out.data());
  return out;
}

std::string DuplicateKey(const ContactRecord& record) {
  std::string key(kDuplicateKeyLength, ' ');
  PutDuplicateKey(record, key.data());
  return key;
}

// The time counts only when the dates are equal; with equal stamps the candidate is not newer.
bool IsNewer(const ContactRecord& candidate, const ContactRecord& existing) {
  const std::string newStamp = candidate.stamp.Text(), oldStamp = existing.stamp.Text();
  const double newDate = StampDate(newStamp), oldDate = StampDate(oldStamp);
  if (newDate != oldDate) return newDate > oldDate;
  return StampTime(newStamp) > StampTime(oldStamp);
}

KeyIndex::KeyIndex(std::size_t width, std::size_t expected) : width_(width) {
  // The size stays a power of two so that `mask_` can replace a division. Expecting 100 keys, it
  // doubles from 16 to 256, the first size not below 200.
  std::size_t size = 16;
  while (size < 2 * expected) size *= 2;
  table_.assign(size, -1);
  mask_ = size - 1;
  keys_.reserve(expected * width);
  ids_.reserve(expected);
}

// Returns the slot holding `key`, or the empty slot where it would go. Keys must be exactly
// `width_` bytes, and the probe ends only because Add keeps empty slots in the table.
std::size_t KeyIndex::Slot(std::string_view key) const {
  std::size_t slot = std::hash<std::string_view>{}(key) & mask_;
  while (table_[slot] >= 0 &&
         std::string_view(keys_).substr(static_cast<std::size_t>(table_[slot]) * width_, width_) != key)
    slot = (slot + 1) & mask_;
  return slot;
}

void KeyIndex::Add(std::string_view key, long id) {
  const std::size_t slot = Slot(key);
  // The first id added for a key stays; later duplicates are ignored.
  if (table_[slot] >= 0) return;
  table_[slot] = static_cast<long>(ids_.size());
  keys_.append(key);
  ids_.push_back(id);
  // With 16 slots the ninth key triggers the growth to 32. Slots depend on the mask, so the
  // entries are placed anew; their keys are all different, so finding an empty slot is enough.
  if (2 * ids_.size() > table_.size()) {  // keep the table at most half full
    std::vector<long> old(table_.size() * 2, -1);
    table_.swap(old);
    mask_ = table_.size() - 1;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      std::size_t s = std::hash<std::string_view>{}(std::string_view(keys_).substr(i * width_, width_)) & mask_;
      while (table_[s] >= 0) s = (s + 1) & mask_;
      table_[s] = static_cast<long>(i);
    }
  }
}

long KeyIndex::Find(std::string_view key) const {
  const long entry = table_[Slot(key)];
  return entry < 0 ? -1 : ids_[static_cast<std::size_t>(entry)];
}

namespace {

// Where each searched field lies in the record, in the order they are searched.
struct Span {
  std::size_t offset, width;
};
#define SEARCHED(field) Span{offsetof(ContactRecord, field), sizeof(ContactRecord::field)}
constexpr std::array<Span, 13> kSearched = {
    SEARCHED(lastName), SEARCHED(firstName), SEARCHED(organization), SEARCHED(email),
    SEARCHED(address1), SEARCHED(address2),  SEARCHED(city),         SEARCHED(state),
    SEARCHED(country),  SEARCHED(notes1),    SEARCHED(notes2),       SEARCHED(phone),
    SEARCHED(fax)};
#undef SEARCHED

}  // namespace

constexpr std::size_t SearchedLength() {
  std::size_t n = kSearched.size() - 1;  // the blanks between them
  for (const Span& f : kSearched) n += f.width;
  return n;
}
// Of writes without checking bounds, so a change to the searched fields must change the buffer's
// length too.
static_assert(SearchedBuffer::kLength == SearchedLength());

// The view points into this buffer: the next call overwrites it, and it must not outlive the
// buffer.
std::string_view SearchedBuffer::Of(const ContactRecord& record) {
  static const std::array<unsigned char, 256> upper = UpperTable();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  char* out = text_.data();
  for (const Span& f : kSearched) {
    if (out != text_.data()) *out++ = ' ';
    for (std::size_t i = 0; i < f.width; ++i) *out++ = static_cast<char>(upper[bytes[f.offset + i]]);
  }
  return {text_.data(), static_cast<std::size_t>(out - text_.data())};
}

std::string SearchedText(const ContactRecord& record) {
  SearchedBuffer buffer;
  return std::string(buffer.Of(record));
}

// `text` must already be in upper case, as the bytes are compared exactly.
bool TextFound(std::string_view searched, std::string_view text) {
  if (text.empty()) return true;  // the first blank ends a word, and the empty word is it
  if (text.find(' ') != std::string_view::npos) return false;
  const std::size_t size = searched.size(), length = text.size();
  auto at = [&](std::size_t p) {
    return p + length <= size && std::memcmp(searched.data() + p, text.data(), length) == 0;
  };
  for (std::size_t p = 0; p < size;) {
    if (searched[p] == ' ') {
      ++p;
      continue;
    }
    // A match may start at a word's first or second character, so 212 is found in "(212)", and
    // MITH in SMITH, but ITH is not.
    if (at(p) || at(p + 1)) return true;  // a blank at p + 1 cannot match: text has none
    while (p < size && searched[p] != ' ') ++p;
  }
  return false;
}

