// CONTACT.DAT read through for an export: what it held when it was opened, whatever
// another copy writes meanwhile, and never a record that is not the one counted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/contact_source.h"
#include "platform/files.h"
#include "tests/support/contact_fixtures.h"

namespace {

class ContactSnapshotTest : public ContactFileTest {};

TEST_F(ContactSnapshotTest, HoldsTheFileAsOpenedAndLeavesOutRecordsOfNoCategory) {
  std::vector<ContactRecord> records = NumberedContacts(100);
  records[40].category.Set(" ");  // no contact
  Store(records);
  const ContactSnapshot snapshot(DataPath + "CONTACT.DAT");
  EXPECT_EQ(OpenFileCount(), 0);  // the program's lock is not held past the read
  // Another copy writes the file back: a new one renamed over it.
  Store(NumberedContacts(3), "NEW.DAT");
  ASSERT_EQ(std::rename(dir_.File("NEW.DAT").c_str(), dir_.File("CONTACT.DAT").c_str()), 0);
  records.erase(records.begin() + 40);
  ASSERT_EQ(snapshot.Count(), records.size());
  // Asked for out of order, as an export asks for those it found by name.
  for (std::size_t i : {98ul, 0ul, 39ul, 40ul, 97ul, 1ul}) {
    SCOPED_TRACE(i);
    const ContactRecord got = snapshot.At(i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got), sizeof got),
              std::string(reinterpret_cast<const char*>(&records[i]), sizeof got));
    EXPECT_EQ(snapshot.Hash(i), RecordHash(records[i]));
  }
}

TEST_F(ContactSnapshotTest, AFileChangedWhereItStandsIsSaidSoNotReadAsAnotherRecord) {
  Store(NumberedContacts(200));
  const ContactSnapshot snapshot(DataPath + "CONTACT.DAT");
  const int fd = open(dir_.File("CONTACT.DAT").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "Changed", 7, 150 * kContactLength + 1), 7);
  close(fd);
  EXPECT_EQ(snapshot.At(3).lastName.Stripped(), "Contact 0004");
  try {
    snapshot.At(150);
    ADD_FAILURE() << "a changed record was handed on";
  } catch (const DosError& e) {
    EXPECT_NE(e.detail().find("changed by another program while it was read"), std::string::npos) << e.detail();
  }
}

}  // namespace
