#include "exchange/vcard_writer.h"

std::string EscapeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ParameterValue(std::string_view utf8) {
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

void AppendFolded(std::string& out, std::string_view line) {
  constexpr std::size_t kOctets = 75;
  std::size_t room = kOctets;  // the first line has all 75, the others 74 after their space
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kOctets - 1;
  }
  out.append(line);
  out += "\r\n";
}
