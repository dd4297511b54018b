#pragma once

// The full-record view of contact `recordNumber` of CONTACT.DAT, with paging, edit and
// delete. Paging changes the number.
void ShowRecord(long& recordNumber);
// Draws CurrentContact as the record card.
void ShowRecordCard();
// Removes contact n from CONTACT.DAT, keeping the others in their order.
void DeleteRecord(long n);
