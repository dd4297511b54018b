/*
 * Escapes code page 437 text for a web page and judges link addresses by their scheme; HtmlLink
 * only escapes its two parts, so the SafeLinkTarget test is left to its caller.
 */
#include "reports/html_text.h"

#include <cstdint>

#include "platform/terminal.h"

std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    // Plain char may be signed, which would make accented bytes negative and fail the test above
    // 127.
    const auto byte = static_cast<std::uint8_t>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (byte > 127) {
          // Byte 130 (é) becomes a reference to 233, its Unicode number.
          out += "&#" + std::to_string(static_cast<std::uint32_t>(Cp437ToUnicode(byte))) + ";";
        } else {
          out += c;
        }
    }
  }
  return out;
}

namespace {

bool AsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool SchemeChar(char c) {
  return AsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

bool SafeLinkTarget(std::string_view url) {
  // Runs over the whole address first, since the returns below accept relative ones without
  // looking further.
  for (char c : url) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 || byte == 127) return false;
  }
  // A scheme is a letter, then letters, digits, "+", "-" or ".", then ":"; anything else
  // before the first ":" makes the address relative.
  if (url.empty() || !AsciiLetter(url[0])) return true;
  std::size_t end = 1;
  while (end < url.size() && SchemeChar(url[end])) ++end;
  // "a/b:c" stops at the slash, so its later colon marks no scheme.
  if (end == url.size() || url[end] != ':') return true;
  const std::string scheme = Lower(url.substr(0, end));
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

std::string HtmlLink(std::string_view url, std::string_view text) {
  return "<A HREF=\"" + HtmlText(url) + "\">" + HtmlText(text) + "</A>";
}
