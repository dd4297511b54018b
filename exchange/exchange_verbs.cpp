#include "exchange/exchange_verbs.h"

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/contact_store.h"
#include "exchange/csv.h"
#include "exchange/exchange_error.h"
#include "exchange/import_merge.h"
#include "exchange/vcard_reader.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_match.h"

namespace {

// A failure already worded for standard error.
struct VerbFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Beside the cards in a vdir, without their extension, so that a sync leaves it alone.
constexpr const char* kVdirState = ".rolvane-exported";

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasVcfExtension(std::string_view name) {
  if (name.size() < 5) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".vcf";
}

// The .vcf files of a directory, by name.
std::vector<std::string> VcfFiles(const std::string& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
  if (!entries) ThrowErrno(errno, dir, true);
  std::vector<std::string> names;
  while (const dirent* e = readdir(entries.get())) {
    const std::string name = e->d_name;
    struct stat st;
    if (HasVcfExtension(name) && name[0] != '.' && stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The processors this process may run on (a taskset or a container's CPU set leaves it
// fewer than the machine has); more threads than that only take turns.
std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Where a piece of a vCard file may end: before a BEGIN:VCARD line that does not go on
// a quoted-printable line (whose "=" at the end joins the next line to it).
std::size_t PieceEnd(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size();) {
    const std::size_t begin = text.find("\nBEGIN:VCARD", at);
    if (begin == std::string_view::npos) break;
    std::size_t last = begin;
    if (last > 0 && text[last - 1] == '\r') --last;
    if (last == 0 || text[last - 1] != '=') return begin + 1;
    at = begin + 1;
  }
  return text.size();
}

// The contacts of a vCard file, in the file's order, added to `imported` as batches. A
// large file is read in pieces side by side, each starting at a card; the first fault in
// the file is the one reported, as reading it from the top would find it.
void ReadContactCards(const std::string& file, std::string_view text, ImportedBatches& imported, ImportTally& tally) {
  constexpr std::size_t kPiece = 1 << 20;
  struct Piece {
    std::string_view text;
    long lines = 0;
    ImportedBatch contacts;
    ImportTally tally;
    std::optional<ExchangeError> error;  // its line counted from the piece's first
    bool openAtEnd = false;
  };
  std::vector<Piece> pieces;
  for (std::size_t start = 0; start < text.size() || pieces.empty();) {
    const std::size_t end = start + kPiece >= text.size() ? text.size() : PieceEnd(text, start + kPiece);
    Piece piece;
    piece.text = text.substr(start, end - start);
    pieces.push_back(std::move(piece));
    start = end;
    if (end == text.size()) break;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < pieces.size();) {
      Piece& piece = pieces[i];
      piece.lines = static_cast<long>(std::count(piece.text.begin(), piece.text.end(), '\n'));
      // Room for every card the piece seems to hold, so that none is moved twice.
      std::size_t begins = 0;
      for (std::size_t at = piece.text.find("BEGIN:VCARD"); at != std::string_view::npos;
           at = piece.text.find("BEGIN:VCARD", at + 11))
        ++begins;
      piece.contacts.reserve(begins);
      try {
        ReadVCards(piece.text, [&piece](const VCard& card) {
          ImportedContact& in = piece.contacts.emplace_back();
          if (!ContactOfVCard(card, in.record, piece.tally)) {
            piece.contacts.pop_back();
            return;
          }
          for (const VCardProperty& p : card.properties)
            if (std::string_view(p.name) == "UID") in.uid = UnescapeText(p.value);
        });
      } catch (const ExchangeError& e) {
        // A card left open at a piece's end is open when the next piece's BEGIN comes.
        piece.openAtEnd = i + 1 < pieces.size() && std::string_view(e.what()) == "BEGIN:VCARD without END:VCARD";
        piece.error.emplace(e);
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>({pieces.size(), UsableProcessors(), 8});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& h : helpers) h.join();
  long firstLine = 1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Piece& piece = pieces[i];
    if (piece.error) {
      const long line = piece.openAtEnd ? firstLine + piece.lines : firstLine + piece.error->line() - 1;
      throw VerbFailure(file + ":" + std::to_string(line) + ": " +
                        (piece.openAtEnd ? "BEGIN:VCARD inside a card" : piece.error->what()));
    }
    firstLine += piece.lines;
  }
  for (Piece& piece : pieces) {
    imported.push_back(std::move(piece.contacts));
    tally.dropped += piece.tally.dropped;
    tally.unmappable += piece.tally.unmappable;
    tally.cut += piece.tally.cut;
    tally.nameless += piece.tally.nameless;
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

std::string CardText(const ContactRecord& record, const std::string& uid) {
  std::string text;
  AppendVCard(text, record, uid);
  return text;
}

// --- export ---

int ExportVdir(const std::string& dir, const std::vector<ContactRecord>& records) {
  if (!IsDirectory(dir) && mkdir(dir.c_str(), 0777) != 0) ThrowErrno(errno, dir, true);
  std::vector<std::string> uids = ContactUids(records);
  std::vector<std::string> files(records.size());
  std::unordered_map<std::string, std::size_t> byUid;
  std::unordered_map<std::string, std::vector<std::size_t>> byKey;
  for (std::size_t i = 0; i < records.size(); ++i) {
    byUid.emplace(uids[i], i);
    byKey[DuplicateKey(records[i])].push_back(i);
  }
  auto claim = [&](std::size_t i, const std::string& name) {
    if (!files[i].empty()) return false;
    files[i] = name;
    return true;
  };
  std::unordered_map<std::string, std::string> existing;  // name -> content
  long removed = 0, kept = 0;
  // The cards the last export left: one of them no contact claims now was deleted here,
  // where a card not among them came from elsewhere and waits to be brought in.
  const std::string statePath = dir + "/" + kVdirState;
  std::unordered_map<std::string, bool> exportedBefore;
  if (IsPlainFile(statePath)) {
    const std::string state = ReadHostFile(statePath);
    for (std::size_t start = 0; start < state.size();) {
      std::size_t end = state.find('\n', start);
      if (end == std::string::npos) end = state.size();
      if (end > start) exportedBefore.emplace(state.substr(start, end - start), true);
      start = end + 1;
    }
  }
  // Our own files first, by their names; then the others, by what their cards say.
  std::vector<std::string> others;
  for (const std::string& name : VcfFiles(dir)) {
    if (auto it = byUid.find(name.substr(0, name.size() - 4)); it != byUid.end() && claim(it->second, name))
      existing.emplace(name, ReadHostFile(dir + "/" + name));
    else
      others.push_back(name);
  }
  for (const std::string& name : others) {
    const std::string path = dir + "/" + name;
    std::string text = ReadHostFile(path);
    const std::string stem = name.substr(0, name.size() - 4);
    // A card another program wrote, or one of ours under an earlier key: it keeps its
    // file and UID when it is one of our contacts.
    bool mine = false;
    try {
      for (const VCard& card : ReadVCards(text)) {
        std::string uid;
        for (const VCardProperty& p : card.properties)
          if (p.name == "UID") uid = UnescapeText(p.value);
        ContactRecord record;
        ImportTally ignored;
        long index = -1;
        if (auto it = byUid.find(uid); it != byUid.end() && files[it->second].empty()) index = static_cast<long>(it->second);
        if (index < 0 && ContactOfVCard(card, record, ignored))
          if (auto it = byKey.find(DuplicateKey(record)); it != byKey.end())
            for (std::size_t i : it->second)
              if (files[i].empty()) {
                index = static_cast<long>(i);
                break;
              }
        if (index >= 0 && claim(static_cast<std::size_t>(index), name)) {
          if (!uid.empty()) uids[static_cast<std::size_t>(index)] = uid;
          mine = true;
        }
        break;  // a vdir holds one card a file
      }
    } catch (const ExchangeError&) {
    }
    if (mine) {
      existing.emplace(name, std::move(text));
    } else if (stem.starts_with(kUidPrefix) || exportedBefore.count(name)) {
      DeleteFile(DosPathOf(path));  // its contact was deleted
      ++removed;
    } else {
      ++kept;
    }
  }
  long written = 0, unchanged = 0;
  std::string state;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string name = files[i].empty() ? uids[i] + ".vcf" : files[i];
    state += name + "\n";
    const std::string text = CardText(records[i], uids[i]);
    auto it = existing.find(name);
    if (it != existing.end() && it->second == text) {
      ++unchanged;
      continue;
    }
    WriteHostFile(dir + "/" + name, text);
    ++written;
  }
  WriteHostFile(statePath, state);
  std::string summary = "rolvane: " + dir + ": " + std::to_string(written) + " written, " +
                        std::to_string(unchanged) + " unchanged, " + std::to_string(removed) + " removed";
  if (kept) summary += "; " + Plural(kept, "card", "cards") + " not in CONTACT.DAT kept (bring them in with --import-vcard)";
  std::puts(summary.c_str());
  return 0;
}

int ExportVCard(const std::string& target) {
  // A directory, or a new name that is no .vcf file, is a vdir.
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if ((exists && S_ISDIR(st.st_mode)) || target.ends_with('/') || (!exists && !HasVcfExtension(target)))
    return ExportVdir(target, Contacts());
  RequireContactFile();
  std::string text;
  long written = 0;
  WhileShared([&] {
    text.clear();
    text.reserve(static_cast<std::size_t>(FileLength(ExchangeContactFile()) / kContactLength) * 360);
    written = 0;
    UidMaker uids(1024);
    ForEachContact(ExchangeContactFile(), [&](const ContactRecord& r) {
      if (!IsValidCategory(r.category[0])) return;
      AppendVCard(text, r, uids.Next(r));
      ++written;
    });
  });
  WriteHostFile(target, text);
  std::printf("rolvane: %s written to %s\n", Plural(written, "contact", "contacts").c_str(), target.c_str());
  return 0;
}

int ExportCsv(const std::string& target) {
  const std::vector<ContactRecord> records = Contacts();
  WriteHostFile(target, CsvOfContacts(records));
  std::printf("rolvane: %s written to %s\n", Plural(static_cast<long>(records.size()), "contact", "contacts").c_str(),
              target.c_str());
  return 0;
}

// --- import ---

int Import(const std::vector<std::string>& paths, bool csv) {
  ImportedBatches imported;
  ImportTally tally;
  for (const std::string& path : paths) {
    std::vector<std::string> files;
    if (!csv && IsDirectory(path)) {
      for (const std::string& name : VcfFiles(path)) files.push_back(path + "/" + name);
    } else {
      files.push_back(path);
    }
    for (const std::string& file : files) {
      const LargeText text = ReadLargeHostFile(file);
      if (csv) {
        try {
          ImportedBatch& batch = imported.emplace_back();
          for (ContactRecord& r : ContactsOfCsv(text, tally)) batch.push_back({r, {}});
        } catch (const ExchangeError& e) {
          throw VerbFailure(file + ":" + std::to_string(e.line()) + ": " + e.what());
        }
        continue;
      }
      ReadContactCards(file, text, imported, tally);
    }
  }
  // Everything is read and understood before the data files are touched.
  SetExchangeDataPath();
  MergeCounts counts;
  WhileShared([&] {
    const FileNumber contactFile = OpenRandom(ExchangeContactFile(), kContactLength);
    const FileNumber keywordFile = OpenRandom(ExchangeKeywordFile(), kKeywordLength);
    ContactList contacts(static_cast<std::size_t>(RecordCount(contactFile)));
    if (!contacts.empty()) ReadRecords(contactFile, 1, static_cast<long>(contacts.size()), contacts.data());
    std::vector<KeywordRecord> keywords(static_cast<std::size_t>(RecordCount(keywordFile)));
    if (!keywords.empty()) ReadRecords(keywordFile, 1, static_cast<long>(keywords.size()), keywords.data());
    counts = MergeImported(contacts, keywords, imported);
    if (counts.added || counts.replaced)
      ReplaceAllRecords(contactFile, contacts.data(), static_cast<long>(contacts.size()));
    if (counts.newKeywords) ReplaceAllRecords(keywordFile, keywords.data(), static_cast<long>(keywords.size()));
    CloseAllFiles();
  });
  std::string summary = "rolvane: " + std::to_string(counts.added) + " added, " + std::to_string(counts.replaced) +
                        " replaced, " + std::to_string(counts.skipped) + " skipped (not newer), " +
                        std::to_string(tally.dropped) + " dropped (no place in a contact)";
  if (tally.unmappable) summary += ", " + Plural(tally.unmappable, "character", "characters") + " stored as ?";
  if (tally.cut) summary += ", " + Plural(tally.cut, "text", "texts") + " cut to the field's width";
  if (tally.nameless) summary += ", " + Plural(tally.nameless, "entry", "entries") + " without a name left out";
  if (counts.newKeywords) summary += ", " + Plural(counts.newKeywords, "new keyword", "new keywords");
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
  return 0;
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
  std::vector<std::string> args(argv + 2, argv + argc);
  static const char* const kVerbs[] = {"--export-vcard", "--import-vcard", "--export-csv", "--import-csv", "--query"};
  if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs)) return std::nullopt;
  const bool single = verb.starts_with("--export");
  if (args.empty() || (single && args.size() != 1))
    return Fail(verb + (single ? " needs one file name" : verb == "--query" ? " needs a text to look for" : " needs file names"));
  try {
    if (verb == "--export-vcard") return ExportVCard(args[0]);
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
