// Groups as address books keep them: a card of its own (KIND:group with MEMBER lines, or
// the desktop client's X-ADDRESSBOOKSERVER-KIND and -MEMBER) that is no contact; its
// name goes to its members as a keyword. A web mail's system groups, which file every
// contact, are no keywords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/vcard_reader.h"

struct ContactGroup {
  std::string name;                  // UTF-8
  std::vector<std::string> members;  // their UIDs, without "urn:uuid:"
};

// Whether the card is a group; if so, `group` holds its name and members.
bool GroupOfVCard(const VCard& card, ContactGroup& group);
// A contact brought in, as a group names it: its UID, its record and (with --verbose)
// the note of what it lost.
struct GroupMember {
  std::string_view uid;
  ContactRecord* record;
  std::string* notes;
};
// Each member a group names gets the group's name in its first free keyword slot (one
// with no free slot is counted dropped).
void GiveGroupKeywords(const std::vector<ContactGroup>& groups, const std::vector<GroupMember>& members,
                       ImportTally& tally);
