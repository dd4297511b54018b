// A phone number's extension as other address books write and read it: on a tel: URI
// as ";ext=N" where the number is digits and separators only, otherwise as the text
// "NUMBER ext. N"; read back from either, and from " ext N", " x N" and "#N".
#pragma once

#include <string>
#include <string_view>

struct PhoneAndExtension {
  std::string number;
  std::string extension;
};

// The extension written at the end of a number as text, taken off it (none: all number).
PhoneAndExtension SplitExtension(std::string_view text);
// A number a tel: URI carries as it stands: digits and "+", "-", ".", "(" and ")".
bool FitsTelUri(std::string_view number);
// How a number and its extension are written in a TEL line of vCard 4.0 or 3.0: the
// VALUE parameter (";VALUE=uri", ";VALUE=text", or none in 3.0) and the value, escaped.
struct TelValue {
  const char* valueParameter;
  std::string value;
};
TelValue TelValueOf(std::string_view number, std::string_view extension, bool version4);
// The TEL line for a number (none when it is empty, whatever the extension) in vCard
// 4.0 or 3.0, its TYPE `type`.
void AppendTelLine(std::string& out, const char* type, std::string_view number, std::string_view extension,
                   bool version4);
