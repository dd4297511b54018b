#include "exchange/vcard_reader.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "exchange/ascii_case.h"
#include "exchange/exchange_error.h"
#include "exchange/hex_escapes.h"
#include "platform/terminal.h"

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (EqualIgnoringCase(text.substr(i, word.size()), word)) return true;
  return false;
}



// Windows code page 1252 at 0x80-0x9F, where ISO 8859-1 has control codes; the rest of
// the two is Unicode's first 256 characters.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte gives exactly one character, so this cannot fail on any input. Byte 0x80 becomes
// U+20AC when `windows` is set and the control code U+0080 when it is not.
std::string SingleByteToUtf8(std::string_view text, bool windows) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char b : text) {
    char32_t ch = b;
    if (windows && b >= 0x80 && b < 0xA0) ch = kWindows1252High[b - 0x80];
    AppendUtf8(out, ch);
  }
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The value of a 2.1 parameter written without its name says which name it has.
std::string BareParameterName(std::string_view value) {
  // These must come out as ENCODING, because that is the parameter DecodeValue asks for; a bare
  // CELL or HOME falls through to TYPE, where HasType looks.
  static const char* const kEncodings[] = {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT"};
  for (const char* e : kEncodings)
    if (EqualIgnoringCase(value, e)) return "ENCODING";
  return "TYPE";
}

// Parameter values escape with carets: ^^ is ^, ^' is a quote, ^n a line break.
std::string DecodeCarets(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Both characters of an escape are consumed together, so "^^n" gives "^n" and not a caret with
    // a line break. A caret before anything else stays as it is.
    if (v[i] == '^' && i + 1 < v.size() && (v[i + 1] == '^' || v[i + 1] == '\'' || v[i + 1] == 'n')) {
      ++i;
      out += v[i] == 'n' ? '\n' : v[i] == '\'' ? '"' : '^';
    } else {
      out += v[i];
    }
  }
  return out;
}

void SplitParameterValues(std::string_view text, std::vector<std::string>& values) {
  std::size_t start = 0;
  bool quoted = false;
  // The loop runs one step past the end so that the last value is stored too; empty text therefore
  // gives one empty value. Commas inside quotes do not split: "a,b",c gives the two values a,b and
  // c.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      std::string_view v = text.substr(start, i - start);
      // The quotes are taken off before the carets are decoded; the other way round, a ^' at
      // either end would turn into a quote and could be taken for an enclosing one.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      values.push_back(DecodeCarets(v));
      start = i + 1;
    }
  }
}

// One logical line as a property; false for a blank line.
bool ParseLine(std::string_view line, long number, VCardProperty& property) {
  if (line.find_first_not_of(" \t") == std::string_view::npos) return false;
  std::size_t i = 0;
  std::size_t nameStart = 0;
  std::size_t nameEnd = 0;
  while (i < line.size() && line[i] != ';' && line[i] != ':') {
    if (line[i] == ' ' || line[i] == '\t') {
      // Some writers leave blanks before the ":" or ";" that ends the name.
      nameEnd = i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < line.size() && line[i] != ';' && line[i] != ':') throw ExchangeError(number, "not a vCard line");
      break;
    }
    if (line[i] == '.') nameStart = i + 1;  // a group such as item1.EMAIL
    else if (!IsNameChar(line[i])) throw ExchangeError(number, "not a vCard line");
    ++i;
  }
  if (i == line.size()) throw ExchangeError(number, "not a vCard line (no \":\")");
  if (!nameEnd) nameEnd = i;
  if (nameEnd == nameStart) throw ExchangeError(number, "a vCard line without a property name");
  property.name.assign(line.substr(nameStart, nameEnd - nameStart));
  for (char& c : property.name) c = AsciiUpper(c);
  property.parameters.clear();
  property.line = number;
  while (line[i] == ';') {
    const std::size_t start = ++i;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
    if (i == line.size()) throw ExchangeError(number, "not a vCard line (no \":\")");
    std::string_view text = line.substr(start, i - start);
    if (text.empty()) continue;
    VCardParameter parameter;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      parameter.name = BareParameterName(text);
      parameter.values.emplace_back(text);
    } else {
      parameter.name = AsciiUpperText(text.substr(0, equals));
      SplitParameterValues(text.substr(equals + 1), parameter.values);
    }
    property.parameters.push_back(std::move(parameter));
  }
  property.value.assign(line.substr(i + 1));
  return true;
}

