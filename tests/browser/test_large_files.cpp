#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "browser/record_view.h"
#include "contact_file/sort.h"
#include "platform/files.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/peak_memory.h"

namespace {

ContactRecord Numbered(long i) {
  char number[16];
  std::snprintf(number, sizeof number, "%06ld", i);
  return Individual(std::string("Contact ") + number, "Pat");
}

// The sort, the delete and the insert of a file of 100,000 contacts (53 MB) hold its
// records in memory once, plus the sort keys, not once for every step that handles them.
class LargeFileTest : public ContactFileTest {};

TEST_F(LargeFileTest, SortDeleteAndInsertHoldTheFileInMemoryOnce) {
  const long n = 100000;
  {
    std::ofstream out(dir_.File("CONTACT.DAT"), std::ios::binary);
    for (long i = n; i >= 1; --i) {
      const ContactRecord record = Numbered(i);
      out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
  }
  const double size = static_cast<double>(n) * sizeof(ContactRecord);
  // Esc after the first pass, which moves every record of a file in reverse order:
  // a sanitizer holds back the memory the screen's work uses each pass, and 100,000
  // passes of it would hide what the sort itself holds.
  keys_.Add(keys::Esc, 1);
  const long long sortPeak = PeakGrowth([] { SortContacts(); });
  const long long deletePeak = PeakGrowth([n] { DeleteRecord(1, Numbered(n - 1)); });
  CurrentContact = Numbered(n / 2);
  const long long insertPeak = PeakGrowth([] { InsertInOrder(); });
  if (sortPeak < 0) GTEST_SKIP() << "no peak resident memory to read";
  EXPECT_LT(sortPeak, 1.3 * size) << sortPeak / 1e6 << " MB for a file of " << size / 1e6 << " MB";
  EXPECT_LT(deletePeak, 1.3 * size) << deletePeak / 1e6 << " MB for a file of " << size / 1e6 << " MB";
  EXPECT_LT(insertPeak, 1.3 * size) << insertPeak / 1e6 << " MB for a file of " << size / 1e6 << " MB";
  std::printf("peak growth: sort %.1f MB, delete %.1f MB, insert %.1f MB, file %.1f MB\n", sortPeak / 1e6,
              deletePeak / 1e6, insertPeak / 1e6, size / 1e6);

  const std::string stored = dir_.Read("CONTACT.DAT");
  ASSERT_EQ(stored.size(), n * sizeof(ContactRecord));
  // One pass carried the last contact to the end and the delete took the first away;
  // the file is not in order, so the insert went in front of the first larger name.
  for (long place : {1L, 2L, n / 2, n}) {
    ContactRecord record;
    std::memcpy(&record, stored.data() + (place - 1) * sizeof record, sizeof record);
    const long expected = place == 1 ? n / 2 : place == n ? n : n - place;
    EXPECT_EQ(record.lastName.Text(), Numbered(expected).lastName.Text()) << place;
  }
}

}  // namespace
