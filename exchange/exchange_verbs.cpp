#include "exchange/exchange_verbs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "exchange/contact_groups.h"
#include "exchange/contact_mapping.h"
#include "exchange/contact_store.h"
#include "exchange/csv.h"
#include "exchange/exchange_error.h"
#include "exchange/import_merge.h"
#include "exchange/side_by_side.h"
#include "exchange/vcard_reader.h"
#include "exchange/vdir_sync.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_match.h"

namespace {

// --verbose: each contact named with what was done to it.
bool verbose = false;

// A failure already worded for standard error.
struct VerbFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "-" as a file name: standard input for an import, standard output for an export.
constexpr const char* kStandardStream = "-";

struct VerbOptions {
  VCardVersion version = VCardVersion::k40;
};

LargeText ReadStandardInput() {
  LargeText text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stdin)) throw VerbFailure("standard input could not be read");
  return text;
}

// A file written, or standard output for "-" (where the summary then goes to standard error).
void WriteTarget(const std::string& target, const std::string& bytes) {
  if (target != kStandardStream) return WriteHostFile(target, bytes);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
    throw VerbFailure("standard output could not be written");
}

void Summary(const std::string& target, const std::string& line) {
  std::fputs((line + "\n").c_str(), target == kStandardStream ? stderr : stdout);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a piece of a vCard file may end: before a BEGIN:VCARD line that does not go on
// a quoted-printable line (whose "=" at the end joins the next line to it).
std::size_t PieceEnd(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size();) {
    const std::size_t begin = text.find("\nBEGIN:VCARD", at);
    if (begin == std::string_view::npos) break;
    std::size_t last = begin;
    if (last > 0 && text[last - 1] == '\r') --last;
    // Nor an agent's card inside a 2.1 card, on the line after its AGENT.
    std::size_t previous = last == 0 ? 0 : text.rfind('\n', last - 1);
    previous = previous == std::string_view::npos ? 0 : previous + 1;
    const bool agent = last - previous >= 5 && (text.substr(previous, 5) == "AGENT" || text.substr(previous, 5) == "agent");
    if (last == 0 || (text[last - 1] != '=' && !agent)) return begin + 1;
    at = begin + 1;
  }
  return text.size();
}

// What a first reading of a file brought in finds, before any contact is taken: the
// groups, whether a card may carry one of our own UIDs, and (when asked) the UIDs of its
// contacts.
struct FirstReading {
  std::vector<ContactGroup>* groups = nullptr;
  bool ours = false;
  std::unordered_set<std::string>* contactUids = nullptr;
  std::vector<std::string> leftOut;  // what is said of the cards left out, once the file is known to be read
};

// How much of a CSV file brought in is held at once: a sixteenth of it, between 16 KB
// and 1 MB, so that a small file is not held several times over and a large one is read
// in few calls.
std::size_t CsvTextAtOnce(std::size_t fileSize) { return std::clamp<std::size_t>(fileSize / 16, 16 << 10, 1 << 20); }

