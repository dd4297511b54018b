#pragma once

// Edits contact n of CONTACT.DAT in the form and, unless the edit is abandoned, stores it
// with a new stamp, offering a re-sort when its place in the order may have changed.
void EditStoredRecord(long n);

// The warning that an edit was not stored: "Record Has Not Been Changed...".
void EditNotStored();
