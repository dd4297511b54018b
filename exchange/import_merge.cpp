#include "exchange/import_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "exchange/byte_hash.h"
#include "exchange/contact_mapping.h"
#include "exchange/field_merge.h"
#include "platform/files.h"
#include "records/contact_match.h"

namespace {

Field<14>* KeywordSlots(ContactRecord& r, int i) {
  return i == 0 ? &r.keyword1 : i == 1 ? &r.keyword2 : &r.keyword3;
}

}  // namespace

// Worked out for all of them at once: the first record not smaller than a key is the
// first where the running greatest key is not smaller, which a binary search finds even
// in a file out of order.
std::vector<long> InsertionOrder(std::size_t keptCount, const std::function<std::string(std::size_t)>& keptKey,
                                 std::vector<std::string> placingKeys) {
  std::vector<long> order;
  if (placingKeys.empty()) {
    order.reserve(keptCount);
    for (std::size_t i = 0; i < keptCount; ++i) order.push_back(static_cast<long>(i));
    return order;
  }
  std::vector<std::string> runningMax(keptCount);
  for (std::size_t i = 0; i < keptCount; ++i) {
    runningMax[i] = keptKey(i);
    if (i && runningMax[i] < runningMax[i - 1]) runningMax[i] = runningMax[i - 1];
  }
  // Each placed one by the record it goes in front of and its own number, its key looked
  // up where it is: a merge of many holds each key once.
  struct Placed {
    std::size_t place;
    std::size_t order;
  };
  std::vector<Placed> placed;
  placed.reserve(placingKeys.size());
  for (std::size_t j = 0; j < placingKeys.size(); ++j) {
    const std::size_t place = static_cast<std::size_t>(
        std::lower_bound(runningMax.begin(), runningMax.end(), placingKeys[j]) - runningMax.begin());
    placed.push_back({place, j});
  }
  std::vector<std::string>().swap(runningMax);
  // Before the same record, the later of two equal keys was inserted in front. New
  // contacts mostly come in order already; then only runs of equal ones turn round.
  auto before = [&](const Placed& a, const Placed& b) {
    return a.place != b.place ? a.place < b.place : placingKeys[a.order] < placingKeys[b.order];
  };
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
  std::vector<std::string>().swap(placingKeys);
  order.reserve(keptCount + placed.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i <= keptCount; ++i) {
    while (next < placed.size() && placed[next].place == i)
      order.push_back(static_cast<long>(keptCount + placed[next++].order));
    if (i < keptCount) order.push_back(static_cast<long>(i));
  }
  return order;
}