// The cards of a vCard file, read in pieces (each starting at a card) worked on side by
// side, a few at a time. The first reading (`first` given) reports the cards left out
// and the first fault in the file, as reading it from the top would find it, and finds
// the groups; the second hands each piece's contacts in file order to `batch`.
void ReadContactCards(const std::string& file, HostFileReader& source, FirstReading* first, ImportTally& tally,
                      const std::function<void(ImportedBatch&)>& batch) {
  // Threads: a few processors' worth, more for the first reading, which keeps little of
  // what it reads. The text held at once, in pieces of kPiece or a little more, about two
  // a thread: for the first reading half the file, in pieces of 32 KB or more; for the
  // second, whose contacts wait beside the contact file's records until they are merged,
  // a sixteenth of it, in pieces of 8 KB or more; at least 64 KB, so that a small file
  // is still read side by side, and at most 1 MB.
  const std::size_t threads = std::min<std::size_t>(UsableProcessors(), first ? 8 : 5);
  const std::size_t atOnce = std::clamp<std::size_t>(source.Size() / (first ? 2 : 16), 64 << 10, 1 << 20);
  const std::size_t kPiece = std::max<std::size_t>(atOnce / (2 * threads), first ? 32 << 10 : 8 << 10);
  constexpr std::size_t kAhead = 4 << 10;  // read past a piece's length to find the card after it
  using Text = std::basic_string<char, std::char_traits<char>, PageAllocator<char>>;
  struct Piece {
    Text text;
    long lines = 0;
    ImportedBatch contacts;
    ImportTally tally;
    std::vector<ContactGroup> groups;
    bool ours = false;
    std::vector<std::string> contactUids;
    std::optional<ExchangeError> error;  // its line counted from the piece's first
    std::vector<std::pair<ExchangeError, bool>> bad;  // cards passed over, and text between cards
    // Ready for the next piece of text, its room kept.
    void Clear() {
      text.clear();
      lines = 0;
      contacts.clear();
      tally = {};
      groups.clear();
      ours = false;
      contactUids.clear();
      error.reset();
      bad.clear();
    }
  };
  const bool wantUids = first && first->contactUids;
  source.Rewind();
  Text ahead;  // read, not yet in a piece
  std::size_t searched = 0;  // where a card after the piece is still to be looked for
  bool more = true;
  // A piece ends before the first card that begins kPiece bytes or more into it (a card
  // longer than that makes the piece longer), or with the file.
  auto cut = [&](Piece& piece) {
    for (;;) {
      const std::size_t end = ahead.size() > kPiece ? PieceEnd(ahead, std::max(kPiece, searched)) : ahead.size();
      if (end < ahead.size() || !more) {
        if (ahead.empty()) return false;
        piece.Clear();
        piece.text.assign(ahead, end);
        piece.text.swap(ahead);
        piece.text.resize(end);
        searched = 0;
        return true;
      }
      if (ahead.size() > kPiece) searched = ahead.size() - std::string_view("\nBEGIN:VCARD").size();
      if (ahead.capacity() < kPiece + kAhead) ahead.reserve(kPiece + kAhead);
      more = source.Append(ahead, ahead.size() < kPiece ? kPiece - ahead.size() : std::max(kAhead, ahead.size() - kPiece));
    }
  };
  auto work = [&](Piece& piece) {
    piece.lines = static_cast<long>(std::count(piece.text.begin(), piece.text.end(), '\n'));
    if (!first) {
      // Room for every card the piece seems to hold, so that none is moved twice.
      std::size_t begins = 0;
      for (std::size_t at = piece.text.find("BEGIN:VCARD"); at != std::string::npos;
           at = piece.text.find("BEGIN:VCARD", at + 11))
        ++begins;
      piece.contacts.reserve(begins);
    }
    try {
      ReadVCards(
          piece.text,
          [&](const VCard& card) {
            ContactGroup group;
            if (GroupOfVCard(card, group)) {
              if (!first) return;
              piece.groups.push_back(std::move(group));
              ++piece.tally.groups;
              return;
            }
            if (first) {
              CardFacts facts = FactsOfCard(card);
              piece.ours = piece.ours || facts.uid.starts_with(kUidPrefix);
              ContactRecord record;
              ImportTally unused;
              if (wantUids && !facts.uid.empty() && ContactOfVCard(card, record, unused))
                piece.contactUids.push_back(GroupMemberUid(facts.uid));
              return;
            }
            ImportedContact& in = piece.contacts.emplace_back();
            piece.tally.notes = verbose ? &in.notes : nullptr;
            if (!ContactOfVCard(card, in.record, piece.tally)) {
              piece.contacts.pop_back();
              return;
            }
            CardFacts facts = FactsOfCard(card);
            in.uid = std::move(facts.uid);
            in.saysClass = facts.saysClass;
            in.nameExact = facts.nameExact;
          },
          [&piece](const ExchangeError& fault, bool card) { piece.bad.emplace_back(fault, card); });
    } catch (const ExchangeError& e) {
      piece.error.emplace(e);
    }
  };
  long firstLine = 1;
  auto handOn = [&](Piece& piece) {
    if (piece.error)  // no vCard at all
      throw VerbFailure(file + ":" + std::to_string(firstLine + piece.error->line() - 1) + ": " + piece.error->what());
    if (first) {
      for (const auto& [fault, card] : piece.bad) {
        first->leftOut.push_back("rolvane: " + file + ":" + std::to_string(firstLine + fault.line() - 1) + ": " +
                                 fault.what() + (card ? " (card left out)" : " (passed over)"));
        tally.refused += card;
      }
      for (ContactGroup& g : piece.groups) first->groups->push_back(std::move(g));
      first->ours = first->ours || piece.ours;
      if (wantUids)
        for (std::string& uid : piece.contactUids) first->contactUids->insert(std::move(uid));
    } else {
      batch(piece.contacts);
    }
    tally += piece.tally;
    firstLine += piece.lines;
  };
  std::vector<Piece> pieces(std::max<std::size_t>(atOnce / kPiece, 1));
  for (Piece& piece : pieces) piece.text.reserve(kPiece + kAhead);
  SideBySide(threads, pieces, cut, work, handOn);
}

