// F6: finding a group of characters in every record of a contact file.
#pragma once

#include <string>
#include <string_view>

#include "records/contact_match.h"  // the searched text and its words
#include "records/contact_record.h"

// Asks for the text (offering SearchText again) and shows every record of `fileName`
// that holds it, one after the other; F3 edits a match when the file is a .DAT file.
void TextSearch(const std::string& fileName);
