/*
 * Compares and copies contact fields as raw bytes at the offsets and widths in kContactFields, so
 * a difference in letter case alone counts as a change. Both ways of combining records walk that
 * table in order and use IsNewer on the stamps to choose between texts that differ.
 */
#include "exchange/field_merge.h"

#include <cstring>

#include "records/contact_match.h"

namespace {

char* FieldBytes(ContactRecord& r, std::size_t field) {
  return reinterpret_cast<char*>(&r) + kContactFields[field].offset;
}
const char* FieldBytes(const ContactRecord& r, std::size_t field) {
  return reinterpret_cast<const char*>(&r) + kContactFields[field].offset;
}
bool SameField(const ContactRecord& a, const ContactRecord& b, std::size_t field) {
  return std::memcmp(FieldBytes(a, field), FieldBytes(b, field), kContactFields[field].width) == 0;
}
void CopyField(ContactRecord& to, const ContactRecord& from, std::size_t field) {
  std::memcpy(FieldBytes(to, field), FieldBytes(from, field), kContactFields[field].width);
}
// Blank means spaces over the full width; a field of zero bytes counts as filled.
bool BlankField(const ContactRecord& r, std::size_t field) {
  const char* bytes = FieldBytes(r, field);
  for (std::size_t i = 0; i < kContactFields[field].width; ++i)
    if (bytes[i] != ' ') return false;
  return true;
}

// These rely on the category being first in kContactFields and the stamp last; reordering the
// table would move their special rules to other fields.
constexpr std::size_t kCategory = 0;
constexpr std::size_t kStamp = kContactFields.size() - 1;

}  // namespace

FieldSet ChangedFields(const ContactRecord& from, const ContactRecord& to) {
  FieldSet changed;
  for (std::size_t f = 0; f < kContactFields.size(); ++f) changed[f] = !SameField(from, to, f);
  return changed;
}

std::string FieldWord(std::size_t field) { return FieldName(kContactFields[field]); }

ContactRecord MergeThreeWay(const ContactRecord& base, const ContactRecord& here, const ContactRecord& there,
                            std::vector<FieldConflict>& conflicts) {
  ContactRecord merged = here;
  const bool thereNewer = IsNewer(there, here);
  for (std::size_t f = 0; f < kContactFields.size(); ++f) {
    const bool changedHere = !SameField(base, here, f), changedThere = !SameField(base, there, f);
    // The merged record starts as `here`, so nothing needs copying; the same change made on both
    // sides is no conflict.
    if (!changedThere || SameField(here, there, f)) continue;
    if (!changedHere) {
      CopyField(merged, there, f);
      continue;
    }
    if (thereNewer) CopyField(merged, there, f);
    // With base "A", here "B" and there "C", a newer `there` gives "C" and the entry {f, true};
    // otherwise "B" stays with {f, false}. Entries are added to whatever the list already holds.
    if (f != kStamp) conflicts.push_back({f, thereNewer});
  }
  return merged;
}

FieldSet FillContact(ContactRecord& stored, const ContactRecord& card, bool cardSaysClass) {
  const bool cardStamped = !card.stamp.IsBlank();
  // Decided before the loop, which may overwrite the stored stamp.
  const bool newer = cardStamped && IsNewer(card, stored);
  FieldSet changed;
  for (std::size_t f = 0; f < kContactFields.size(); ++f) {
    if (SameField(stored, card, f) || BlankField(card, f)) continue;
    if (f == kCategory && !cardSaysClass) continue;
    // A stamped card that is not newer changes nothing.
    if (f == kStamp ? !newer : !(newer || (!cardStamped && BlankField(stored, f)))) continue;
    CopyField(stored, card, f);
    changed[f] = true;
  }
  return changed;
}
