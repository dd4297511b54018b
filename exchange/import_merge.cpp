#include "exchange/import_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "exchange/byte_hash.h"
#include "exchange/contact_mapping.h"
#include "exchange/field_merge.h"
#include "records/contact_match.h"

namespace {

Field<14>* KeywordSlots(ContactRecord& r, int i) {
  return i == 0 ? &r.keyword1 : i == 1 ? &r.keyword2 : &r.keyword3;
}

}  // namespace

// Worked out for all of them at once: the first record not smaller than a key is the
// first where the running greatest key is not smaller, which a binary search finds even
// in a file out of order.
void InsertAllInOrder(ContactList& contacts, const std::vector<const ContactRecord*>& added) {
  if (added.empty()) return;
  std::vector<std::string> runningMax(contacts.size());
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    runningMax[i] = InsertKey(contacts[i]);
    if (i && runningMax[i] < runningMax[i - 1]) runningMax[i] = runningMax[i - 1];
  }
  struct Placed {
    std::size_t place;
    std::string key;
    std::size_t order;
  };
  std::vector<Placed> placed;
  placed.reserve(added.size());
  for (std::size_t j = 0; j < added.size(); ++j) {
    std::string key = InsertKey(*added[j]);
    const std::size_t place =
        static_cast<std::size_t>(std::lower_bound(runningMax.begin(), runningMax.end(), key) - runningMax.begin());
    placed.push_back({place, std::move(key), j});
  }
  // Before the same record, the later of two equal keys was inserted in front. New
  // contacts mostly come in order already; then only runs of equal ones turn round.
  auto before = [](const Placed& a, const Placed& b) { return a.place != b.place ? a.place < b.place : a.key < b.key; };
  if (std::is_sorted(placed.begin(), placed.end(), before)) {
    for (auto run = placed.begin(); run != placed.end();) {
      const auto end = std::find_if(run + 1, placed.end(), [&](const Placed& p) { return before(*run, p); });
      std::reverse(run, end);
      run = end;
    }
  } else {
    std::sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
      if (before(a, b) || before(b, a)) return before(a, b);
      return a.order > b.order;
    });
  }
  ContactList merged;
  merged.reserve(contacts.size() + added.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i <= contacts.size(); ++i) {
    while (next < placed.size() && placed[next].place == i) merged.push_back(*added[placed[next++].order]);
    if (i < contacts.size()) merged.push_back(contacts[i]);
  }
  contacts.swap(merged);
}

void PutInOrder(ContactList& contacts, const std::vector<bool>& moved, std::vector<const ContactRecord*> added,
                const std::vector<bool>* removed) {
  // A replacement under another name leaves its place for the one its name gives.
  ContactList kept, renamed;
  const bool anyMoved = std::find(moved.begin(), moved.end(), true) != moved.end();
  const bool anyRemoved = removed && std::find(removed->begin(), removed->end(), true) != removed->end();
  if (anyMoved || anyRemoved) {
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      if (anyRemoved && (*removed)[i]) continue;
      (moved[i] ? renamed : kept).push_back(contacts[i]);
    }
    contacts.swap(kept);
    std::vector<const ContactRecord*> placing;
    for (const ContactRecord& r : renamed) placing.push_back(&r);
    placing.insert(placing.end(), added.begin(), added.end());
    added.swap(placing);
  }
  InsertAllInOrder(contacts, added);
}

KeywordCatalogue::KeywordCatalogue(std::vector<KeywordRecord>& keywords) : keywords_(keywords) {
  for (const KeywordRecord& k : keywords)
    index_.emplace(ComparableText(FieldView(k.text), kKeywordLength), k.text.Text());
}

void KeywordCatalogue::Spell(ContactRecord& record) const {
  for (int i = 0; i < 3; ++i) {
    Field<14>& slot = *KeywordSlots(record, i);
    if (slot.IsBlank()) continue;
    auto it = index_.find(ComparableText(FieldView(slot), kKeywordLength));
    if (it != index_.end()) slot.Set(it->second);
  }
}

void KeywordCatalogue::Adopt(const ContactRecord& record) {
  for (int i = 0; i < 3; ++i) {
    const Field<14>& slot = *KeywordSlots(const_cast<ContactRecord&>(record), i);
    if (slot.IsBlank()) continue;
    std::string key = ComparableText(FieldView(slot), kKeywordLength);
    if (index_.count(key)) continue;
    index_.emplace(std::move(key), slot.Text());
    KeywordRecord k;
    k.text = slot;
    keywords_.push_back(k);
    ++newKeywords_;
  }
}

long KeywordCatalogue::Finish() {
  if (newKeywords_)
    std::stable_sort(keywords_.begin(), keywords_.end(), [](const KeywordRecord& a, const KeywordRecord& b) {
      return UpperCase(a.text.Text()) < UpperCase(b.text.Text());
    });
  return std::exchange(newKeywords_, 0);
}

std::string UidMaker::Next(const ContactRecord& record) {
  const std::uint64_t hash = BytesHash(DuplicateKey(record));
  std::string uid = kUidPrefix + HashHex(hash);
  const int n = ++seen_[hash];
  if (n > 1) uid += "-" + std::to_string(n);
  return uid;
}