void InsertAllInOrder(ContactList& contacts, const std::vector<const ContactRecord*>& added) {
  if (added.empty()) return;
  std::vector<std::string> keys;
  keys.reserve(added.size());
  for (const ContactRecord* r : added) keys.push_back(InsertKey(*r));
  const std::vector<long> order =
      InsertionOrder(contacts.size(), [&](std::size_t i) { return InsertKey(contacts[i]); }, std::move(keys));
  ContactList merged;
  merged.reserve(order.size());
  for (const long entry : order) {
    const auto e = static_cast<std::size_t>(entry);
    merged.push_back(e < contacts.size() ? contacts[e] : *added[e - contacts.size()]);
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

ImportMerge::ImportMerge(FileNumber contacts, std::vector<KeywordRecord>& keywords, bool ours, bool log)
    : file_(contacts),
      stored_(RecordCount(contacts)),
      byKey_(kDuplicateKeyLength, static_cast<std::size_t>(stored_)),
      nextSameKey_(static_cast<std::size_t>(stored_), -1),
      lastOfKey_(static_cast<std::size_t>(stored_), -1),
      uidsKnown_(!ours),
      log_(log),
      catalogue_(keywords),
      moved_(static_cast<std::size_t>(stored_), false),
      used_(static_cast<std::size_t>(stored_), false) {
  // The records of each key, chained in file order from the first.
  char key[kDuplicateKeyLength];
  const long kBlock = RecordsAtOnce(file_);
  std::vector<ContactRecord> block(static_cast<std::size_t>(std::min(stored_, kBlock)));
  for (long first = 0; first < stored_; first += kBlock) {
    const long n = std::min(kBlock, stored_ - first);
    ReadRecords(file_, first + 1, n, block.data());
    for (long k = 0; k < n; ++k) {
      const auto i = static_cast<std::size_t>(first + k);
      PutDuplicateKey(block[static_cast<std::size_t>(k)], key);
      byKey_.Add({key, sizeof key}, static_cast<long>(i));
      const auto firstOfKey = static_cast<std::size_t>(byKey_.Find({key, sizeof key}));
      if (firstOfKey != i) nextSameKey_[static_cast<std::size_t>(lastOfKey_[firstOfKey])] = static_cast<long>(i);
      lastOfKey_[firstOfKey] = static_cast<long>(i);
    }
  }
}

ContactRecord ImportMerge::Get(long i) const {
  ContactRecord r;
  ReadRecord(file_, i + 1, &r);
  return r;
}

// Our own UID names the contact it was written for, even after a rename elsewhere; but
// only a contact whose key no other one shares has a UID that stays its own when the
// file's order changes. They are only worked out when a card may carry one, and only
// once a card is not a copy of what the file holds: the contacts are still as the file
// has them then.
void ImportMerge::KnowUids() {
  if (uidsKnown_) return;
  uidsKnown_ = true;
  UidMaker uids(static_cast<std::size_t>(stored_));
  for (long i = 0; i < stored_; ++i) {
    std::string uid = uids.Next(Get(i));
    const auto at = static_cast<std::size_t>(i);
    if (nextSameKey_[at] < 0 && lastOfKey_[at] == i) byUid_.emplace(std::move(uid), at);
  }
}

void ImportMerge::Take(ImportedContact& in) {
  char key[kDuplicateKeyLength];
  ContactRecord& record = in.record;
  catalogue_.Spell(record);
  PutDuplicateKey(record, key);
  const long first = byKey_.Find({key, sizeof key});
  // A contact the file holds already, byte for byte, is left alone whatever its stamp
  // says about the others of its name.
  long same = -1;
  for (long j = first; j >= 0 && same < 0; j = nextSameKey_[static_cast<std::size_t>(j)]) {
    if (used_[static_cast<std::size_t>(j)]) continue;
    const ContactRecord stored = Get(j);
    if (std::memcmp(&stored, &record, sizeof record) == 0) same = j;
  }
  if (same >= 0) {
    used_[static_cast<std::size_t>(same)] = true;
    ++counts.skipped;
    return;
  }
  KnowUids();
  // Our own UID first; then the name, unless converting it changed it, and each stored
  // contact for one card only, so two of one name stay two.
  long match = -1;
  const auto uid = in.uid.empty() ? byUid_.end() : byUid_.find(in.uid);
  if (uid != byUid_.end()) match = static_cast<long>(uid->second);
  for (long j = first; in.nameExact && match < 0 && j >= 0; j = nextSameKey_[static_cast<std::size_t>(j)])
    if (!used_[static_cast<std::size_t>(j)]) match = j;
  if (match < 0) {
    catalogue_.Adopt(record);
    WriteRecord(file_, RecordCount(file_) + 1, &record);
    ++counts.added;
    if (log_) counts.log.push_back(FormattedName(record) + ": added" + (in.notes.empty() ? "" : "; " + in.notes));
    if (first >= 0) counts.duplicates.push_back(FormattedName(record));
    return;
  }
  used_[static_cast<std::size_t>(match)] = true;
  ContactRecord current = Get(match);
  const std::string placeBefore = InsertKey(current);
  if (uid != byUid_.end()) {
    if (!IsNewer(record, current)) {
      ++counts.skipped;
      return;
    }
    current = record;
    ++counts.replaced;
    if (log_) counts.log.push_back(FormattedName(record) + ": replaced" + (in.notes.empty() ? "" : "; " + in.notes));
  } else if (FillContact(current, record, in.saysClass).any()) {
    ++counts.filled;
    if (log_) counts.log.push_back(FormattedName(current) + ": filled" + (in.notes.empty() ? "" : "; " + in.notes));
  } else {
    ++counts.skipped;
    return;
  }
  WriteRecord(file_, match + 1, &current);
  catalogue_.Adopt(current);
  if (InsertKey(current) != placeBefore) moved_[static_cast<std::size_t>(match)] = true;
}

bool ImportMerge::Finish() {
  counts.newKeywords = catalogue_.Finish();
  // A replacement under another name leaves its place for the one its name gives; it is
  // put in its place again first, then the added ones.
  const long total = RecordCount(file_);
  std::vector<long> kept, placing;
  kept.reserve(static_cast<std::size_t>(stored_));
  for (long i = 0; i < stored_; ++i) (moved_[static_cast<std::size_t>(i)] ? placing : kept).push_back(i);
  for (long i = stored_; i < total; ++i) placing.push_back(i);
  if (!placing.empty()) {
    std::vector<std::string> keys;
    keys.reserve(placing.size());
    for (const long i : placing) keys.push_back(InsertKey(Get(i)));
    std::vector<long> order =
        InsertionOrder(kept.size(), [&](std::size_t i) { return InsertKey(Get(kept[i])); }, std::move(keys));
    for (long& entry : order) {
      const auto e = static_cast<std::size_t>(entry);
      entry = e < kept.size() ? kept[e] : placing[e - kept.size()];
    }
    ReorderRecords(file_, order);
  }
  return counts.added || counts.replaced || counts.filled;
}
