#include "records/find_by_initial.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"

long FindByInitial(const std::string& dosPath, char key) {
  constexpr long kBlock = 512;  // records read at a time
  unsigned char wanted = UpperCaseChar(static_cast<unsigned char>(key));
  FileNumber file = OpenRandom(dosPath, kContactLength);
  long found = 0;
  try {
    long count = RecordCount(file);
    std::vector<ContactRecord> block(static_cast<std::size_t>(std::min(count, kBlock)));
    LongWork work;  // a jump through a very large file can be stopped by a signal
    for (long first = 1; first <= count && found == 0; first += kBlock) {
      long n = std::min(kBlock, count - first + 1);
      ReadRecords(file, first, n, block.data());
      for (long i = 0; i < n; ++i) {
        work.Step();
        // Records of no known category file under their last name (see FilingName).
        const ContactRecord& record = block[static_cast<std::size_t>(i)];
        char initial = IsOrganization(record.category[0]) ? record.organization[0]
                                                          : record.lastName[0];
        if (UpperCaseChar(static_cast<unsigned char>(initial)) == wanted) {
          found = first + i;
          break;
        }
      }
    }
  } catch (...) {
    CloseFile(file);
    throw;
  }
  CloseFile(file);
  return found;
}
