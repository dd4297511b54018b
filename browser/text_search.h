// F6: finding a group of characters in every record of a contact file.
#pragma once

#include <string>
#include <string_view>

#include "records/contact_record.h"

// Asks for the text (offering SearchText again) and shows every record of `fileName`
// that holds it, one after the other; F3 edits a match when the file is a .DAT file.
void TextSearch(const std::string& fileName);

// The fields searched, in order, each at full width, one blank between them, upper-cased.
std::string SearchedText(const ContactRecord& record);
// Whether `text` (upper-cased, without blanks at its ends) begins a word of `searched`,
// or begins one character into one: words are runs of non-blanks, so 312 is found in
// (312) and MITH in SMITH. A text holding a blank is never found; an empty one always is.
bool TextFound(std::string_view searched, std::string_view text);
