// Groups as address books keep them: a card of its own (KIND:group with MEMBER lines, or
// the desktop client's X-ADDRESSBOOKSERVER-KIND and -MEMBER) that is no contact; its
// name goes to its members as a keyword. A web mail's system groups, which file every
// contact, are no keywords.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/vcard_reader.h"

struct ContactGroup {
  std::string name;                  // UTF-8
  std::vector<std::string> members;  // their UIDs, without "urn:uuid:"
};

// A member's UID as the member card names itself (without "urn:uuid:").
std::string GroupMemberUid(std::string_view value);
// Whether the card is a group; if so, `group` holds its name and members.
bool GroupOfVCard(const VCard& card, ContactGroup& group);
// The groups' names for the contacts they name, each contact looked up as it comes: the
// first contact brought in with a UID a group names is its member (a later one of the
// same UID is not).
class GroupKeywords {
 public:
  explicit GroupKeywords(const std::vector<ContactGroup>& groups);
  bool Empty() const { return byMember_.empty(); }
  // Gives the member its groups' names, in the groups' order, each in its first free keyword
  // slot (one with no free slot is counted dropped).
  void Give(std::string_view uid, ContactRecord& record, std::string* notes, ImportTally& tally);

 private:
  const std::vector<ContactGroup>& groups_;
  std::unordered_map<std::string, std::vector<std::size_t>> byMember_;  // UID: its groups
};
