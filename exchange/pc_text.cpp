#include "exchange/pc_text.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/terminal.h"

namespace {

bool HasPcForm(UChar32 ch) { return ch >= 0 && UnicodeToCp437(static_cast<char32_t>(ch)).has_value(); }

void AppendPc(std::string& out, UChar32 ch) { out += static_cast<char>(*UnicodeToCp437(static_cast<char32_t>(ch))); }

bool AllHavePcForm(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
    if (!HasPcForm(text.char32At(i))) return false;
  return true;
}

void Compose(icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return;
  if (nfc->isNormalized(text, status) && U_SUCCESS(status)) return;
  status = U_ZERO_ERROR;
  icu::UnicodeString composed = nfc->normalize(text, status);
  if (U_SUCCESS(status)) text = std::move(composed);
}

// Looked up by the bytes as they stand, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct Spelt {
  std::string bytes;
  PcTextCounts counts;
};

// Words already spelt, for all threads: the library runs one transliteration at a time
// whichever thread asks, and names come back again and again. In shards, each with its
// own lock, so that threads looking up different words seldom wait for one another;
// each kept to a bounded number.
class SpeltWords {
 public:
  bool Find(const std::string& word, Spelt& spelt) {
    Shard& shard = ShardOf(word);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.words.find(word);
    if (it == shard.words.end()) return false;
    spelt = it->second;
    return true;
  }
  void Keep(const std::string& word, const Spelt& spelt) {
    Shard& shard = ShardOf(word);
    std::lock_guard lock(shard.mutex);
    if (shard.words.size() >= kWordsKept / kShards) shard.words.clear();
    shard.words.emplace(word, spelt);
  }

 private:
  static constexpr std::size_t kWordsKept = 1 << 17, kShards = 64;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Spelt> words;
  };
  Shard& ShardOf(const std::string& word) { return shards_[std::hash<std::string>()(word) % kShards]; }
  Shard shards_[kShards];
};

SpeltWords& AllSpeltWords() {
  static SpeltWords words;
  return words;
}

// Each thread (contacts are read side by side) keeps its own transliterators, one a
// script, as the library's own Any-Latin keeps them behind a lock of its own, and the
// plain form of each character it has met.
class Speller {
 public:
  // A word (UTF-8) that holds a character without a PC form, or one to compose, in PC bytes.
  void Spell(std::string_view word, std::string& out, PcTextCounts& counts) {
    auto it = mine_.find(word);
    if (it == mine_.end()) {
      std::string key(word);
      Spelt spelt;
      if (!AllSpeltWords().Find(key, spelt)) {
        icu::UnicodeString text =
            icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
        Compose(text);
        if (AllHavePcForm(text)) {
          for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) AppendPc(spelt.bytes, text.char32At(i));
        } else {
          SpellNew(text, spelt.bytes, spelt.counts);
        }
        AllSpeltWords().Keep(key, spelt);
      }
      if (mine_.size() >= kWordsKept) mine_.clear();
      it = mine_.emplace(std::move(key), std::move(spelt)).first;
    }
    const Spelt& spelt = it->second;
    out += spelt.bytes;
    counts.transliterated += spelt.counts.transliterated;
    counts.lost += spelt.counts.lost;
  }

 private:
  void SpellNew(icu::UnicodeString word, std::string& out, PcTextCounts& counts) {
    // Counted: the characters respelt, those the PC set lacks and the Greek letters it
    // has alike.
    long respelt = 0;
    UScriptCode script = USCRIPT_LATIN;
    for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
      const UChar32 ch = word.char32At(i);
      UErrorCode status = U_ZERO_ERROR;
      const UScriptCode s = uscript_getScript(ch, &status);
      const bool otherScript = ch >= 0x80 && s != USCRIPT_LATIN && s != USCRIPT_COMMON && s != USCRIPT_INHERITED;
      if (otherScript && script == USCRIPT_LATIN) script = s;
      else if (otherScript && s != script) script = USCRIPT_INVALID_CODE;  // several: Any-Latin takes each run
      respelt += !HasPcForm(ch) || otherScript;
    }
    if (script != USCRIPT_LATIN) {
      if (icu::Transliterator* toLatin = ToLatin(script)) {
        toLatin->transliterate(word);
        Compose(word);
      }
    }
    long lost = 0;
    for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
      const UChar32 ch = word.char32At(i);
      if (HasPcForm(ch)) {
        AppendPc(out, ch);
        continue;
      }
      const std::string& plain = Plain(ch);
      if (plain.empty()) {
        out += '?';
        ++lost;
      } else {
        out += plain;
      }
    }
    counts.lost += lost;
    counts.transliterated += respelt > lost ? respelt - lost : 0;
  }

  // The transliterator from a script to Latin letters; Any-Latin where the script has
  // none of its own (it finds the script of each run itself), or holds several.
  icu::Transliterator* ToLatin(UScriptCode script) {
    std::unique_ptr<icu::Transliterator>& mine = toLatin_[script];
    if (!mine) {
      // Made once for all threads (the larger ones take a good part of a second, and
      // a thread that needs another script need not wait for it), each thread working
      // with a copy.
      struct Prototype {
        std::once_flag made;
        std::unique_ptr<icu::Transliterator> transliterator;
      };
      static Prototype prototypes[USCRIPT_CODE_LIMIT + 1];
      const int slot = script >= 0 && script < USCRIPT_CODE_LIMIT ? script : USCRIPT_CODE_LIMIT;
      Prototype& prototype = prototypes[slot];
      std::call_once(prototype.made, [&] {
        UErrorCode status = U_ZERO_ERROR;
        const std::string id =
            slot == USCRIPT_CODE_LIMIT ? "Any-Latin" : std::string(uscript_getName(script)) + "-Latin";
        prototype.transliterator.reset(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !prototype.transliterator) {
          status = U_ZERO_ERROR;
          prototype.transliterator.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
          if (U_FAILURE(status)) prototype.transliterator.reset();
        }
      });
      if (prototype.transliterator) mine.reset(prototype.transliterator->clone());
    }
    return mine.get();
  }

  // A character's plain letters in PC bytes (Latin-ASCII), or empty when it has none.
  const std::string& Plain(UChar32 ch) {
    const auto it = plain_.find(ch);
    if (it != plain_.end()) return it->second;
    if (!latinAscii_) {
      UErrorCode status = U_ZERO_ERROR;
      latinAscii_.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
      if (U_FAILURE(status)) latinAscii_.reset();
    }
    icu::UnicodeString text(ch);
    if (latinAscii_) latinAscii_->transliterate(text);
    std::string bytes;
    if (text != icu::UnicodeString(ch) && AllHavePcForm(text))
      for (int32_t k = 0; k < text.length(); k = text.moveIndex32(k, 1)) AppendPc(bytes, text.char32At(k));
    return plain_.emplace(ch, std::move(bytes)).first->second;
  }

  std::unordered_map<int, std::unique_ptr<icu::Transliterator>> toLatin_;
  std::unique_ptr<icu::Transliterator> latinAscii_;
  static constexpr std::size_t kWordsKept = 1 << 14;
  std::unordered_map<UChar32, std::string> plain_;
  std::unordered_map<std::string, Spelt, TextHash, std::equal_to<>> mine_;  // in front of all threads' words
};

