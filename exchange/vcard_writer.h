// Writing vCard lines (4.0, or 3.0 for the servers and clients that read only that):
// escaping, quoted parameters and folding.
#pragma once

#include <string>
#include <string_view>

enum class VCardVersion { k30, k40 };

// A text value with backslash, comma, semicolon and line break escaped.
std::string EscapeText(std::string_view utf8);
void AppendEscaped(std::string& out, std::string_view utf8);
// A parameter value, quoted (with caret escapes) when it holds anything but plain text.
std::string ParameterValue(std::string_view utf8);
constexpr std::size_t kFoldOctets = 75;
// Appends one content line and its CR LF, folded so that no line passes 75 octets; a
// fold never splits a UTF-8 character.
void AppendFolded(std::string& out, std::string_view line);
// The same for a line written straight into `out` from `start` on.
void EndLine(std::string& out, std::size_t start);
