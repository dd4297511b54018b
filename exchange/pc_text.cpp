#include "exchange/pc_text.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>

#include "platform/terminal.h"

namespace {

// A transliterator is not to be used by two threads at once (contacts are read side by
// side), so each thread works with its own copy of the one made at the first need.
icu::Transliterator* ThreadTransliterator(const char* id) {
  struct Made {
    std::unique_ptr<icu::Transliterator> anyLatin, latinAscii;
  };
  static const Made prototypes = [] {
    Made made;
    UErrorCode status = U_ZERO_ERROR;
    made.anyLatin.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) made.anyLatin.reset();
    status = U_ZERO_ERROR;
    made.latinAscii.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) made.latinAscii.reset();
    return made;
  }();
  thread_local Made mine;
  const bool latin = id[0] == 'A';
  std::unique_ptr<icu::Transliterator>& own = latin ? mine.anyLatin : mine.latinAscii;
  const std::unique_ptr<icu::Transliterator>& prototype = latin ? prototypes.anyLatin : prototypes.latinAscii;
  if (!own && prototype) own.reset(prototype->clone());
  return own.get();
}

void Compose(icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return;
  icu::UnicodeString composed = nfc->normalize(text, status);
  if (U_SUCCESS(status)) text = std::move(composed);
}

bool HasPcForm(UChar32 ch) { return ch >= 0 && UnicodeToCp437(static_cast<char32_t>(ch)).has_value(); }

bool AllHavePcForm(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
    if (!HasPcForm(text.char32At(i))) return false;
  return true;
}

void AppendPc(std::string& out, UChar32 ch) { out += static_cast<char>(*UnicodeToCp437(static_cast<char32_t>(ch))); }

// One word, which holds at least one character without a PC form.
void AppendTransliterated(std::string& out, icu::UnicodeString word, PcTextCounts& counts) {
  // Counted: the characters respelt, those the PC set lacks and the Greek letters it
  // has alike.
  long lacking = 0;
  for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
    const UChar32 ch = word.char32At(i);
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(ch, &status);
    lacking += !HasPcForm(ch) || (ch >= 0x80 && script != USCRIPT_LATIN && script != USCRIPT_COMMON &&
                                  script != USCRIPT_INHERITED);
  }
  if (icu::Transliterator* anyLatin = ThreadTransliterator("Any-Latin")) {
    anyLatin->transliterate(word);
    Compose(word);
  }
  icu::Transliterator* latinAscii = ThreadTransliterator("Latin-ASCII");
  long lost = 0;
  for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
    const UChar32 ch = word.char32At(i);
    if (HasPcForm(ch)) {
      AppendPc(out, ch);
      continue;
    }
    icu::UnicodeString plain(ch);
    if (latinAscii) latinAscii->transliterate(plain);
    if (plain == icu::UnicodeString(ch) || !AllHavePcForm(plain)) {
      out += '?';
      ++lost;
      continue;
    }
    for (int32_t k = 0; k < plain.length(); k = plain.moveIndex32(k, 1)) AppendPc(out, plain.char32At(k));
  }
  counts.lost += lost;
  counts.transliterated += lacking > lost ? lacking - lost : 0;
}

}  // namespace

std::string PcText(std::string_view utf8, PcTextCounts& counts) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(utf8);
  // Bytes that are not UTF-8 come in as the replacement character, which has no form.
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  Compose(text);
  std::string out;
  out.reserve(utf8.size());
  int32_t start = 0;
  auto word = [&](int32_t end) {
    if (end == start) return;
    const icu::UnicodeString piece(text, start, end - start);
    if (AllHavePcForm(piece)) {
      for (int32_t i = 0; i < piece.length(); i = piece.moveIndex32(i, 1)) AppendPc(out, piece.char32At(i));
    } else {
      AppendTransliterated(out, piece, counts);
    }
  };
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 ch = text.char32At(i);
    if (!u_isUWhiteSpace(ch)) continue;
    word(i);
    if (HasPcForm(ch)) AppendPc(out, ch);
    else out += ' ';  // a blank of another width
    start = text.moveIndex32(i, 1);
  }
  word(text.length());
  return out;
}