// The text of a CSV file a window at a time, each ending at a line end (or the file's),
// its UTF-8 mark left out; in Windows code page 1252 when `windows`.
void ForEachCsvWindow(HostFileReader& source, bool windows, const std::function<void(std::string_view)>& each) {
  const std::size_t kWindow = CsvTextAtOnce(source.Size());
  source.Rewind();
  std::string text;
  bool more = true, top = true;
  while (more || !text.empty()) {
    if (more) more = source.Append(text, kWindow);
    std::size_t end = text.size();
    if (more) {
      const std::size_t newline = text.rfind('\n');
      if (newline == std::string::npos) continue;
      end = newline + 1;
    }
    std::string_view window = std::string_view(text).substr(0, end);
    if (top && window.starts_with("\xEF\xBB\xBF")) window.remove_prefix(3);  // spreadsheets mark UTF-8 so
    top = false;
    if (windows) each(Windows1252ToUtf8(window));
    else each(window);
    text.erase(0, end);
  }
}

// Contacts are read out only where there is a contact file: one started elsewhere (a
// mail client's query, a script) says so, makes no file there, and leaves a vdir full.
void RequireContactFile() {
  SetExchangeDataPath();
  if (!FileExists(ExchangeContactFile()))
    throw VerbFailure(HostPath(ExchangeContactFile()) + ": no contact file (run rolvane where PERSONAL.DAT is)");
}

std::vector<ContactRecord> Contacts() {
  RequireContactFile();
  std::vector<ContactRecord> records;
  WhileShared([&] { records = ReadContacts(ExchangeContactFile()); });
  // A record of no category is no contact to the program either: the list leaves it out.
  std::erase_if(records, [](const ContactRecord& r) { return !IsValidCategory(r.category[0]); });
  return records;
}

// --- export ---

void PrintLog(const std::vector<std::string>& log) {
  if (!verbose) return;
  for (const std::string& line : log) std::printf("rolvane: %s\n", line.c_str());  // names as UTF-8 already
}

Vdir ReadVdirOrFail(const std::string& dir, bool byStamp = false) {
  try {
    return ReadVdir(dir, byStamp);
  } catch (const ExchangeError& e) {
    throw VerbFailure(dir + "/" + kVdirStateFile + ":" + std::to_string(e.line()) + ": " + e.what() +
                      " (move it away to sync as the first time)");
  }
}

int ExportVdir(const std::string& dir, const ContactSource& records, VCardVersion version) {
  if (!IsDirectory(dir) && mkdir(dir.c_str(), 0777) != 0) ThrowErrno(errno, dir, true);
  Vdir vdir = ReadVdirOrFail(dir, true);
  vdir.version = version;
  vdir.noting = verbose;
  const SyncCounts counts = ExportVdir(vdir, records);
  PrintLog(counts.log);
  std::string summary = "rolvane: " + dir + ": " + std::to_string(counts.written) + " written, " +
                        std::to_string(counts.unchanged) + " unchanged, " + std::to_string(counts.removed) + " removed";
  if (counts.kept)
    summary += "; " + Plural(counts.kept, "card", "cards") + " left for --import-vcard (changed elsewhere or not brought in yet)";
  std::puts(summary.c_str());
  return 0;
}

int ExportVCard(const std::string& target, VCardVersion version) {
  // A directory, or a new name that is no .vcf file, is a vdir.
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  RequireContactFile();
  if (target != kStandardStream &&
      ((exists && S_ISDIR(st.st_mode)) || target.ends_with('/') || (!exists && !HasVcfExtension(target))))
    return ExportVdir(target, ContactSnapshot(ExchangeContactFile()), version);
  std::string text;
  long written = 0;
  WhileShared([&] {
    text.clear();
    text.reserve(static_cast<std::size_t>(FileLength(ExchangeContactFile()) / kContactLength) * 360);
    written = 0;
    UidMaker uids(1024);
    ForEachContact(ExchangeContactFile(), [&](const ContactRecord& r) {
      if (!IsValidCategory(r.category[0])) return;
      AppendVCard(text, r, uids.Next(r), version);
      ++written;
    });
  });
  WriteTarget(target, text);
  Summary(target, "rolvane: " + Plural(written, "contact", "contacts") + " written to " +
                      (target == kStandardStream ? "standard output" : target));
  return 0;
}

