/*
 * Turns UTF-8 text into the pieces of a vCard line and ends the line, all by appending to a
 * string. Escaping and quoting have to come before folding, since EndLine counts the octets as
 * they stand in the string. A caller building a line in place notes the string's size first and
 * passes it as start.
 */
#include "exchange/vcard_writer.h"

void AppendEscaped(std::string& out, std::string_view utf8) {
  // Text from start on is still uncopied; it goes over in one piece at the next special character,
  // so a,b becomes a\,b.
  std::size_t start = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c != '\\' && c != ',' && c != ';' && c != '\n') continue;
    out.append(utf8.substr(start, i - start));
    out += '\\';
    out += c == '\n' ? 'n' : c;
    start = i + 1;
  }
  out.append(utf8.substr(start));
}

std::string EscapeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  AppendEscaped(out, utf8);
  return out;
}

std::string ParameterValue(std::string_view utf8) {
  // Empty text and text with a blank are quoted too.
  bool plain = !utf8.empty();
  for (char c : utf8) plain = plain && c != ';' && c != ':' && c != ',' && c != '"' && c != '^' && c != '\n' && c != ' ';
  if (plain) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '^') out += "^^";
    else if (c == '"') out += "^'";
    else if (c == '\n') out += "^n";
    else out += c;
  }
  return out + "\"";
}

void EndLine(std::string& out, std::size_t start) {
  constexpr std::size_t kOctets = kFoldOctets;
  if (out.size() - start > kOctets) {
    std::string line = out.substr(start);
    out.resize(start);
    std::string_view rest = line;
    std::size_t room = kOctets;  // the first line has all 75, the others 74 after their space
    while (rest.size() > room) {
      // If octets 74 and 75 (from 0) hold one two-byte character, the cut moves back from 75 to
      // 74.
      std::size_t cut = room;
      while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0) cut = room;  // no character starts in reach: bytes that are no UTF-8
      out.append(rest.substr(0, cut));
      out += "\r\n ";
      rest.remove_prefix(cut);
      room = kOctets - 1;
    }
    out.append(rest);
  }
  out += "\r\n";
}

void AppendFolded(std::string& out, std::string_view line) {
  const std::size_t start = out.size();
  out.append(line);
  EndLine(out, start);
}