Speller& ThreadSpeller() {
  thread_local Speller speller;
  return speller;
}


// The next character of UTF-8 text; a byte that is none is the replacement character.
UChar32 NextCharacter(std::string_view utf8, std::size_t& at) {
  const auto b = static_cast<unsigned char>(utf8[at]);
  const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= utf8.size() + (extra == 0 ? 1 : 0)) {
    ++at;
    return 0xFFFD;
  }
  UChar32 ch = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(utf8[at + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    ch = (ch << 6) | (c & 0x3F);
  }
  at += static_cast<std::size_t>(extra) + 1;
  const bool overlong = (extra == 1 && ch < 0x80) || (extra == 2 && ch < 0x800) || (extra == 3 && ch < 0x10000);
  if (overlong || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return 0xFFFD;
  return ch;
}

bool IsIdeograph(UChar32 ch) {
  return (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0x20000 && ch <= 0x3134F);
}

}  // namespace

std::string PcText(std::string_view utf8, PcTextCounts& counts) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(utf8);
  std::string out, plain;
  out.reserve(utf8.size());
  // Each word goes straight in while every character has its PC form and nothing is
  // there to compose; any other is spelt (and remembered) as a whole.
  std::size_t start = 0;
  bool direct = true;
  auto word = [&](std::size_t end) {
    if (end > start) {
      if (direct) out += plain;
      else ThreadSpeller().Spell(utf8.substr(start, end - start), out, counts);
    }
    plain.clear();
    direct = true;
  };
  bool afterIdeograph = false;  // the last thing written
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t here = at;
    const UChar32 ch = NextCharacter(utf8, at);
    if (IsIdeograph(ch)) {
      // An ideograph is a syllable of its own, read alone as the whole word would read
      // it, with a blank between two as between the syllables of a word.
      word(here);
      if (afterIdeograph && start == here) out += ' ';
      start = here;
      direct = false;
      word(at);
      start = at;
      afterIdeograph = true;
      continue;
    }
    afterIdeograph = false;
    if (ch < 0x80 ? ch == ' ' || ch == '\t' : u_isUWhiteSpace(ch)) {
      word(here);
      if (HasPcForm(ch)) AppendPc(out, ch);
      else out += ' ';  // a blank of another width
      start = at;
      continue;
    }
    if (direct && HasPcForm(ch) && u_getCombiningClass(ch) == 0)
      AppendPc(plain, ch);
    else
      direct = false;
  }
  word(utf8.size());
  return out;
}
