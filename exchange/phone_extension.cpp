/*
 * Takes a trailing extension off a phone number and writes number and extension back as a TEL
 * line. SplitExtension tries the " ext. " form first, then trailing digits behind a marker, and
 * otherwise returns the whole text, less its trailing blanks, as the number. AppendTelLine gets
 * its parameter and value from TelValueOf, which asks FitsTelUri whether the number can go into a
 * tel: URI.
 */
#include "exchange/phone_extension.h"

#include "exchange/ascii_case.h"
#include "exchange/vcard_writer.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Whether `text` before `at` ends in `word` (any letter case).
bool EndsWithWord(std::string_view text, std::size_t at, std::string_view word) {
  if (at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(text[at - word.size() + i]) != word[i]) return false;
  return true;
}

}  // namespace

PhoneAndExtension SplitExtension(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && Blank(text[end - 1])) --end;
  // " ext. " as this program writes it: whatever follows is the extension, as the
  // record's field holds it (letters too).
  for (std::size_t at = end; at-- > 0;) {
    // Searched from the right, so the last " ext. " wins; the test of at + 6 comes first and keeps
    // the later reads inside the text.
    if (text[at] != ' ' || at + 6 > end || !EndsWithWord(text, at + 5, "ext.") || text[at + 5] != ' ') continue;
    std::size_t from = at + 6;
    while (from < end && Blank(text[from])) ++from;
    std::size_t before = at;
    while (before > 0 && Blank(text[before - 1])) --before;
    if (from < end && before > 0) return {std::string(text.substr(0, before)), std::string(text.substr(from, end - from))};
    // With no number in front of the marker, the trailing digits below decide.
    break;
  }
  std::size_t digits = end;
  while (digits > 0 && Digit(text[digits - 1])) --digits;
  // Digits alone are a plain number, and text not ending in a digit has no extension to take.
  if (digits == end || digits == 0) return {std::string(text.substr(0, end)), {}};
  const std::string extension(text.substr(digits, end - digits));
  std::size_t at = digits;
  while (at > 0 && Blank(text[at - 1])) --at;
  std::size_t mark = std::string_view::npos;  // where the number ends
  if (at > 0 && text[at - 1] == '#') {
    mark = at - 1;
  } else if (EndsWithWord(text, at, "ext.") || EndsWithWord(text, at, "ext")) {
    // The word must follow a blank: "555-0100 ext12" gives word 9 and splits into "555-0100" and
    // "12", while "555ext12" stays whole.
    const std::size_t word = at - (text[at - 1] == '.' ? 4 : 3);
    if (word > 0 && Blank(text[word - 1])) mark = word;
  } else if (EndsWithWord(text, at, "x") && at >= 2 && Blank(text[at - 2])) {
    mark = at - 1;
  }
  if (mark == std::string_view::npos) return {std::string(text.substr(0, end)), {}};
  while (mark > 0 && Blank(text[mark - 1])) --mark;
  return {std::string(text.substr(0, mark)), extension};
}

bool FitsTelUri(std::string_view number) {
  if (number.empty()) return false;
  for (char c : number)
    if (!Digit(c) && c != '+' && c != '-' && c != '.' && c != '(' && c != ')') return false;
  return true;
}

TelValue TelValueOf(std::string_view number, std::string_view extension, bool version4) {
  bool digitsOnly = true;
  for (char c : extension) digitsOnly = digitsOnly && Digit(c);
  TelValue tel{version4 ? ";VALUE=text" : "", {}};
  // A letter in the extension rules out the URI; an empty extension passes.
  if (version4 && FitsTelUri(number) && digitsOnly) {
    tel.valueParameter = ";VALUE=uri";
    tel.value = "tel:" + std::string(number);
    if (!extension.empty()) tel.value += ";ext=" + std::string(extension);
    return tel;
  }
  tel.value = EscapeText(number);
  // The form SplitExtension looks for first, so an extension with letters can be read back.
  if (!extension.empty()) tel.value += " ext. " + EscapeText(extension);
  return tel;
}

void AppendTelLine(std::string& out, const char* type, std::string_view number, std::string_view extension,
                   bool version4) {
  if (number.empty()) return;  // an extension of no number reaches nobody
  const TelValue tel = TelValueOf(number, extension, version4);
  const std::size_t start = out.size();
  out += "TEL";
  out += tel.valueParameter;
  out += ";TYPE=";
  out += type;
  out += ':';
  out += tel.value;
  EndLine(out, start);
}
