#include "exchange/vdir_sync.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "exchange/card_patch.h"
#include "exchange/contact_store.h"
#include "exchange/exchange_error.h"
#include "exchange/field_merge.h"
#include "platform/files.h"
#include "records/contact_match.h"

namespace {

// The card files of a vdir, by name, each with its stamp. Hidden files are no cards,
// nor is a name the program's paths cannot carry as it stands (a backslash would name a
// directory).
std::vector<std::pair<std::string, CardStamp>> CardFiles(const std::string& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
  if (!entries) ThrowErrno(errno, dir, true);
  std::vector<std::pair<std::string, CardStamp>> names;
  while (const dirent* e = readdir(entries.get())) {
    const std::string_view name = e->d_name;
    struct stat st;
    if (HasVcfExtension(name) && name[0] != '.' && name.find('\\') == std::string::npos &&
        fstatat(dirfd(entries.get()), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
      names.emplace_back(name, StampOf(st));
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return names;
}

bool SameBytes(const ContactRecord& a, const ContactRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same contact, keywords spelled in any letter case.
bool SameContact(const ContactRecord& a, const ContactRecord& b) {
  ContactRecord x = a, y = b;
  for (ContactRecord* r : {&x, &y})
    for (Field<14>* k : {&r->keyword1, &r->keyword2, &r->keyword3}) k->Set(UpperCase(k->Text()));
  return SameBytes(x, y);
}

std::string Name(const ContactRecord& r) { return FormattedName(r); }

std::string FieldList(FieldSet fields) {
  std::string out;
  for (std::size_t f = 0; f + 1 < kContactFields.size(); ++f)
    if (fields[f]) out += (out.empty() ? "" : ", ") + FieldWord(f);
  return out;
}

// Which state entry is which contact and which card.
struct Binding {
  std::vector<long> recordOf, cardOf;            // by entry, -1 for none
  std::vector<long> entryOfRecord, entryOfCard;  // the other way round
  // By entry: the contact's bytes are the ones the entry held, or its base, so that they
  // are known without reading the contact; kFound for one found otherwise.
  enum Bytes : char { kFound, kHeld, kBase };
  std::vector<Bytes> bytes;
};

void Pair(std::vector<long>& of, std::vector<long>& back, std::size_t e, std::size_t i) {
  of[e] = static_cast<long>(i);
  back[i] = static_cast<long>(e);
}

// How alike two versions of a contact are: the fields both have with the same text,
// not blank (the category and stamp apart), or 0 when none of them is one that tells
// people apart (a phone, fax, e-mail, URL, street or note).
int Likeness(const ContactRecord& a, const ContactRecord& b) {
  static constexpr std::size_t kTelling[] = {4, 6, 7, 8, 9, 18};
  int same = 0;
  bool telling = false;
  for (std::size_t f = 1; f + 1 < kContactFields.size(); ++f) {
    const char* x = reinterpret_cast<const char*>(&a) + kContactFields[f].offset;
    const char* y = reinterpret_cast<const char*>(&b) + kContactFields[f].offset;
    const std::size_t w = kContactFields[f].width;
    if (std::memcmp(x, y, w) != 0) continue;
    bool blank = true;
    for (std::size_t i = 0; i < w && blank; ++i) blank = x[i] == ' ';
    if (blank) continue;
    ++same;
    telling = telling || std::find(std::begin(kTelling), std::end(kTelling), f) != std::end(kTelling);
  }
  return telling ? same : 0;
}

// The contacts are gone through in file order, so that those read from the file are
// read from the top down, each once.
Binding Bind(const Vdir& vdir, const ContactSource& records) {
  const std::vector<VdirEntry>& entries = vdir.state.entries;
  const std::size_t count = records.Count();
  Binding b;
  b.recordOf.assign(entries.size(), -1);
  b.cardOf.assign(entries.size(), -1);
  b.entryOfRecord.assign(count, -1);
  b.entryOfCard.assign(vdir.cards.size(), -1);
  b.bytes.assign(entries.size(), Binding::kFound);
  // A card is its entry's by file name (the cards are in the order of their names); one
  // moved to another name, by its UID.
  {
    for (std::size_t e = 0; e < entries.size(); ++e) {
      const auto it = std::lower_bound(vdir.cards.begin(), vdir.cards.end(), entries[e].file,
                                       [](const VdirCard& card, const std::string& file) { return card.file < file; });
      if (it == vdir.cards.end() || it->file != entries[e].file) continue;
      const auto c = static_cast<std::size_t>(it - vdir.cards.begin());
      if (b.entryOfCard[c] < 0) Pair(b.cardOf, b.entryOfCard, e, c);
    }
    std::unordered_multimap<std::string_view, std::size_t> byUid;
    for (std::size_t c = 0; c < vdir.cards.size(); ++c)
      if (b.entryOfCard[c] < 0 && !vdir.cards[c].facts.uid.empty()) byUid.emplace(vdir.cards[c].facts.uid, c);
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (b.cardOf[e] >= 0 || entries[e].uid.empty()) continue;
      auto [first, last] = byUid.equal_range(entries[e].uid);
      for (auto it = first; it != last; ++it)
        if (b.entryOfCard[it->second] < 0) {
          Pair(b.cardOf, b.entryOfCard, e, it->second);
          break;
        }
    }
  }
  // A contact is its entry's when its bytes are the ones the last sync left it holding
  // (or, failing that, the card's); among entries and contacts of the same bytes, the
  // first of one with the first of the other.
  for (const bool held : {true, false}) {
    std::vector<std::pair<std::uint64_t, std::size_t>> byBytes;  // (hash, entry), in order
    for (std::size_t e = 0; e < entries.size(); ++e)
      if (b.recordOf[e] < 0 && (held || !entries[e].HeldIsBase()))
        byBytes.emplace_back(held ? entries[e].HeldHash() : entries[e].BaseHash(), e);
    if (byBytes.empty()) continue;
    std::sort(byBytes.begin(), byBytes.end());
    for (std::size_t i = 0; i < count; ++i) {
      if (b.entryOfRecord[i] >= 0) continue;
      const std::uint64_t hash = records.Hash(i);
      auto it = std::lower_bound(byBytes.begin(), byBytes.end(), std::make_pair(hash, std::size_t{0}));
      if (it == byBytes.end() || it->first != hash) continue;
      // The first entry of these bytes not yet taken (those of one hash are in entry order).
      const ContactRecord here = records.At(i);
      std::size_t best = entries.size();
      for (; it != byBytes.end() && it->first == hash && best == entries.size(); ++it)
        if (b.recordOf[it->second] < 0 && SameBytes(here, held ? entries[it->second].Held() : entries[it->second].Base()))
          best = it->second;
      if (best == entries.size()) continue;
      Pair(b.recordOf, b.entryOfRecord, best, i);
      b.bytes[best] = held && !entries[best].HeldIsBase() ? Binding::kHeld : Binding::kBase;
    }
  }
  // Then, for one changed here since, by its name; then by the fields it kept.
  std::vector<std::size_t> open;
  for (std::size_t e = 0; e < entries.size(); ++e)
    if (b.recordOf[e] < 0) open.push_back(e);
  if (open.empty()) return b;
  std::unordered_multimap<std::string, std::size_t> byKey;
  std::vector<std::size_t> loose;
  for (std::size_t i = 0; i < count; ++i)
    if (b.entryOfRecord[i] < 0) {
      byKey.emplace(DuplicateKey(records.At(i)), i);
      loose.push_back(i);
    }
  if (loose.empty()) return b;
  std::erase_if(open, [&](std::size_t e) {
    for (const ContactRecord& then : {entries[e].Held(), entries[e].Base()}) {
      auto [first, last] = byKey.equal_range(DuplicateKey(then));
      std::size_t best = count;
      for (auto it = first; it != last; ++it)
        if (b.entryOfRecord[it->second] < 0 && (best == count || it->second < best)) best = it->second;
      if (best < count) {
        Pair(b.recordOf, b.entryOfRecord, e, best);
        return true;
      }
    }
    return false;
  });
  byKey = {};
  // Renamed here: the most fields in common, at least two, one of them telling.
  std::erase_if(loose, [&](std::size_t i) { return b.entryOfRecord[i] >= 0; });
  if (open.empty() || loose.empty() || open.size() * loose.size() > 250000) return b;
  struct Candidate {
    int likeness;
    std::size_t entry, record;
  };
  std::vector<Candidate> candidates;
  constexpr int least = 2;
  for (std::size_t i : loose) {
    const ContactRecord here = records.At(i);
    for (std::size_t e : open)
      if (const int l = Likeness(entries[e].Held(), here); l >= least) candidates.push_back({l, e, i});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (x.likeness != y.likeness) return x.likeness > y.likeness;
    return x.entry != y.entry ? x.entry < y.entry : x.record < y.record;
  });
  for (const Candidate& c : candidates)
    if (b.recordOf[c.entry] < 0 && b.entryOfRecord[c.record] < 0) Pair(b.recordOf, b.entryOfRecord, c.entry, c.record);
  return b;
}

// A line about a card's contact, with what it lost on the way in.
std::string Noted(std::string line, const VdirCard& card) {
  if (!card.body->notes.empty()) line += "; " + card.body->notes;
  return line;
}

std::string CardPath(const Vdir& vdir, const std::string& file) { return vdir.dir + "/" + file; }

// The contact a card written here reads as: the state's record of the card, which is
// `written` itself but for what a card cannot carry (an extension without a number), so
// that an import taking the card's changes keeps that part from here.
ContactRecord RecordOfCard(const std::string& text, const ContactRecord& written) {
  try {
    const std::vector<VCard> cards = ReadVCards(text);
    ContactRecord record;
    ImportTally tally;
    if (cards.size() == 1 && ContactOfVCard(cards[0], record, tally)) return record;
  } catch (const ExchangeError&) {
  }
  return written;
}

std::string CardOf(const ContactRecord& record, const std::string& uid, VCardVersion version) {
  std::string text;
  AppendVCard(text, record, uid, version);
  return text;
}

}  // namespace

CardFacts FactsOfCard(const VCard& card) {
  CardFacts facts;
  VCard name;
  name.version = card.version;
  for (const VCardProperty& p : card.properties) {
    if (p.name == "UID" && facts.uid.empty()) facts.uid = UnescapeText(p.value);
    if (p.name == "CLASS") facts.saysClass = true;
    if (p.name == "N" || p.name == "FN" || p.name == "ORG" || p.name == "KIND" || p.name == "X-ABSHOWAS")
      name.properties.push_back(p);
  }
  ContactRecord record;
  ImportTally tally;
  ContactOfVCard(name, record, tally);
  facts.nameExact = tally.unmappable == 0 && tally.transliterated == 0 && tally.cut == 0;
  return facts;
}

namespace {

// The card's bytes read and made out: its hash, UID, contact or group, or its fault.
void LoadCard(const Vdir& vdir, VdirCard& card) {
  card.loaded = true;
  card.body = std::make_unique<CardBody>();
  card.body->text = ReadHostFile(CardPath(vdir, card.file));
  card.hash = BytesHash(card.body->text);
  try {
    std::vector<VCard> cards = ReadVCards(card.body->text);
    if (cards.size() != 1) throw ExchangeError(1, cards.empty() ? "no card in the file" : "more than one card in the file");
    card.facts = FactsOfCard(cards[0]);
    if (ContactGroup group; GroupOfVCard(cards[0], group)) {
      card.body->group = std::move(group);
      ++card.body->tally.groups;
      card.readable = true;
      return;
    }
    card.body->tally.notes = &card.body->notes;
    card.named = ContactOfVCard(cards[0], card.body->record, card.body->tally);
    card.body->tally.notes = nullptr;
    card.readable = true;
  } catch (const ExchangeError& e) {
    card.body->fault = CardPath(vdir, card.file) + ":" + std::to_string(e.line()) + ": " + e.what();
  }
}

}  // namespace

Vdir ReadVdir(const std::string& dir, bool byStamp) {
  Vdir vdir;
  vdir.dir = dir;
  vdir.state = ReadVdirState(dir);
  // The state's entries in the order of their file names, to find each card's.
  std::vector<const VdirEntry*> byFile;
  if (byStamp) {
    byFile.reserve(vdir.state.entries.size());
    for (const VdirEntry& e : vdir.state.entries) byFile.push_back(&e);
    std::stable_sort(byFile.begin(), byFile.end(), [](const VdirEntry* a, const VdirEntry* b) { return a->file < b->file; });
  }
  std::vector<std::pair<std::string, CardStamp>> files = CardFiles(dir);
  vdir.cards.reserve(files.size());
  for (auto& [file, stamp] : files) {
    VdirCard& card = vdir.cards.emplace_back();
    card.file = std::move(file);
    card.stamp = stamp;
    // Its bytes are the ones the entry hashed: they named its contact, under its UID.
    const auto it = std::lower_bound(byFile.begin(), byFile.end(), card.file,
                                     [](const VdirEntry* e, const std::string& file) { return e->file < file; });
    if (it != byFile.end() && (*it)->file == card.file && CardUnchanged(**it, stamp, vdir.state)) {
      card.loaded = false;
      card.hash = (*it)->cardHash;  // and its UID is the entry's, which binds it by its name
      card.readable = card.named = true;
      continue;
    }
    LoadCard(vdir, card);
  }
  // A vdir an earlier version exported to has only the list of the files it wrote: each
  // of those cards is taken as synced with the contact it now reads as, so that one of a
  // contact deleted here since is removed, not brought back.
  const std::string legacy = dir + "/" + kLegacyExportList;
  struct stat st;
  if (!vdir.state.found && lstat(legacy.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::unordered_set<std::string> listed;
    const std::string list = ReadHostFile(legacy);
    for (std::size_t start = 0; start < list.size();) {
      std::size_t end = list.find('\n', start);
      if (end == std::string::npos) end = list.size();
      listed.insert(list.substr(start, end - start));
      start = end + 1;
    }
    for (const VdirCard& card : vdir.cards) {
      if (!listed.count(card.file) || !card.named) continue;
      VdirEntry& entry = vdir.state.entries.emplace_back();
      entry.file = card.file;
      entry.uid = card.facts.uid;
      entry.cardHash = card.hash;
      entry.Set(card.body->record, card.body->record);
    }
  }
  return vdir;
}

SyncCounts ImportVdir(Vdir& vdir, ContactList& contacts, std::vector<KeywordRecord>& keywords) {
  vdir.removedCards.clear();
  KeywordCatalogue catalogue(keywords);
  for (VdirCard& card : vdir.cards)
    if (card.named) catalogue.Spell(card.body->record);
  const Binding b = Bind(vdir, ContactsInMemory(contacts.data(), contacts.size()));
  SyncCounts counts;
  // A line for each contact only where they are shown: a large export would hold one a card.
  const auto note = [&](std::string line) {
    if (vdir.noting) counts.log.push_back(std::move(line));
  };
  std::vector<bool> removed(contacts.size(), false), moved(contacts.size(), false), taken(contacts.size(), false);
  std::deque<ContactRecord> added;
  std::vector<VdirEntry>& next = vdir.next.entries;
  next.clear();
  std::unordered_set<std::string> uidsSeen;
  for (const VdirEntry& e : vdir.state.entries) uidsSeen.insert(e.uid);
  auto bindCard = [&](VdirEntry entry, const VdirCard& card, const ContactRecord& held) {
    entry.file = card.file;
    entry.uid = card.facts.uid;
    entry.cardHash = card.hash;
    entry.stamp = card.stamp;
    entry.Set(card.body->record, held);
    next.push_back(std::move(entry));
  };
  auto replace = [&](std::size_t r, const ContactRecord& now) {
    if (InsertKey(now) != InsertKey(contacts[r])) moved[r] = true;
    contacts[r] = now;
    catalogue.Adopt(now);
  };
  for (std::size_t e = 0; e < vdir.state.entries.size(); ++e) {
    const VdirEntry& entry = vdir.state.entries[e];
    const long r = b.recordOf[e], c = b.cardOf[e];
    if (r < 0 && c < 0) continue;  // gone on both sides
    const VdirCard* card = c >= 0 ? &vdir.cards[static_cast<std::size_t>(c)] : nullptr;
    const bool changedThere = card && card->hash != entry.cardHash;
    if (card && !card->named) {
      next.push_back(entry);  // a card that names nobody is left to whoever wrote it
      ++counts.kept;
      continue;
    }
    if (r < 0) {
      // Deleted here: the export removes the card, unless it changed there meanwhile.
      if (!changedThere) {
        next.push_back(entry);
        continue;
      }
      added.push_back(card->body->record);
      catalogue.Adopt(card->body->record);
      bindCard(entry, *card, card->body->record);
      ++counts.added;
      note(Noted(Name(card->body->record) + ": added again (changed elsewhere after it was deleted here)", *card));
      continue;
    }
    const auto ri = static_cast<std::size_t>(r);
    taken[ri] = true;
    const ContactRecord here = contacts[ri];
    const bool changedHere = !SameBytes(here, entry.Base());
    if (!card) {
      if (changedHere) {
        next.push_back(entry);  // the export writes it back
        ++counts.kept;
        note(Name(here) + ": kept (changed here, deleted elsewhere)");
        continue;
      }
      removed[ri] = true;
      vdir.removedCards += CardOf(here, entry.uid, vdir.version);
      ++counts.removed;
      note(Name(here) + ": removed (deleted elsewhere)");
      continue;
    }
    if (!changedThere) {
      VdirEntry same = entry;
      same.SetHeld(here);
      same.file = card->file;
      same.stamp = card->stamp;
      next.push_back(std::move(same));
      ++counts.unchanged;
      continue;
    }
    if (!changedHere) {
      const FieldSet fields = ChangedFields(here, card->body->record);
      if (fields.none()) ++counts.unchanged;
      else ++counts.replaced;
      if (fields.any()) note(Noted(Name(card->body->record) + ": replaced (" + FieldList(fields) + ")", *card));
      replace(ri, card->body->record);
      bindCard(entry, *card, card->body->record);
      continue;
    }
    std::vector<FieldConflict> conflicts;
    const ContactRecord merged = MergeThreeWay(entry.Base(), here, card->body->record, conflicts);
    const FieldSet fields = ChangedFields(here, merged);
    if (fields.any()) {
      ++counts.replaced;
      note(Noted(Name(merged) + ": merged (" + FieldList(fields) + " from the server)", *card));
    } else {
      ++counts.unchanged;
    }
    if (!conflicts.empty()) {
      ++counts.conflicts;
      std::string line = "conflict: " + Name(merged) + ": ";
      for (std::size_t i = 0; i < conflicts.size(); ++i)
        line += (i ? ", " : "") + FieldWord(conflicts[i].field) +
                (conflicts[i].fromThere ? " taken from the server" : " kept from here");
      counts.conflictLines.push_back(line);
    }
    replace(ri, merged);
    bindCard(entry, *card, merged);
  }
  // Cards no sync has seen: the same contact as one here, one of its name to fill, or a
  // new contact.
  std::unordered_multimap<std::string, std::size_t> looseByKey;
  std::unordered_set<std::string> keys;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    std::string key = DuplicateKey(contacts[i]);
    if (b.entryOfRecord[i] < 0) looseByKey.emplace(key, i);
    keys.insert(std::move(key));
  }
  for (std::size_t c = 0; c < vdir.cards.size(); ++c) {
    const VdirCard& card = vdir.cards[c];
    if (b.entryOfCard[c] >= 0 || !card.named) continue;
    const std::string key = DuplicateKey(card.body->record);
    auto [first, last] = looseByKey.equal_range(key);
    long match = -1;
    for (auto it = first; it != last && match < 0; ++it)
      if (!taken[it->second] && SameContact(contacts[it->second], card.body->record)) match = static_cast<long>(it->second);
    const bool byName = match < 0 && card.facts.nameExact && (card.facts.uid.empty() || !uidsSeen.count(card.facts.uid));
    for (auto it = first; byName && it != last && match < 0; ++it)
      if (!taken[it->second]) match = static_cast<long>(it->second);
    if (match >= 0) {
      const auto ri = static_cast<std::size_t>(match);
      taken[ri] = true;
      ContactRecord filled = contacts[ri];
      const FieldSet fields = FillContact(filled, card.body->record, card.facts.saysClass);
      if (fields.any()) {
        ++counts.filled;
        note(Noted(Name(filled) + ": filled (" + FieldList(fields) + ")", card));
        replace(ri, filled);
      } else {
        ++counts.unchanged;
      }
      bindCard({}, card, filled);
      continue;
    }
    added.push_back(card.body->record);
    catalogue.Adopt(card.body->record);
    bindCard({}, card, card.body->record);
    ++counts.added;
    note(Noted(Name(card.body->record) + ": added", card));
    if (keys.count(key)) counts.duplicates.push_back(Name(card.body->record));
    keys.insert(key);
  }
  std::vector<const ContactRecord*> placing;
  for (const ContactRecord& r : added) placing.push_back(&r);
  PutInOrder(contacts, moved, std::move(placing), &removed);
  counts.newKeywords = catalogue.Finish();
  vdir.nextSame = vdir.state.current && next == vdir.state.entries;
  return counts;
}

void KeepRemovedContacts(const Vdir& vdir) {
  if (vdir.removedCards.empty()) return;
  const std::string path = vdir.dir + "/" + kVdirRemovedFile;
  struct stat st;
  std::string text = lstat(path.c_str(), &st) == 0 ? ReadHostFile(path) : std::string();
  WriteHostFile(path, text + vdir.removedCards);
}

void WriteNextState(const Vdir& vdir) {
  if (!vdir.state.found || !vdir.nextSame) WriteVdirState(vdir.dir, vdir.next);
  const std::string legacy = vdir.dir + "/" + kLegacyExportList;
  struct stat st;
  if (lstat(legacy.c_str(), &st) == 0) DeleteFile(DosPathOf(legacy));
}

SyncCounts ExportVdir(Vdir& vdir, const ContactSource& records) {
  const Binding b = Bind(vdir, records);
  SyncCounts counts;
  // A line for each contact only where they are shown: a large export would hold one a card.
  const auto note = [&](std::string line) {
    if (vdir.noting) counts.log.push_back(std::move(line));
  };
  // The next state is made in the place of the last one: the entries kept move to the
  // front (entries[0, kept)), those of new cards follow, so that the state is held once.
  std::vector<VdirEntry>& entries = vdir.state.entries;
  const std::size_t lastCount = entries.size();
  std::size_t kept = 0;
  std::vector<VdirEntry> fresh;
  vdir.nextSame = vdir.state.current;
  // Names in use and UIDs seen, needed only for contacts no sync has seen.
  // UIDs and file stems in use, by their hash (two names of one hash only cost a new
  // name a number); the UIDs of the state.
  std::unordered_set<std::uint64_t> names;
  const auto nameHash = [](std::string_view name) { return std::hash<std::string_view>()(name); };
  std::unordered_set<std::string> uidsSeen;
  if (const auto unseen = std::count(b.entryOfRecord.begin(), b.entryOfRecord.end(), -1); unseen > 0) {
    fresh.reserve(static_cast<std::size_t>(unseen));
    names.reserve(static_cast<std::size_t>(unseen) + 2 * (entries.size() + vdir.cards.size()));
    for (const VdirEntry& e : entries) {
      names.insert(nameHash(e.uid));
      names.insert(nameHash(std::string_view(e.file).substr(0, e.file.size() - 4)));
      uidsSeen.insert(e.uid);
    }
    for (const VdirCard& card : vdir.cards) {
      names.insert(nameHash(card.facts.uid));
      names.insert(nameHash(std::string_view(card.file).substr(0, card.file.size() - 4)));
    }
  }
  std::size_t e = lastCount;  // the entry the one pushed comes from; lastCount for a new one
  auto push = [&](VdirEntry&& entry) {
    if (e == lastCount) {
      vdir.nextSame = false;
      fresh.push_back(std::move(entry));
      return;
    }
    if (kept != e || !(entry == entries[e])) vdir.nextSame = false;
    entries[kept++] = std::move(entry);
  };
  auto write = [&](VdirEntry entry, const std::string& text, const ContactRecord& record) {
    struct stat placed;
    PutFileInPlace(CardPath(vdir, entry.file), text, false, &placed);
    entry.cardHash = BytesHash(text);
    entry.stamp = StampOf(placed);
    entry.Set(RecordOfCard(text, record), record);
    push(std::move(entry));
    ++counts.written;
  };
  for (e = 0; e < lastCount; ++e) {
    VdirEntry entry = entries[e];
    const long r = b.recordOf[e], c = b.cardOf[e];
    if (r < 0 && c < 0) continue;
    VdirCard* card = c >= 0 ? &vdir.cards[static_cast<std::size_t>(c)] : nullptr;
    const ContactRecord base = entry.Base();
    // The contact as CONTACT.DAT holds it: as the entry knows it, when it was found by
    // its bytes; read from the file only when it was found otherwise.
    ContactRecord here;
    if (r >= 0)
      here = b.bytes[e] == Binding::kBase ? base
             : b.bytes[e] == Binding::kHeld ? entry.Held()
                                            : records.At(static_cast<std::size_t>(r));
    const bool changedHere = r >= 0 && !SameBytes(here, base);
    // A card not read (its stamp says it is the one synced) is read before it is
    // patched or removed.
    if (card && !card->loaded && (r < 0 || changedHere)) LoadCard(vdir, *card);
    const bool changedThere = card && card->hash != entry.cardHash;
    if (card) {
      entry.file = card->file;
      if (!changedThere) entry.stamp = card->stamp;
    }
    if (r < 0) {
      if (changedThere) {
        push(std::move(entry));  // the import brings it back
        ++counts.kept;
        continue;
      }
      DeleteFile(DosPathOf(CardPath(vdir, card->file)));
      ++counts.removed;
      note(Name(entry.Held()) + ": card removed (deleted here)");
      continue;
    }
    if (!card) {
      if (!changedHere) {
        push(std::move(entry));  // the import removes it
        ++counts.kept;
        continue;
      }
      note(Name(here) + ": card written again (changed here, deleted elsewhere)");
      write(entry, CardOf(here, entry.uid, vdir.version), here);
      continue;
    }
    if (changedThere || !card->named) {
      entry.SetHeld(here);
      push(std::move(entry));  // the import takes the card's changes
      ++counts.kept;
      continue;
    }
    if (!changedHere) {
      entry.SetHeld(here);
      push(std::move(entry));
      ++counts.unchanged;
      continue;
    }
    const FieldSet fields = ChangedFields(base, here);
    std::string text;
    try {
      text = PatchCard(card->body->text, here, fields);
    } catch (const ExchangeError& e) {
      // A card of a shape this program cannot rewrite in place stays as it is.
      entry.SetHeld(here);
      push(std::move(entry));
      ++counts.kept;
      note(Name(here) + ": card left as it is (" + e.what() + ")");
      continue;
    }
    note(Name(here) + ": card updated (" + FieldList(fields) + ")");
    if (text == card->body->text) {
      entry.Set(card->body->record, here);
      push(std::move(entry));
      ++counts.unchanged;
      continue;
    }
    write(entry, text, here);
  }
  // Contacts no sync has seen: the card of the same contact binds them; one of their
  // name waits for the import, which fills the contact from it; the others get a card.
  std::unordered_multimap<std::string, std::size_t> looseCards;
  for (std::size_t c = 0; c < vdir.cards.size(); ++c) {
    VdirCard& card = vdir.cards[c];
    if (b.entryOfCard[c] < 0 && !card.loaded) LoadCard(vdir, card);  // one its entry did not take
    if (b.entryOfCard[c] < 0 && card.named) looseCards.emplace(DuplicateKey(card.body->record), c);
  }
  std::vector<bool> cardTaken(vdir.cards.size(), false);
  e = lastCount;
  for (std::size_t i = 0; i < records.Count(); ++i) {
    if (b.entryOfRecord[i] >= 0) continue;
    const ContactRecord here = records.At(i);
    auto [first, last] = looseCards.equal_range(DuplicateKey(here));
    long same = -1, named = -1;
    for (auto it = first; it != last; ++it) {
      if (cardTaken[it->second]) continue;
      const VdirCard& card = vdir.cards[it->second];
      if (same < 0 && SameContact(card.body->record, here)) same = static_cast<long>(it->second);
      if (named < 0 && card.facts.nameExact && (card.facts.uid.empty() || !uidsSeen.count(card.facts.uid))) named = static_cast<long>(it->second);
    }
    if (same >= 0) {
      const VdirCard& card = vdir.cards[static_cast<std::size_t>(same)];
      cardTaken[static_cast<std::size_t>(same)] = true;
      VdirEntry entry;
      entry.file = card.file;
      entry.uid = card.facts.uid;
      entry.cardHash = card.hash;
      entry.stamp = card.stamp;
      entry.Set(here, here);
      push(std::move(entry));
      ++counts.unchanged;
      continue;
    }
    if (named >= 0) {
      cardTaken[static_cast<std::size_t>(named)] = true;
      ++counts.kept;
      note(Name(here) + ": waits for --import-vcard (a card of its name came from elsewhere)");
      continue;
    }
    std::string uid = kUidPrefix + HashHex(BytesHash(DuplicateKey(here)));
    for (int n = 2; names.count(nameHash(uid)); ++n)
      uid = kUidPrefix + HashHex(BytesHash(DuplicateKey(here))) + "-" + std::to_string(n);
    names.insert(nameHash(uid));
    VdirEntry entry;
    entry.file = uid + ".vcf";
    entry.uid = uid;
    note(Name(here) + ": card written");
    write(std::move(entry), CardOf(here, uid, vdir.version), here);
  }
  for (std::size_t c = 0; c < vdir.cards.size(); ++c)
    if (b.entryOfCard[c] < 0 && !cardTaken[c]) ++counts.kept;
  entries.resize(kept);
  if (kept != lastCount) vdir.nextSame = false;
  if (kept == 0) {
    entries = std::move(fresh);
  } else {
    entries.reserve(kept + fresh.size());
    std::move(fresh.begin(), fresh.end(), std::back_inserter(entries));
    fresh = {};
  }
  vdir.next.entries = std::move(entries);
  entries.clear();
  // The cards, and their names, are on the disk before the state that counts on them:
  // one sync for all of them.
  if (counts.written || counts.removed) SyncFileSystemOf(CardPath(vdir, kVdirStateFile));
  WriteNextState(vdir);
  return counts;
}
