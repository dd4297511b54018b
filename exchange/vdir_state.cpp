#include "exchange/vdir_state.h"

#include <sys/stat.h>

#include <cstring>

#include "exchange/contact_store.h"
#include "exchange/exchange_error.h"

namespace {

constexpr const char* kHeader = "rolvane vdir state 1";
constexpr const char* kSameAsBase = "=";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHash(std::string_view text, std::uint64_t& hash) {
  if (text.size() != 16) return false;
  hash = 0;
  for (char c : text) {
    const int v = HexValue(c);
    if (v < 0) return false;
    hash = hash << 4 | static_cast<std::uint64_t>(v);
  }
  return true;
}

bool ParseRecord(std::string_view word, ContactRecord& record) {
  const std::string bytes = UnescapeWord(word);
  if (bytes.size() != sizeof record) return false;
  std::memcpy(&record, bytes.data(), sizeof record);
  return true;
}

std::string_view RecordBytes(const ContactRecord& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

}  // namespace

bool HasVcfExtension(std::string_view name) {
  if (name.size() < 5) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".vcf";
}

std::string EscapeWord(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (unsigned char c : text) {
    if (c > ' ' && c < 127 && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 15];
    }
  }
  return out;
}

std::string UnescapeWord(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size() && HexValue(word[i + 1]) >= 0 && HexValue(word[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(word[i + 1]) * 16 + HexValue(word[i + 2]));
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

VdirState ReadVdirState(const std::string& dir) {
  VdirState state;
  const std::string path = dir + "/" + kVdirStateFile;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return state;
  state.found = true;
  const std::string text = ReadHostFile(path);
  state.textHash = BytesHash(text);
  long line = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) throw ExchangeError(line + 1, "the sync state is cut off");
    const std::string_view row(text.data() + start, end - start);
    start = end + 1;
    ++line;
    if (line == 1) {
      if (row != kHeader) throw ExchangeError(line, "not a sync state this program wrote");
      continue;
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= row.size();) {
      std::size_t blank = row.find(' ', at);
      if (blank == std::string_view::npos) blank = row.size();
      words.push_back(row.substr(at, blank - at));
      at = blank + 1;
    }
    VdirEntry entry;
    const bool ok = words.size() == 5 && !words[0].empty() && ParseHash(words[2], entry.cardHash) &&
                    ParseRecord(words[3], entry.base) &&
                    (words[4] == kSameAsBase ? (entry.held = entry.base, true) : ParseRecord(words[4], entry.held));
    if (!ok) throw ExchangeError(line, "a damaged line in the sync state");
    entry.file = UnescapeWord(words[0]);
    entry.uid = UnescapeWord(words[1]);
    // Only a card of the vdir itself: a name that is no path elsewhere.
    if (entry.file[0] == '.' || entry.file.find_first_of("/\\") != std::string::npos ||
        !HasVcfExtension(entry.file))
      throw ExchangeError(line, "a damaged line in the sync state");
    state.entries.push_back(std::move(entry));
  }
  if (line == 0) throw ExchangeError(0, "the sync state is empty");
  return state;
}

namespace {

// The state file's text, a line at a time.
template <class Each>
void StateLines(const VdirState& state, Each&& each) {
  each(std::string(kHeader) + "\n");
  std::string line;
  for (const VdirEntry& e : state.entries) {
    line = EscapeWord(e.file) + ' ' + EscapeWord(e.uid) + ' ' + HashHex(e.cardHash) + ' ' +
           EscapeWord(RecordBytes(e.base)) + ' ';
    line += std::memcmp(&e.base, &e.held, sizeof e.base) == 0 ? std::string(kSameAsBase) : EscapeWord(RecordBytes(e.held));
    line += '\n';
    each(line);
  }
}

}  // namespace

void WriteVdirState(const std::string& dir, const VdirState& state, const VdirState& read) {
  // A state as it was read is told by its hash alone, so the text is never held for it.
  if (read.found) {
    std::uint64_t hash = BytesHash({});
    StateLines(state, [&hash](const std::string& line) { hash = BytesHash(line, hash); });
    if (hash == read.textHash) return;
  }
  std::string text;
  text.reserve(state.entries.size() * 700);
  StateLines(state, [&text](const std::string& line) { text += line; });
  PutFileInPlace(dir + "/" + kVdirStateFile, text);
  SyncDirectoryOf(dir + "/" + kVdirStateFile);
}