std::vector<std::string> ContactUids(const std::vector<ContactRecord>& records) {
  std::vector<std::string> uids;
  uids.reserve(records.size());
  UidMaker maker(records.size());
  for (const ContactRecord& r : records) uids.push_back(maker.Next(r));
  return uids;
}

MergeCounts MergeImported(ContactList& contacts, std::vector<KeywordRecord>& keywords,
                          ImportedBatches& imported) {
  MergeCounts counts;
  KeyIndex byKey(kDuplicateKeyLength, contacts.size());
  char key[kDuplicateKeyLength];
  // The records of each key, chained in file order from the first.
  std::vector<long> nextSameKey(contacts.size(), -1), lastOfKey(contacts.size(), -1);
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    PutDuplicateKey(contacts[i], key);
    byKey.Add({key, sizeof key}, static_cast<long>(i));
    const auto first = static_cast<std::size_t>(byKey.Find({key, sizeof key}));
    if (first != i) nextSameKey[static_cast<std::size_t>(lastOfKey[first])] = static_cast<long>(i);
    lastOfKey[first] = static_cast<long>(i);
  }
  // Our own UID names the contact it was written for, even after a rename elsewhere;
  // but only a contact whose key no other one shares has a UID that stays its own when
  // the file's order changes. They are only worked out when a card carries one, and
  // only once a card is not a copy of what the file holds: the contacts are still as
  // the file has them then.
  const bool ours = std::any_of(imported.begin(), imported.end(), [](const ImportedBatch& batch) {
    return std::any_of(batch.begin(), batch.end(),
                       [](const ImportedContact& in) { return in.uid.starts_with(kUidPrefix); });
  });
  std::unordered_map<std::string, std::size_t> byUid;
  bool uidsKnown = !ours;
  auto knowUids = [&] {
    if (uidsKnown) return;
    uidsKnown = true;
    UidMaker uids(contacts.size());
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      std::string uid = uids.Next(contacts[i]);
      if (nextSameKey[i] < 0 && lastOfKey[i] == static_cast<long>(i)) byUid.emplace(std::move(uid), i);
    }
  };
  KeywordCatalogue catalogue(keywords);
  std::vector<const ContactRecord*> added;
  std::vector<bool> moved(contacts.size(), false), used(contacts.size(), false);
  for (ImportedBatch& batch : imported) {
    for (ImportedContact& in : batch) {
      ContactRecord& record = in.record;
      catalogue.Spell(record);
      PutDuplicateKey(record, key);
      const long first = byKey.Find({key, sizeof key});
      // A contact the file holds already, byte for byte, is left alone whatever its stamp
      // says about the others of its name.
      long same = -1;
      for (long j = first; j >= 0 && same < 0; j = nextSameKey[static_cast<std::size_t>(j)])
        if (!used[static_cast<std::size_t>(j)] && std::memcmp(&contacts[static_cast<std::size_t>(j)], &record, sizeof record) == 0)
          same = j;
      if (same >= 0) {
        used[static_cast<std::size_t>(same)] = true;
        ++counts.skipped;
        continue;
      }
      knowUids();
      // Our own UID first; then the name, unless converting it changed it, and each
      // stored contact for one card only, so two of one name stay two.
      long match = -1;
      const auto uid = in.uid.empty() ? byUid.end() : byUid.find(in.uid);
      if (uid != byUid.end()) match = static_cast<long>(uid->second);
      for (long j = first; in.nameExact && match < 0 && j >= 0; j = nextSameKey[static_cast<std::size_t>(j)])
        if (!used[static_cast<std::size_t>(j)]) match = j;
      if (match < 0) {
        catalogue.Adopt(record);
        added.push_back(&record);
        ++counts.added;
        counts.log.push_back(FormattedName(record) + ": added" + (in.notes.empty() ? "" : "; " + in.notes));
        if (first >= 0) counts.duplicates.push_back(FormattedName(record));
        continue;
      }
      used[static_cast<std::size_t>(match)] = true;
      ContactRecord& current = contacts[static_cast<std::size_t>(match)];
      const std::string placeBefore = InsertKey(current);
      if (uid != byUid.end()) {
        if (!IsNewer(record, current)) {
          ++counts.skipped;
          continue;
        }
        current = record;
        ++counts.replaced;
        counts.log.push_back(FormattedName(record) + ": replaced" + (in.notes.empty() ? "" : "; " + in.notes));
      } else if (FillContact(current, record, in.saysClass).any()) {
        ++counts.filled;
        counts.log.push_back(FormattedName(current) + ": filled" + (in.notes.empty() ? "" : "; " + in.notes));
      } else {
        ++counts.skipped;
        continue;
      }
      catalogue.Adopt(current);
      if (InsertKey(current) != placeBefore) moved[static_cast<std::size_t>(match)] = true;
    }
  }
  PutInOrder(contacts, moved, std::move(added));
  counts.newKeywords = catalogue.Finish();
  return counts;
}
