/*
 * Turns address-book group cards into keywords on the contacts they name. Cards recognized as
 * groups yield a name and member UIDs; an index from UID to groups is then built, and each contact
 * is looked up in it once. The index holds positions in the caller's vector, which must outlive it
 * unchanged.
 */
#include "exchange/contact_groups.h"

#include <unordered_map>

#include "exchange/ascii_case.h"
#include "records/contact_record.h"

namespace {

std::string Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string GroupMemberUid(std::string_view value) {
  std::string uid = Stripped(UnescapeText(value));
  // Only the prefix is matched in any case: "URN:UUID:aB1" gives "aB1", and the UID keeps its own
  // letters.
  if (uid.size() > 9 && EqualIgnoringCase(std::string_view(uid).substr(0, 9), "urn:uuid:")) uid.erase(0, 9);
  return uid;
}

bool GroupOfVCard(const VCard& card, ContactGroup& group) {
  bool isGroup = false;
  for (const VCardProperty& p : card.properties)
    if ((p.name == "KIND" || p.name == "X-ADDRESSBOOKSERVER-KIND") && EqualIgnoringCase(Stripped(UnescapeText(p.value)), "group"))
      isGroup = true;
  if (!isGroup) return false;
  // A reused `group` must not keep an earlier card's members; a card that is no group leaves it
  // untouched.
  group = {};
  std::string organization;
  for (const VCardProperty& p : card.properties) {
    if (p.name == "FN" && group.name.empty()) group.name = Stripped(UnescapeText(p.value));
    else if (p.name == "ORG" && organization.empty()) organization = Stripped(SplitValue(p.value, ';').front());
    else if (p.name == "MEMBER" || p.name == "X-ADDRESSBOOKSERVER-MEMBER")
      group.members.push_back(GroupMemberUid(p.value));
  }
  if (group.name.empty()) group.name = organization;
  return true;
}

GroupKeywords::GroupKeywords(const std::vector<ContactGroup>& groups) : groups_(groups) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].name.empty() || IsSystemGroup(groups[g].name)) continue;
    for (const std::string& uid : groups[g].members) byMember_[uid].push_back(g);
  }
}

void GroupKeywords::Give(std::string_view uid, ContactRecord& record, std::string* notes, ImportTally& tally) {
  const auto it = byMember_.find(GroupMemberUid(uid));
  if (it == byMember_.end()) return;
  tally.notes = notes;
  for (const std::size_t g : it->second) {
    const ContactGroup& group = groups_[g];
    // The name is converted and cut in a scratch copy, so the comparison below sees the text a
    // slot would really hold.
    ContactRecord keyword = record;
    SetFieldUtf8(keyword, FieldOf("CATEGORIES", 0), group.name, tally);
    const std::string text = keyword.keyword1.Text();
    Field<14>* const slots[] = {&record.keyword1, &record.keyword2, &record.keyword3};
    bool placed = false;
    for (Field<14>* slot : slots) placed = placed || UpperCase(slot->Text()) == UpperCase(text);  // it has it already
    for (Field<14>* slot : slots)
      if (!placed && slot->IsBlank()) {
        slot->Set(text);
        placed = true;
      }
    if (!placed) {
      ++tally.dropped;
      Note(tally, "dropped group " + group.name + " (no free keyword)");
    }
  }
  tally.notes = nullptr;
  // Erased only after the loop, which still reads the entry's list.
  byMember_.erase(it);  // a later contact of the UID is none of its members
}
