// Contacts made and written straight to disk, so a test sets up its data files without
// the code under test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/contact_record.h"

// A record with every field blank but the ones given.
ContactRecord Individual(std::string_view lastName, std::string_view firstName,
                         std::string_view phone = {}, bool personal = false);
ContactRecord Organization(std::string_view name, std::string_view phone = {},
                           bool personal = false);

// n public individuals in filing order: last name "Contact 0001", first name "First 0001",
// phone "555-0001", and so on up to n.
std::vector<ContactRecord> NumberedContacts(int n);

// The records back to back, as CONTACT.DAT holds them.
std::string ContactBytes(const std::vector<ContactRecord>& records);
