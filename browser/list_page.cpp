/*
 * Draws one window of a contact file: it opens the file, reads the wanted records as one block,
 * prints a line for each in its category's colour and closes the file again. No page position is
 * kept here, so the caller passes it in with each call.
 */
#include "browser/list_page.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void ShowStatusLine(long count) {
  PrintAt(24, 1, std::string(kScreenCols, ' '));
  PrintAt(24, 4, PrintedNumber(static_cast<double>(count)) + " RECORDS \x04 <F9> DIRECTORY ->  " +
                     DataPath);
}

// Filing name and phone as stored, 54 characters.
std::string ListLine(const ContactRecord& r) {
  if (IsOrganization(r.category[0])) return r.organization.Text() + r.phone.Text();
  return r.lastName.Text() + r.firstName.Text() + r.phone.Text();
}

}  // namespace

void ShowListPage(const std::string& fileName, int firstRow, int column, long first,
                  long last) {
  const FileNumber file = OpenRandom(fileName, kContactLength);
  const long count = RecordCount(file);
  if (EndsWith(fileName, "CONTACT.DAT")) ShowStatusLine(count);

  // Only the records that can be shown are read, in one go.
  const long wanted = last - first + 1;
  // With 45 records, a page of 41 to 60 wants 20 and gets min(20, 45 - 41 + 1) = 5; a first past
  // the end gives zero or less, so nothing is read.
  const long available = first >= 1 ? std::min(wanted, count - first + 1) : 0;
  if (available > 0) {
    std::vector<ContactRecord> page(available);
    ReadRecords(file, first, available, page.data());
    for (long i = 0; i < available && firstRow + i <= kScreenRows; ++i) {
      const ContactRecord& r = page[i];
      if (!IsValidCategory(r.category[0])) break;
      SetForeground(IsPersonal(r.category[0]) ? ColourScheme.personalRecords
                                              : ColourScheme.publicRecords);
      PrintAt(firstRow + static_cast<int>(i), column, ListLine(r));
      SetForeground(ColourScheme.mainScreenFg);
    }
  }
  CloseFile(file);
}
