/*
 * Checks FindByInitial against CONTACT.DAT files built on the spot. WriteContacts turns short
 * strings into whole records, and the tests then ask for the number of the first record whose
 * filing name starts with a key, counting from 1, with 0 for no match. The last test needs a child
 * process, because a noted signal makes the search end the program.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/find_by_initial.h"
#include "tests/support/test_machine.h"

namespace {

class FindByInitialTest : public MachineTest {
 protected:
  // Each entry is a category code followed by the last name, or by the organization for
  // "2" and "4"; the other name field gets a decoy that must never match.
  void WriteContacts(const std::vector<std::string>& entries) {
    std::string bytes;
    for (const std::string& entry : entries) {
      ContactRecord record;
      record.Blank();
      record.category.Set(entry.substr(0, 1));
      bool organization = IsOrganization(entry[0]);
      // The field that must not be searched gets a name in Q, so the key 'q', which expects 0,
      // exposes a search of the wrong field.
      record.lastName.Set(organization ? "Qlast" : entry.substr(1));
      record.organization.Set(organization ? entry.substr(1) : "Qorg");
      record.firstName.Set("Qfirst");
      bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    dir_.Write("CONTACT.DAT", bytes);
  }
  std::string Path() const { return dir_.Dos() + "CONTACT.DAT"; }
};

TEST_F(FindByInitialTest, FirstRecordWhoseFilingNameStartsWithTheKey) {
  WriteContacts({"1adams", "2Baker Tools", "3baxter", "4\x82toile Caf\x82", "1\x90vora",
                 "27-Eleven", "1Smith", "3smythe", "2Zeta Corp"});
  // In code page 437 \x82 is a small e acute and \x90 its capital. Both keys expect record 4,
  // ahead of record 5, so case is ignored for accented letters too.
  const struct {
    char key;
    long record;
  } cases[] = {
      {'a', 1}, {'A', 1}, {'b', 2}, {'B', 2}, {'\x82', 4}, {'\x90', 4}, {'7', 6},
      {'s', 7}, {'S', 7}, {'z', 9}, {'q', 0}, {'x', 0},  {' ', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindByInitial(Path(), c.key), c.record) << c.key;
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(FindByInitialTest, RecordsOfNoKnownCategoryFileUnderTheirLastName) {
  WriteContacts({"9Kramer", "2Kappa Ltd"});
  EXPECT_EQ(FindByInitial(Path(), 'k'), 1);
}

TEST_F(FindByInitialTest, EmptyOrMissingFileFindsNothing) {
  EXPECT_EQ(FindByInitial(Path(), 'a'), 0);  // created, empty
  EXPECT_TRUE(dir_.Exists("CONTACT.DAT"));
  WriteContacts({});
  EXPECT_EQ(FindByInitial(Path(), 'a'), 0);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(FindByInitialTest, ScansPastTheFirstBlockOfRecords) {
  std::vector<std::string> entries(1500, "1Miller");
  entries.push_back("1Nolan");
  WriteContacts(entries);
  EXPECT_EQ(FindByInitial(Path(), 'n'), 1501);
}

TEST_F(FindByInitialTest, ATerminationSignalStopsTheScanAndEndsTheProgram) {
  std::vector<std::string> entries(1500, "1Miller");
  entries.push_back("1Nolan");
  WriteContacts(entries);
  // The exit with 0 is reached only if the scan returns, so a scan that ignores the signal fails
  // on the exit code.
  EXPECT_EXIT(
      {
        NoteSignal(SIGTERM);
        FindByInitial(Path(), 'n');
        std::exit(0);
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