int ExportCsv(const std::string& target) {
  const std::vector<ContactRecord> records = Contacts();
  WriteTarget(target, CsvOfContacts(records));
  Summary(target, "rolvane: " + Plural(static_cast<long>(records.size()), "contact", "contacts") + " written to " +
                      (target == kStandardStream ? "standard output" : target));
  return 0;
}

// --- import ---

// A CSV file read once before anything is taken from it: binary data anywhere, a field
// or quote that cannot be read, a header that names no field; and whether it is UTF-8
// throughout (a spreadsheet on Windows saves CSV in its code page unless told otherwise).
// Returns whether it is to be read in code page 1252.
bool CheckCsv(HostFileReader& source) {
  long nul = 0, lines = 0;
  bool utf8 = true;
  ForEachCsvWindow(source, false, [&](std::string_view window) {
    if (nul) return;
    if (const long line = NulLine(window)) nul = lines + line;
    lines += static_cast<long>(std::count(window.begin(), window.end(), '\n'));
    utf8 = utf8 && ValidUtf8(window);
  });
  if (nul) throw ExchangeError(nul, "binary data, not a CSV file");
  std::vector<std::string> header;
  bool first = true;
  CsvRowReader rows([&](std::vector<std::string>& row) {
    if (first) header = row;
    first = false;
  });
  ForEachCsvWindow(source, !utf8, [&](std::string_view window) { rows.Feed(window); });
  rows.Finish();
  if (!first) {
    ImportTally unused;
    ContactRecord record;
    CsvContactReader(unused).Row(header, record, nullptr);
  }
  return !utf8;
}

