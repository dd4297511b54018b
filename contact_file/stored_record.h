// Finding again a contact read earlier. Records are not locked while the user looks at
// one, so another copy of the program sharing the directory may insert, delete or sort
// meanwhile and move it; what was read is recognised by its bytes.
#pragma once

#include "platform/files.h"
#include "records/contact_record.h"

// The number of the record that holds exactly `asRead`: `n` when it still does, else the
// first one that does (equal records are interchangeable), 0 when none does.
long FindRecordAsRead(FileNumber file, long n, const ContactRecord& asRead);

// As FindRecordAsRead, for a contact that stayed open in the edit form: its keyword
// slots may differ, since the keyword system (opened from the form itself, or in another
// copy) replaces and removes keywords in every contact without a new stamp.
long FindEditedRecord(FileNumber file, long n, const ContactRecord& asRead);
// The slots of `edited` that the form left as they were in `asRead` take what `now`
// (the record as the file holds it) has there, so that a keyword replaced or removed
// meanwhile stays so.
void KeepKeywordChanges(const ContactRecord& asRead, const ContactRecord& now, ContactRecord& edited);

// Puts `edited`, the form's edit of `asRead`, over the record FindEditedRecord finds from
// `n`, with KeepKeywordChanges. False when none is found; nothing is written then.
bool PutEditedRecord(FileNumber file, long n, const ContactRecord& asRead, ContactRecord& edited);
