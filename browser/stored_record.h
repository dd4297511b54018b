// Finding again a contact read earlier. Records are not locked while the user looks at
// one, so another copy of the program sharing the directory may insert, delete or sort
// meanwhile and move it; what was read is recognised by its bytes.
#pragma once

#include "platform/random_file.h"
#include "records/contact_record.h"

// The number of the record that holds exactly `asRead`: `n` when it still does, else the
// first one that does (equal records are interchangeable), 0 when none does.
long FindRecordAsRead(FileNumber file, long n, const ContactRecord& asRead);