int Import(const std::vector<std::string>& paths, bool csv) {
  // Each file is read once to know it (its faults, its groups) before the data files are
  // touched, and again a window at a time as its contacts are merged in.
  struct Source {
    std::string path;
    std::unique_ptr<HostFileReader> reader;
    bool windows = false;  // a CSV file in code page 1252
  };
  std::vector<Source> sources;
  std::vector<ContactGroup> groups;
  ImportTally tally;
  std::vector<Vdir> vdirs;
  bool ours = false;
  const bool anyVdir = !csv && std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
    return path != kStandardStream && IsDirectory(path);
  });
  // The UIDs of the files' contacts, which a group names before a vdir's card of the same UID.
  std::unordered_set<std::string> fileUids;
  for (const std::string& path : paths) {
    if (!csv && path != kStandardStream && IsDirectory(path)) {
      Vdir& vdir = vdirs.emplace_back(ReadVdirOrFail(path));
      vdir.noting = verbose;
      for (const VdirCard& card : vdir.cards) {
        // A card that cannot be read is left to whoever wrote it, as one that names nobody.
        if (!card.readable) {
          std::fprintf(stderr, "rolvane: %s (card left out)\n", card.body->fault.c_str());
          ++tally.refused;
        }
        if (card.body->group) groups.push_back(*card.body->group);
        tally += card.body->tally;
      }
      continue;
    }
    Source& source = sources.emplace_back();
    source.path = path;
    source.reader = path == kStandardStream ? std::make_unique<HostFileReader>(ReadStandardInput())
                                            : std::make_unique<HostFileReader>(path);
    if (csv) {
      try {
        source.windows = CheckCsv(*source.reader);
      } catch (const ExchangeError& e) {
        throw VerbFailure(path + ":" + std::to_string(e.line()) + ": " + e.what());
      }
      continue;
    }
    FirstReading first;
    first.groups = &groups;
    if (anyVdir) first.contactUids = &fileUids;
    ReadContactCards(path, *source.reader, &first, tally, nullptr);
    for (const std::string& line : first.leftOut) std::fprintf(stderr, "%s\n", line.c_str());
    ours = ours || first.ours;
  }
  // A group's name goes to its members among all the cards brought in: the files' first.
  GroupKeywords groupKeywords(groups);
  for (Vdir& vdir : vdirs)
    for (VdirCard& card : vdir.cards)
      if (card.named && !card.facts.uid.empty() && !fileUids.count(GroupMemberUid(card.facts.uid)))
        groupKeywords.Give(card.facts.uid, card.body->record, verbose ? &card.body->notes : nullptr, tally);
  SetExchangeDataPath();
  MergeCounts counts;
  SyncCounts synced;
  const ImportTally read = tally;
  WhileShared([&] {
    tally = read;
    GroupKeywords fileGroups = groupKeywords;
    try {
      const FileNumber contactFile = OpenRandom(ExchangeContactFile(), kContactLength);
      const FileNumber keywordFile = OpenRandom(ExchangeKeywordFile(), kKeywordLength);
      std::vector<KeywordRecord> keywords(static_cast<std::size_t>(RecordCount(keywordFile)));
      if (!keywords.empty()) ReadRecords(keywordFile, 1, static_cast<long>(keywords.size()), keywords.data());
      synced = {};
      if (!vdirs.empty()) {
        ContactList contacts(static_cast<std::size_t>(RecordCount(contactFile)));
        if (!contacts.empty()) ReadRecords(contactFile, 1, static_cast<long>(contacts.size()), contacts.data());
        for (Vdir& vdir : vdirs) synced += ImportVdir(vdir, contacts, keywords);
        if (synced.added || synced.replaced || synced.filled || synced.removed)
          ReplaceAllRecords(contactFile, contacts.data(), static_cast<long>(contacts.size()));
      }
      // The contacts go into the file's own records as they are read, a window at a time.
      ImportMerge merge(contactFile, keywords, ours, verbose);
      auto take = [&](ImportedContact& in) {
        if (!fileGroups.Empty() && !in.uid.empty())
          fileGroups.Give(in.uid, in.record, verbose ? &in.notes : nullptr, tally);
        merge.Take(in);
      };
      for (Source& source : sources) {
        if (!csv) {
          ReadContactCards(source.path, *source.reader, nullptr, tally, [&](ImportedBatch& batch) {
            for (ImportedContact& in : batch) take(in);
          });
          continue;
        }
        try {
          CsvContactReader contacts(tally);
          ImportedContact in;
          CsvRowReader rows([&](std::vector<std::string>& row) {
            in.notes.clear();
            if (contacts.Row(row, in.record, verbose ? &in.notes : nullptr)) take(in);
          });
          ForEachCsvWindow(*source.reader, source.windows, [&](std::string_view window) { rows.Feed(window); });
          rows.Finish();
        } catch (const ExchangeError& e) {
          throw VerbFailure(source.path + ":" + std::to_string(e.line()) + ": " + e.what());
        }
      }
      merge.Finish();
      counts = std::move(merge.counts);
      // The contacts a deletion elsewhere removes are kept before they leave CONTACT.DAT,
      // and the vdirs' states are written once it is in place.
      for (const Vdir& vdir : vdirs) KeepRemovedContacts(vdir);
      if (counts.newKeywords || synced.newKeywords)
        ReplaceAllRecords(keywordFile, keywords.data(), static_cast<long>(keywords.size()));
      CloseAllFiles();
    } catch (const DosError&) {
      throw;
    } catch (...) {
      AbandonAllFiles();  // a file that changed since it was first read: nothing is written
      throw;
    }
    for (const Vdir& vdir : vdirs) WriteNextState(vdir);
  });
  for (const std::string& line : synced.conflictLines) std::fprintf(stderr, "rolvane: %s\n", line.c_str());
  PrintLog(synced.log);
  PrintLog(counts.log);
  std::string summary = "rolvane: " + std::to_string(counts.added + synced.added) + " added, " +
                        std::to_string(counts.replaced + synced.replaced) + " replaced, " +
                        std::to_string(counts.filled + synced.filled) + " filled, " + std::to_string(counts.skipped) +
                        " skipped (not newer), " + std::to_string(tally.dropped) + " dropped (no place in a contact)";
  if (!vdirs.empty())
    summary += ", " + std::to_string(synced.unchanged) + " unchanged, " + std::to_string(synced.removed) +
               " removed (deleted elsewhere), " + Plural(synced.conflicts, "conflict", "conflicts");
  if (synced.kept) summary += ", " + std::to_string(synced.kept) + " kept (waiting for --export-vcard)";
  if (tally.transliterated)
    summary += ", " + Plural(tally.transliterated, "character", "characters") + " spelt in Latin letters";
  if (tally.unmappable) summary += ", " + Plural(tally.unmappable, "character", "characters") + " stored as ?";
  if (tally.cut)
    summary += ", " + Plural(tally.cut, "text", "texts") + " cut to the field's width" +
               (verbose ? "" : " (--verbose names them)");
  if (tally.nameless) summary += ", " + Plural(tally.nameless, "entry", "entries") + " without a name left out";
  if (tally.refused) summary += ", " + std::to_string(tally.refused) + " refused";
  if (tally.groups) summary += ", " + Plural(tally.groups, "group", "groups");
  if (counts.newKeywords + synced.newKeywords)
    summary += ", " + Plural(counts.newKeywords + synced.newKeywords, "new keyword", "new keywords");
  std::vector<std::string> duplicates = synced.duplicates;
  duplicates.insert(duplicates.end(), counts.duplicates.begin(), counts.duplicates.end());
  if (!duplicates.empty()) {
    summary += "; " + Plural(static_cast<long>(duplicates.size()), "possible duplicate", "possible duplicates") +
               " to merge by hand:";
    for (std::size_t i = 0; i < duplicates.size(); ++i) summary += (i ? ", " : " ") + duplicates[i];
  }
  std::puts(summary.c_str());
  return 0;
}

