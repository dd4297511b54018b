#pragma once

#include "records/contact_record.h"

// The full-record view of contact `recordNumber` of CONTACT.DAT, with paging, edit and
// delete. Paging changes the number.
void ShowRecord(long& recordNumber);
// Draws CurrentContact as the record card, and leaves the foreground in its category's
// colour.
void ShowRecordCard();
// The same card of another record (the text search shows its matches without touching
// CurrentContact).
void ShowRecordCard(const ContactRecord& record);
// Removes the contact `shown` from CONTACT.DAT, keeping the others in their order: record
// n when it still holds those bytes, else the first that does, and nothing when none does
// (another copy of the program sharing the directory may have changed the file).
void DeleteRecord(long n, const ContactRecord& shown);
