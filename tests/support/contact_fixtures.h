// Contacts made and written straight to disk, so a test sets up its data files without
// the code under test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/test_machine.h"

// A record with every field blank but the ones given.
ContactRecord Individual(std::string_view lastName, std::string_view firstName,
                         std::string_view phone = {}, bool personal = false);
ContactRecord Organization(std::string_view name, std::string_view phone = {},
                           bool personal = false);

// The record with its surface address set.
ContactRecord WithAddress(ContactRecord record, std::string_view line1, std::string_view line2,
                          std::string_view city, std::string_view state, std::string_view zip,
                          std::string_view country);

// n public individuals in filing order: last name "Contact 0001", first name "First 0001",
// phone "555-0001", and so on up to n.
std::vector<ContactRecord> NumberedContacts(int n);

// The records back to back, as CONTACT.DAT holds them, and back again (a partial tail
// is left out).
std::string ContactBytes(const std::vector<ContactRecord>& records);
std::vector<ContactRecord> RecordsOf(const std::string& bytes);

// A test whose data directory is the test directory.
class ContactFileTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    DataPath = dir_.Dos();
  }
  void Store(const std::vector<ContactRecord>& records, const std::string& name = "CONTACT.DAT") {
    dir_.Write(name, ContactBytes(records));
  }
  std::vector<ContactRecord> Stored(const std::string& name = "CONTACT.DAT") const {
    return RecordsOf(dir_.Read(name));
  }
};
