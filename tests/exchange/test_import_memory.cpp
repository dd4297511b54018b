// An import holds CONTACT.DAT in memory once, not the file brought in nor a second list
// of the contacts beside it, and little besides; a vdir export holds neither CONTACT.DAT
// nor its cards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/contact_record.h"
#include "tests/exchange/verb_test_support.h"
#include "tests/support/peak_memory.h"

namespace {

// A name of the i-th of n contacts, the file out of order.
std::string LastName(long i, long n = 100000) {
  char name[32];
  std::snprintf(name, sizeof name, "Name%06ld", (i * 7919) % n);
  return name;
}

// A sanitizer holds freed memory back for a while (its quarantine, and each thread's),
// which would count as the activity's own: the test runs again in a child of this
// program without it.
constexpr const char* kChild = "ROLVANE_IMPORT_MEMORY_CHILD";

// Runs the test again in a child without the quarantine; true in this parent, where the
// child's result is all there is to check.
bool RanInAChild(TestEnvironment& env) {
  if (std::getenv(kChild)) return false;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  EXPECT_GT(n, 0);
  if (n <= 0) return true;
  self[n] = '\0';
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  env.Set(kChild, "1");
  const std::string command = std::string("'") + self + "' --gtest_filter=" +
                              testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                              testing::UnitTest::GetInstance()->current_test_info()->name();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return true;
}

TEST_F(ExchangeVerbTest, AnImportHoldsAtMostOneAndAHalfTimesItsLargestFile) {
  if (RanInAChild(env_)) return;
  // A large file, and one of a size where what an import holds besides the contact file
  // (the text in flight, the threads' pieces) would show.
  for (const long contacts : {10000L, 100000L}) {
    std::string vcf, csv = "Last Name,First Name,Phone,E-mail,City,Notes 1\r\n";
    for (long i = 0; i < contacts; ++i) {
      const std::string n = LastName(i, contacts), phone = "+1 312 555 " + std::to_string(1000 + i % 9000);
      vcf += Card("UID:card-" + std::to_string(i) + "\r\nFN:Pat " + n + "\r\nN:" + n + ";Pat;;;\r\nTEL:" + phone +
                  "\r\nEMAIL:pat" + std::to_string(i) + "@example.com\r\nADR:;;1 Main St.;Springfield;;;\r\n"
                  "NOTE:met at the fair\r\nREV:20261224T100000Z\r\n");
      csv += n + ",Pat," + phone + ",pat" + std::to_string(i) + "@example.com,Springfield,met at the fair\r\n";
    }
    dir_.Write("in.vcf", vcf);
    dir_.Write("in.csv", csv);
    const double result = static_cast<double>(contacts) * kContactLength;
    struct Case {
      const char* verb;
      const char* file;
      double size;
    };
    for (const Case& c : {Case{"--import-vcard", "in.vcf", static_cast<double>(vcf.size())},
                          Case{"--import-csv", "in.csv", static_cast<double>(csv.size())}}) {
      SCOPED_TRACE(testing::Message() << c.verb << ", " << contacts << " contacts");
      // Into an empty data directory, twice: what the first import of its size in a
      // process takes once (its threads' memory in the allocator, the character tables)
      // is no part of what it holds for its files.
      VerbRun run{};
      long long peak = 0;
      for (const bool measured : {false, true}) {
        std::remove(dir_.File("CONTACT.DAT").c_str());
        std::remove(dir_.File("KEYWORD.DAT").c_str());
        if (measured) peak = PeakGrowth([&] { run = Verb({c.verb, c.file}); });
        else run = Verb({c.verb, c.file});
      }
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<ContactRecord> stored = Stored();
      ASSERT_EQ(stored.size(), static_cast<std::size_t>(contacts));
      EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end(), [](const ContactRecord& a, const ContactRecord& b) {
        return InsertKey(a) < InsertKey(b);
      }));
      if (peak < 0) GTEST_SKIP() << "no peak resident memory to read";
      const double largest = std::max(result, c.size);
      EXPECT_LT(peak, 1.5 * largest) << peak / 1e6 << " MB for a largest file of " << largest / 1e6 << " MB";
      std::printf("%s, %ld contacts: peak growth %.1f MB, %.2f times the largest file (%.1f MB)\n", c.verb, contacts,
                  peak / 1e6, peak / largest, largest / 1e6);
    }
  }
}

// A first export to a vdir and one with nothing changed: each under one and a half times
// CONTACT.DAT or the state, whichever is larger.
TEST_F(ExchangeVerbTest, AVdirExportHoldsAtMostOneAndAHalfTimesItsLargestFile) {
  if (RanInAChild(env_)) return;
  constexpr long kCards = 30000;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kCards) * kContactLength);
  for (long i = 0; i < kCards; ++i) {
    ContactRecord r = Individual(LastName(i), "Pat", "+1 312 555 " + std::to_string(1000 + i % 9000));
    r.email.Set("pat" + std::to_string(i) + "@example.com");
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  dir_.Write("CONTACT.DAT", bytes);
  for (const char* when : {"first", "unchanged"}) {
    SCOPED_TRACE(when);
    VerbRun run{};
    const long long peak = PeakGrowth([&] { run = Verb({"--export-vcard", "cards"}); });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::string(when) == "first" ? "30000 written" : "0 written, 30000 unchanged"),
              std::string::npos) << run.out;
    if (peak < 0) GTEST_SKIP() << "no peak resident memory to read";
    const double largest = static_cast<double>(std::max(bytes.size(), dir_.Read("cards/.rolvane-state").size()));
    EXPECT_LT(peak, 1.5 * largest) << peak / 1e6 << " MB for a largest file of " << largest / 1e6 << " MB";
    std::printf("%s export: peak growth %.1f MB, %.2f times the largest file (%.1f MB)\n", when, peak / 1e6,
                peak / largest, largest / 1e6);
  }
}

}  // namespace
