// The contacts that carry one keyword, listed from a scratch copy of them.
#pragma once

#include <string>

// tempcont.$$$ in ScratchPath (or a name of this copy's own while another copy holds
// that one): copies of the contacts that carry the keyword, in their CONTACT.DAT order,
// while the list of them is open.
std::string ResultFileName();

// Lists every contact whose keyword slots hold `keyword` (its 14 characters, compared
// exactly), with paging, the jump, the record view and its edit, the text search and
// printing over the list. Returns after the no-records message or when the user leaves.
void KeywordSearch(const std::string& keyword);
