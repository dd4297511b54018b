// Contact text made safe to put into a web page.
#pragma once

#include <string>
#include <string_view>

// The text with &, <, > and " escaped and every byte above 127 written as the numeric
// reference of the character it is in code page 437, so no record can add markup and
// accented letters show right in any browser.
std::string HtmlText(std::string_view cp437);

// `text` as it goes into the page: escaped for HTML, or unchanged for plain text.
inline std::string PageText(std::string_view text, bool html) {
  return html ? HtmlText(text) : std::string(text);
}

// Whether a link to `url` can do nothing but open a page or start a mail: its scheme is
// http, https, ftp or mailto, or it has none (an address relative to the page); and it
// holds no control characters, which browsers drop and so could hide another scheme.
bool SafeLinkTarget(std::string_view url);

// <A HREF="url">text</A>, both escaped.
std::string HtmlLink(std::string_view url, std::string_view text);