// Text in any other character set the system knows (ISO-8859-2, KOI8-R, Shift_JIS...)
// as UTF-8; a byte that is no character of it becomes "?". None when the set is unknown.
std::optional<std::string> ConvertedToUtf8(std::string_view text, const std::string& charset) {
  // Only a plain name: no "//" suffixes that change how the system converts.
  const auto plain = [](char c) { return IsNameChar(c) || c == '.' || c == ':'; };
  if (charset.size() > 40 || !std::all_of(charset.begin(), charset.end(), plain)) return std::nullopt;
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // iconv wants a pointer to writable characters, which a string_view cannot give.
  std::string in(text);
  char* from = in.data();
  std::size_t left = in.size();
  char buffer[1024];
  // iconv moves `from` and `left` past what it converted, so each round resumes there. E2BIG only
  // means that the buffer is full, and the next round starts with it empty. On any other error one
  // byte is skipped, which keeps the loop from stopping at the same place for ever.
  while (left > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(cd, &from, &left, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += '?';  // not a character of the set, or cut off at the end
      ++from;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

// Quoted-printable undone and the character set turned into UTF-8.
void DecodeValue(VCardProperty& property, const std::string& version) {
  const std::string encoding = property.Parameter("ENCODING");
  if (EqualIgnoringCase(encoding, "QUOTED-PRINTABLE")) property.value = DecodeHexEscapes(property.value, '=');
  else if (EqualIgnoringCase(encoding, "BASE64") || EqualIgnoringCase(encoding, "B")) return;  // a photo or a key
  const std::string charset = AsciiUpperText(property.Parameter("CHARSET"));
  if (charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "US-ASCII") {
    // Old phones write their own code page without saying so.
    if (version != "4.0" && !ValidUtf8(property.value)) property.value = SingleByteToUtf8(property.value, true);
  } else if (charset == "ISO-8859-1" || charset == "LATIN1" || charset == "ISO8859-1") {
    property.value = SingleByteToUtf8(property.value, false);
  } else if (charset == "WINDOWS-1252" || charset == "CP1252") {
    property.value = SingleByteToUtf8(property.value, true);
  } else if (std::optional<std::string> utf8 = ConvertedToUtf8(property.value, charset)) {
    property.value = std::move(*utf8);
  } else {
    throw ExchangeError(property.line, "the character set " + charset.substr(0, 40) + " is not supported");
  }
}

// The part of a line before its value, where the encoding is named.
std::string_view LineHead(std::string_view line) {
  const std::size_t colon = line.find(':');
  return line.substr(0, colon == std::string_view::npos ? line.size() : colon);
}

// Whether a line is BEGIN:VCARD or END:VCARD, as a card being passed over is looked at.
int CardBoundary(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (EqualIgnoringCase(line, "BEGIN:VCARD")) return 1;
  if (EqualIgnoringCase(line, "END:VCARD")) return -1;
  return 0;
}

class CardCollector {
 public:
  CardCollector(const std::function<void(const VCard&)>& each, const BadCardHandler& bad) : each_(each), bad_(bad) {}

  void Take(std::string_view line, long number) {
    if (agentDepth_ > 0) {
      agentDepth_ += CardBoundary(line);
      return;
    }
    if (skipping_) {
      // The rest of a card that could not be read, up to its end or the next card.
      const int boundary = CardBoundary(line);
      if (boundary == 0) return;
      skipping_ = false;
      inCard_ = false;
      if (boundary < 0) return;
    }
    try {
      TakeLine(line, number);
    } catch (const ExchangeError& e) {
      Fault(e);
    }
  }

  // The card being read cannot be: it is passed over (as is text between cards, up to
  // the next one), unless there is no one to tell or no card came before.
  void Fault(const ExchangeError& e) {
    if (!bad_ || !seenCard_) throw e;  // no card at all: this is no vCard file
    bad_(e, inCard_);
    skipping_ = true;
    used_ = 0;
  }

  void Finish() {
    if (!inCard_ || skipping_) return;
    const ExchangeError open(card_.line, "BEGIN:VCARD without END:VCARD");
    if (!bad_) throw open;
    bad_(open, true);
  }

 private:
  static std::string_view TrimmedValue(const VCardProperty& p) {
    std::string_view v = p.value;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
  }
  void Begin(long number) {
    inCard_ = seenCard_ = true;
    used_ = 0;
    card_.version = "3.0";
    card_.line = number;
  }
  void TakeLine(std::string_view line, long number) {
    // Each line is read into the next slot of the card, whose strings keep their room
    // from one card to the next.
    std::vector<VCardProperty>& slots = card_.properties;
    if (used_ == slots.size()) slots.emplace_back();
    VCardProperty& property = slots[used_];
    if (!ParseLine(line, number, property)) return;
    const std::string_view name = property.name;
    const bool isBegin = name == "BEGIN" && EqualIgnoringCase(TrimmedValue(property), "VCARD");
    if (!inCard_) {
      if (!isBegin) throw ExchangeError(number, "expected BEGIN:VCARD");
      Begin(number);
      return;
    }
    if (isBegin) {
      if (used_ > 0 && slots[used_ - 1].name == "AGENT") {
        // A 2.1 agent is a whole card inside the property: it is passed over and the
        // property kept as a value with no place in a contact.
        slots[used_ - 1].value = "BEGIN:VCARD";
        agentDepth_ = 1;
        return;
      }
      if (!bad_) throw ExchangeError(number, "BEGIN:VCARD inside a card");
      bad_(ExchangeError(card_.line, "BEGIN:VCARD without END:VCARD"), true);
      Begin(number);
      return;
    }
    if (name == "END") {
      if (!EqualIgnoringCase(TrimmedValue(property), "VCARD"))
        throw ExchangeError(number, "END:" + property.value.substr(0, 20) + " inside a card");
      inCard_ = false;
      slots.resize(used_);
      each_(card_);
      used_ = 0;
      return;
    }
    if (name == "VERSION") {
      const std::string_view version = TrimmedValue(property);
      if (version != "2.1" && version != "3.0" && version != "4.0")
        throw ExchangeError(number, "vCard version " + property.value.substr(0, 20) + " is not supported");
      card_.version = std::string(version);
      return;
    }
    // Only a card of many lines is looked at for too many of one name.
    if (used_ >= kMaxPropertiesOfOneName) {
      if (used_ >= 10 * kMaxPropertiesOfOneName)
        throw ExchangeError(number, "more than " + std::to_string(10 * kMaxPropertiesOfOneName) + " lines in one card");
      std::size_t same = 1;
      for (std::size_t i = 0; i < used_; ++i) same += slots[i].name == property.name;
      if (same > kMaxPropertiesOfOneName)
        throw ExchangeError(number, "more than " + std::to_string(kMaxPropertiesOfOneName) + " " + property.name +
                                        " lines in one card");
    }
    DecodeValue(property, card_.version);
    ++used_;
  }

  const std::function<void(const VCard&)>& each_;
  const BadCardHandler& bad_;
  VCard card_;
  std::size_t used_ = 0;
  bool inCard_ = false, seenCard_ = false, skipping_ = false;
  int agentDepth_ = 0;
};

}  // namespace

bool VCardProperty::HasType(std::string_view type) const {
  for (const VCardParameter& p : parameters)
    if (p.name == "TYPE")
      for (const std::string& v : p.values) {
        // TYPE="work,voice" is one quoted value holding a list.
        for (std::size_t start = 0; start <= v.size();) {
          // With no comma left, the piece runs to the end and start becomes v.size() + 1, which
          // ends the loop. Unquoted lists were split by SplitParameterValues already.
          std::size_t comma = v.find(',', start);
          if (comma == std::string::npos) comma = v.size();
          if (EqualIgnoringCase(std::string_view(v).substr(start, comma - start), type)) return true;
          start = comma + 1;
        }
      }
  return false;
}

// Parameter names are stored in upper case and compared exactly, so `wanted` must be upper case.
// When a parameter is repeated, the first one with a value counts.
std::string VCardProperty::Parameter(std::string_view wanted) const {
  for (const VCardParameter& p : parameters)
    if (p.name == wanted && !p.values.empty()) return p.values.front();
  return {};
}

std::vector<VCard> ReadVCards(std::string_view text) {
  std::vector<VCard> cards;
  ReadVCards(text, [&cards](const VCard& card) { cards.push_back(card); });
  return cards;
}

void ReadVCards(std::string_view text, const std::function<void(const VCard&)>& each, const BadCardHandler& bad) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 mark, as Windows programs write
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    long line = 1;
    for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
    throw ExchangeError(line, "binary data, not a vCard file");
  }
  CardCollector collector(each, bad);
  // A logical line is the physical one where it goes on over no other (most do), and is
  // copied together only where it does.
  std::string joined;
  std::string_view logical;
  bool isJoined = false;
  auto join = [&] {
    if (!isJoined) joined.assign(logical);
    isJoined = true;
  };
  long logicalLine = 0, number = 0;
  bool have = false, quotedPrintable = false, base64 = false;
  std::size_t pos = 0;
  std::string_view rest;  // what is left of a line that holds CR-only line ends
  while (pos < text.size() || !rest.empty()) {
    std::string_view line;
    if (rest.empty()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      line = text.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    } else {
      line = rest;
    }
    // Old Macintosh programs end lines with CR alone.
    const std::size_t cr = line.find('\r');
    rest = cr == std::string_view::npos ? std::string_view() : line.substr(cr + 1);
    if (cr != std::string_view::npos) line = line.substr(0, cr);
    ++number;
    if (have && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      join();
      joined.append(line.substr(1));
      logical = joined;
    } else if (have && quotedPrintable && !logical.empty() && logical.back() == '=') {
      join();
      joined.pop_back();  // a soft line break
      joined.append(line);
      logical = joined;
    } else if (have && base64 && !line.empty() && line.find(':') == std::string_view::npos) {
      join();
      joined.append(line);  // 2.1 photos go on without indenting
      logical = joined;
    } else {
      if (have) collector.Take(logical, logicalLine);
      logical = line;
      isJoined = false;
      logicalLine = number;
      have = true;
      const std::string_view head = LineHead(line);
      quotedPrintable = ContainsIgnoringCase(head, "QUOTED-PRINTABLE");
      base64 = ContainsIgnoringCase(head, "BASE64");
    }
    if (logical.size() > kMaxVCardLine) {
      // A fault of its card: the card is passed over (its further lines with it) and the
      // file read on.
      collector.Fault(ExchangeError(logicalLine, "a line longer than " + std::to_string(kMaxVCardLine >> 20) + " MB"));
      joined.clear();
      joined.shrink_to_fit();
      isJoined = false;
      logical = {};
      have = false;
    }
  }
  if (have) collector.Take(logical, logicalLine);
  collector.Finish();
}

