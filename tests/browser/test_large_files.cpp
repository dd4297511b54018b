#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "browser/record_view.h"
#include "browser/text_search.h"
#include "contact_file/sort.h"
#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/record_test_support.h"
#include "tests/support/terminal_stand_in.h"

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
  clock_.steadyStepPerRead = 0.001;  // each pass a millisecond: a look before each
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

// F5 and F6 through the real screen code and a terminal that counts what it is asked:
// their passes look at the keyboard once a millisecond of their running time at most.
TEST_F(LargeFileTest, F5AndF6LookAtTheKeyboardOnceAMillisecondAtMost) {
  const long n = 100000;
  {
    std::ofstream out(dir_.File("CONTACT.DAT"), std::ios::binary);
    for (long i = 0; i < n; ++i) {
      const ContactRecord record = Numbered((i * 7919) % n + 1);  // out of order
      out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
  }
  SetClock(nullptr);  // the machine's own clock: the work takes what it takes
  TerminalStandIn terminal;
  terminal.Install();
  const auto timed = [&](const char* what, auto activity) {
    terminal.Reset();
    const auto start = std::chrono::steady_clock::now();
    activity();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.0f ms, %ld polls, %ld frames\n", what, ms, terminal.polls, terminal.writes);
    EXPECT_GE(terminal.polls, 1) << what;
    EXPECT_LE(terminal.polls, 1 + ms) << what << " in " << ms << " ms";
  };
  timed("F5", [] { SortContacts(); });
  const std::string lastPass = "pass number  100000  of  100000 ";
  EXPECT_EQ(RowBytes(17).substr(21, lastPass.size()), lastPass);
  SearchText = "QQXQQ";
  timed("F6", [] { TextSearch(DataPath + "CONTACT.DAT"); });
  const std::string lastRecord = "Searching For -> QQXQQ : Looking at record:  100000  of  100000 ";
  EXPECT_EQ(RowBytes(23).substr(1, lastRecord.size()), lastRecord);
  SetClock(&clock_);
}

// Replacing (and removing, which replaces with blanks) a keyword every contact carries
// changes every record of the file, held in memory once all the same.
TEST_F(LargeFileTest, KeywordReplaceHoldsTheFileInMemoryOnce) {
  const long n = 100000;
  {
    std::ofstream out(dir_.File("CONTACT.DAT"), std::ios::binary);
    for (long i = 1; i <= n; ++i) {
      ContactRecord record = Numbered(i);
      (i % 2 ? record.keyword1 : record.keyword3).Set("CLIENT");
      out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
  }
  const double size = static_cast<double>(n) * sizeof(ContactRecord);
  const long long peak = PeakGrowth([] { ReplaceKeywordInRecords("CLIENT", "CUSTOMER"); });
  if (peak < 0) GTEST_SKIP() << "no peak resident memory to read";
  EXPECT_LT(peak, 1.3 * size) << peak / 1e6 << " MB for a file of " << size / 1e6 << " MB";
  std::printf("peak growth: keyword replace %.1f MB, file %.1f MB\n", peak / 1e6, size / 1e6);

  const std::string stored = dir_.Read("CONTACT.DAT");
  ASSERT_EQ(stored.size(), n * sizeof(ContactRecord));
  for (long place : {1L, 2L, n}) {
    ContactRecord record;
    std::memcpy(&record, stored.data() + (place - 1) * sizeof record, sizeof record);
    ContactRecord expected = Numbered(place);
    (place % 2 ? expected.keyword1 : expected.keyword3).Set("CUSTOMER");
    EXPECT_EQ(ContactBytes({record}), ContactBytes({expected})) << place;
  }
}

}  // namespace
