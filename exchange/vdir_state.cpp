/*
 * Keeps what a sync knows of its cards in a text file, one line for an entry, and tells from it
 * whether a card must be read again. ReadVdirState takes the parser from the header line and
 * builds a VdirEntry from each line after it; WriteVdirState writes the second form only. Entries
 * hold their records packed, and a held record equal to the base is not stored twice: held_ stays
 * empty, and the file has "=". The state file's own modification time becomes writtenAt, against
 * which CardUnchanged measures the card stamps.
 */
#include "exchange/vdir_state.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "exchange/ascii_case.h"
#include "exchange/contact_store.h"
#include "exchange/exchange_error.h"
#include "exchange/hex_escapes.h"
#include "platform/files.h"

namespace {

// The first line must equal one of the two headers exactly, and it alone selects the parser, so a
// new line layout needs a new header.
constexpr const char* kHeader = "rolvane vdir state 2";
constexpr const char* kFirstHeader = "rolvane vdir state 1";  // what earlier versions wrote
constexpr const char* kSameAsBase = "=";

bool ParseHash(std::string_view text, std::uint64_t& hash) {
  // Sixteen hex digits of four bits each fill the 64 bits exactly, so the shift below loses
  // nothing.
  if (text.size() != 16) return false;
  hash = 0;
  for (char c : text) {
    const int v = HexDigitValue(c);
    if (v < 0) return false;
    hash = hash << 4 | static_cast<std::uint64_t>(v);
  }
  return true;
}

bool ParseRecord(std::string_view word, ContactRecord& record) {
  const std::string bytes = UnescapeWord(word);
  // The copy below overwrites the whole record, so any other length is refused first.
  if (bytes.size() != sizeof record) return false;
  std::memcpy(&record, bytes.data(), sizeof record);
  return true;
}

std::string_view RecordBytes(const ContactRecord& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

}  // namespace

bool HasVcfExtension(std::string_view name) {
  // At least five characters, so a bare ".vcf" with no name before it does not count.
  return name.size() >= 5 && EqualIgnoringCase(name.substr(name.size() - 4), ".vcf");
}

std::string EscapeWord(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (unsigned char c : text) {
    // As unsigned values the bytes of a non-ASCII character lie above 126 and are escaped. "a b%"
    // becomes "a%20b%25"; with no blank left in a word, a line can be split at its blanks.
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

std::string UnescapeWord(std::string_view word) { return DecodeHexEscapes(word, '%'); }

CardStamp StampOf(const struct stat& st) {
  CardStamp stamp;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005 and times compare
  // with a plain <.
  stamp.modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  stamp.changed = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  return stamp;
}

// A run of blanks is kRun and its length (3 to 255); kRun itself is kRun and 0.
constexpr char kRun = '\x01';

void PackedRecord::Set(const ContactRecord& record) {
  const std::string_view in = RecordBytes(record);
  bytes_.clear();
  for (std::size_t i = 0; i < in.size();) {
    std::size_t run = 0;
    while (i + run < in.size() && in[i + run] == ' ' && run < 255) ++run;
    // The marker and length take two bytes, so one or two blanks are cheaper or no dearer as they
    // are. A run of 300 is stored as 255 and 45, since a length must fit one byte.
    if (run >= 3) {
      bytes_ += kRun;
      bytes_ += static_cast<char>(run);
      i += run;
      continue;
    }
    bytes_ += in[i];
    // A zero can't be mistaken for a length, as no run shorter than 3 is stored.
    if (in[i] == kRun) bytes_ += '\0';
    ++i;
  }
  bytes_.shrink_to_fit();
}

ContactRecord PackedRecord::Get() const {
  ContactRecord record;
  if (bytes_.empty()) return record;
  char* out = reinterpret_cast<char*>(&record);
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes_.size() && n < sizeof record; ++i) {
    if (bytes_[i] != kRun) {
      // The length byte is consumed by the ++i in the condition below, so the loop goes on after
      // the pair.
      out[n++] = bytes_[i];
    } else if (const auto run = static_cast<unsigned char>(bytes_[++i]); run == 0) {
      out[n++] = kRun;
    } else {
      // The fill is held to the room left in the record; n may then pass its end, which stops the
      // loop.
      std::memset(out + n, ' ', std::min<std::size_t>(run, sizeof record - n));
      n += run;
    }
  }
  return record;
}

void VdirEntry::Set(const ContactRecord& base, const ContactRecord& held) {
  base_.Set(base);
  baseHash_ = RecordHash(base);
  held_ = {};
  heldHash_ = 0;
  // Compared byte for byte. When the two are equal held_ stays empty, and Held and HeldHash answer
  // from the base.
  if (std::memcmp(&base, &held, sizeof base) != 0) {
    held_.Set(held);
    heldHash_ = RecordHash(held);
  }
}

void VdirEntry::SetHeld(const ContactRecord& held) {
  // The base and its hash stay as they are; setting held back to the base's bytes empties held_
  // again.
  const ContactRecord base = base_.Get();
  held_ = {};
  heldHash_ = 0;
  if (std::memcmp(&base, &held, sizeof base) != 0) {
    held_.Set(held);
    heldHash_ = RecordHash(held);
  }
}

bool VdirEntry::operator==(const VdirEntry& other) const {
  // The two record hashes are left out because they follow from the records. Comparing packed
  // bytes is enough, since equal records pack alike.
  return file == other.file && uid == other.uid && cardHash == other.cardHash && stamp == other.stamp &&
         base_ == other.base_ && held_ == other.held_;
}

bool CardUnchanged(const VdirEntry& entry, const CardStamp& now, const VdirState& state) {
  // The comparison is strict: a card changed at the very time in writtenAt counts as changed and
  // is read again.
  return entry.stamp.Known() && entry.stamp == now && entry.stamp.changed < state.writtenAt &&
         entry.stamp.modified < state.writtenAt;
}

namespace {

bool ParseNumber(std::string_view text, std::uint64_t& number) {
  // Nineteen digits reach at most 9999999999999999999, which still fits 64 bits, so the sum can't
  // overflow.
  if (text.empty() || text.size() > 19) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// A record as the state's second form writes it: its bytes as they are, only "%" and
// the line's end written as "%" and two hex digits (its length tells where it ends).
void AppendRecord(std::string& out, const ContactRecord& record) {
  // Blanks stay raw, so a record can't be found by splitting at blanks. "50% off" is written
  // "50%25 off".
  for (char c : RecordBytes(record)) {
    if (c == '%') out += "%25";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
}

// A record so written, taken from the front of `text`.
bool TakeRecord(std::string_view& text, ContactRecord& record) {
  char* to = reinterpret_cast<char*>(&record);
  // i counts characters of text and n bytes of the record; an escape moves i by three and n by
  // one.
  std::size_t i = 0, n = 0;
  for (; n < sizeof record && i < text.size(); ++n) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || HexDigitValue(text[i + 1]) < 0 || HexDigitValue(text[i + 2]) < 0) return false;
      to[n] = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 3;
    } else {
      to[n] = text[i++];
    }
  }
  text.remove_prefix(i);
  // False when the text ran out before the record was full.
  return n == sizeof record;
}

// The line's words between blanks; with `most`, the last of them is the rest of the line.
std::vector<std::string_view> Words(std::string_view row, std::size_t most = 0) {
  std::vector<std::string_view> words;
  // With <= a blank at the end still gives a last, empty word, and two blanks in a row give an
  // empty word between them. An empty UID thus keeps its place in the line.
  for (std::size_t at = 0; at <= row.size();) {
    std::size_t blank = words.size() + 1 == most ? std::string_view::npos : row.find(' ', at);
    if (blank == std::string_view::npos) blank = row.size();
    words.push_back(row.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// The first form: "FILE UID HASH BASE HELD", every word as EscapeWord writes it.
bool ParseFirstForm(std::string_view row, VdirEntry& entry) {
  const std::vector<std::string_view> words = Words(row);
  ContactRecord base, held;
  if (words.size() != 5 || words[0].empty() || !ParseHash(words[2], entry.cardHash) || !ParseRecord(words[3], base))
    return false;
  if (words[4] == kSameAsBase) held = base;
  else if (!ParseRecord(words[4], held)) return false;
  entry.Set(base, held);
  entry.file = UnescapeWord(words[0]);
  entry.uid = UnescapeWord(words[1]);
  return true;
}

// The second form: "FILE UID HASH SIZE MODIFIED CHANGED INODE BASE HELD", the names as
// EscapeWord writes them and the records as AppendRecord does.
bool ParseSecondForm(std::string_view row, VdirEntry& entry) {
  // Seven words, then both records as one rest, because they hold raw blanks.
  const std::vector<std::string_view> words = Words(row, 8);
  if (words.size() != 8 || words[0].empty() || !ParseHash(words[2], entry.cardHash) ||
      !ParseNumber(words[3], entry.stamp.size) || !ParseNumber(words[4], entry.stamp.modified) ||
      !ParseNumber(words[5], entry.stamp.changed) || !ParseNumber(words[6], entry.stamp.inode))
    return false;
  std::string_view rest = words[7];
  ContactRecord base, held;
  // TakeRecord leaves rest just behind the base record, where the separating blank must stand.
  if (!TakeRecord(rest, base) || rest.empty() || rest[0] != ' ') return false;
  rest.remove_prefix(1);
  if (rest == kSameAsBase) held = base;
  else if (!TakeRecord(rest, held) || !rest.empty()) return false;
  entry.Set(base, held);
  entry.file = UnescapeWord(words[0]);
  entry.uid = UnescapeWord(words[1]);
  return true;
}

}  // namespace

VdirState ReadVdirState(const std::string& dir) {
  VdirState state;
  const std::string path = dir + "/" + kVdirStateFile;
  struct stat st;
  // No state file gives an empty state with found false, not an error. lstat does not follow
  // links, so a dangling link counts as found and then fails in open.
  if (lstat(path.c_str(), &st) != 0) return state;
  state.found = true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, path);
  // Closes the descriptor on every way out, the throws below included.
  const std::unique_ptr<const int, void (*)(const int*)> closing(&fd, [](const int* f) { close(*f); });
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) ThrowErrno(EISDIR, path);
  state.writtenAt = StampOf(st).modified;
  // Only a guess at the number of entries; a wrong one costs memory or a reallocation, not
  // correctness.
  state.entries.reserve(static_cast<std::size_t>(st.st_size) / 640);
  std::string buffer;
  std::size_t from = 0;  // where the line not yet taken begins
  long line = 0;
  int form = 0;
  for (bool end = false; !end;) {
    // The next piece of the file, after what is left of the last one.
    buffer.erase(0, from);
    from = 0;
    // What is left is the start of an unfinished line, and the new bytes are read in behind it. A
    // line longer than one piece grows the buffer over several rounds.
    const std::size_t had = buffer.size();
    buffer.resize(had + (1 << 20));
    ssize_t n;
    do n = read(fd, buffer.data() + had, buffer.size() - had);
    while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno(errno, path);
    buffer.resize(had + static_cast<std::size_t>(n));
    // Only a read of nothing ends the loop; a short read merely brings a smaller piece.
    end = n == 0;
    for (std::size_t stop; (stop = buffer.find('\n', from)) != std::string::npos; from = stop + 1) {
      // A view into buffer, good until the next round moves its bytes; the entry keeps its own
      // copies.
      const std::string_view row(buffer.data() + from, stop - from);
      ++line;
      if (line == 1) {
        form = row == kHeader ? 2 : row == kFirstHeader ? 1 : 0;
        if (form == 0) throw ExchangeError(line, "not a sync state this program wrote");
        state.current = form == 2;
        continue;
      }
      VdirEntry entry;
      const bool ok = form == 1 ? ParseFirstForm(row, entry) : ParseSecondForm(row, entry);
      // Only a card of the vdir itself: a name that is no path elsewhere.
      if (!ok || entry.file[0] == '.' || entry.file.find_first_of("/\\") != std::string::npos ||
          !HasVcfExtension(entry.file))
        throw ExchangeError(line, "a damaged line in the sync state");
      state.entries.push_back(std::move(entry));
    }
  }
  // AppendLine ends each line with a line break, so bytes left after the last one belong to a line
  // not fully written.
  if (from < buffer.size()) throw ExchangeError(line + 1, "the sync state is cut off");
  if (line == 0) throw ExchangeError(0, "the sync state is empty");
  return state;
}

namespace {

// An entry's line of the state file.
void AppendLine(std::string& line, const VdirEntry& e) {
  // The order of the words here must match the indices in ParseSecondForm.
  line += EscapeWord(e.file);
  line += ' ';
  line += EscapeWord(e.uid);
  line += ' ';
  line += HashHex(e.cardHash);
  for (const std::uint64_t n : {e.stamp.size, e.stamp.modified, e.stamp.changed, e.stamp.inode}) {
    line += ' ';
    line += std::to_string(n);
  }
  line += ' ';
  AppendRecord(line, e.Base());
  line += ' ';
  if (e.HeldIsBase()) line += kSameAsBase;
  else AppendRecord(line, e.Held());
  line += '\n';
}

}  // namespace

void WriteVdirState(const std::string& dir, const VdirState& state) {
  // Written a piece at a time, so that the text is never held whole.
  std::string piece;
  bool headed = false;
  std::size_t at = 0;
  PutFileInPlace(dir + "/" + kVdirStateFile, [&]() -> std::string_view {
    // piece lives outside the lambda because the returned view points into it. The first call
    // gives the header even for a state without entries; once all entries are out, the piece is
    // empty.
    piece.clear();
    if (!headed) piece = std::string(kHeader) + "\n";
    headed = true;
    while (at < state.entries.size() && piece.size() < (1 << 16)) AppendLine(piece, state.entries[at++]);
    return piece;
  });
  SyncDirectoryOf(dir + "/" + kVdirStateFile);
}
