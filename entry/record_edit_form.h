// The full-screen form through which a contact is typed in or changed.
#pragma once

#include <string_view>

#include "records/contact_record.h"

// Written into the Phone field when the form is abandoned: exactly the field's width.
inline constexpr std::string_view EditAbortMarker = "~!@#$%^&*()_+|";

// Edits CurrentContact in place and opens no file. Ends on F2 (saved) or Esc / Left
// (abandoned: the Phone field then holds EditAbortMarker).
void RecordEditForm();
// Whether the form was abandoned on `record` (or the user typed the marker as a phone).
bool EditAbandoned(const ContactRecord& record);

// Fills or blanks one of CurrentContact's three keyword slots: the slot is chosen with
// Enter, D blanks it, any other key picks from the keyword browser.
void KeywordSlotDialog();