// --- the mail client's query ---

int Query(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(UpperCase(Utf8ToCp437(text.substr(start, end - start))));
    start = end + 1;
  }
  std::string lines;
  long matches = 0;
  for (const ContactRecord& r : Contacts()) {
    if (r.email.IsBlank()) continue;
    const std::string searched = SearchedText(r);
    bool found = true;
    for (const std::string& w : words) found = found && TextFound(searched, w);
    if (!found) continue;
    const std::string person = r.firstName.Stripped().empty() ? r.lastName.Stripped()
                                                              : r.firstName.Stripped() + " " + r.lastName.Stripped();
    const bool organization = IsOrganization(r.category[0]);
    const std::string name = organization || person.empty() ? r.organization.Stripped() : person;
    const std::string other = organization ? person : r.organization.Stripped();
    lines += Cp437ToUtf8(r.email.Stripped()) + "\t" + Cp437ToUtf8(name) + "\t" + Cp437ToUtf8(other) + "\n";
    ++matches;
  }
  std::printf("rolvane: %s\n", matches ? Plural(matches, "match", "matches").c_str() : "no matches");
  std::fputs(lines.c_str(), stdout);
  return matches ? 0 : 1;  // as mail clients read a lookup that found nobody
}

int Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "rolvane: %s\n", message.c_str());
  return 1;
}

}  // namespace

std::optional<int> RunExchangeVerb(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string verb = argv[1];
  std::vector<std::string> args;
  VerbOptions options;
  verbose = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--vcard-version" || arg.starts_with("--vcard-version=")) {
      std::string value = arg.size() > 15 ? arg.substr(16) : i + 1 < argc ? argv[++i] : "";
      if (value != "3.0" && value != "4.0") return Fail("--vcard-version is 3.0 or 4.0");
      options.version = value == "3.0" ? VCardVersion::k30 : VCardVersion::k40;
    } else {
      args.push_back(arg);
    }
  }
  static const char* const kVerbs[] = {"--export-vcard", "--import-vcard", "--export-csv", "--import-csv", "--query"};
  if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs)) return std::nullopt;
  const bool single = verb.starts_with("--export");
  if (args.empty() || (single && args.size() != 1))
    return Fail(verb + (single ? " needs one file name" : verb == "--query" ? " needs a text to look for" : " needs file names"));
  try {
    if (verb == "--export-vcard") return ExportVCard(args[0], options.version);
    if (verb == "--export-csv") return ExportCsv(args[0]);
    if (verb == "--import-vcard") return Import(args, false);
    if (verb == "--import-csv") return Import(args, true);
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return Query(text);
  } catch (const VerbFailure& e) {
    return Fail(e.what());
  } catch (const DosError& e) {
    AbandonAllFiles();
    // The host's own words name the file; a sharing conflict says who holds it.
    if (e.number() == dos::kPermissionDenied)
      return Fail(e.detail() + " (" + DosErrorMessage(e.number()) + ")");
    return Fail(e.detail().empty() ? DosErrorMessage(e.number()) : e.detail());
  } catch (const std::exception& e) {
    AbandonAllFiles();
    return Fail(e.what());
  }
}
