// One page of a contact list: filing name and phone, one contact a row, in the colour
// that says public or personal.
#pragma once

#include <string>

// Shows contacts first..last of the contact file `fileName` from `firstRow`, `column`,
// stopping at the end of the file or at a record of no valid category. A file named
// ...CONTACT.DAT also gets the record count and DataPath on row 24. Expects the Main
// Screen colours and leaves the foreground at Main Screen FG.
void ShowListPage(const std::string& fileName, int firstRow, int column, long first,
                  long last);