// The text is judged as a whole: a single invalid sequence makes all of it be read as code page
// 1252.
std::string Utf8OrWindows1252(std::string_view text) {
  return ValidUtf8(text) ? std::string(text) : SingleByteToUtf8(text, true);
}

std::string Windows1252ToUtf8(std::string_view text) { return SingleByteToUtf8(text, true); }

std::string UnescapeText(std::string_view value) {
  if (value.find('\\') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end is kept, as is one before a character that has no escape. Pairs
    // are consumed left to right, so an escaped backslash followed by n stays a backslash and an
    // n.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    if (next == 'n' || next == 'N') out += '\n';
    else if (next == '\\' || next == ',' || next == ';' || next == ':') out += next;
    else {
      out += '\\';
      out += next;
    }
  }
  return out;
}

std::vector<std::string> SplitValue(std::string_view value, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    // A backslash and the character after it are passed over together, so an escaped separator
    // does not split. Splitting has to come before unescaping, after which the two kinds look
    // alike: a\;b;c at ";" gives "a;b" and "c".
    if (i < value.size() && value[i] == '\\') {
      ++i;
      continue;
    }
    if (i >= value.size() || value[i] == separator) {
      parts.push_back(UnescapeText(value.substr(start, std::min(i, value.size()) - start)));
      start = i + 1;
    }
  }
  return parts;
}
