#include "exchange/contact_groups.h"

#include <unordered_map>

#include "records/contact_record.h"

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A member's UID as the member card names itself.
std::string MemberUid(std::string_view value) {
  std::string uid = Stripped(UnescapeText(value));
  if (uid.size() > 9 && EqualIgnoringCase(std::string_view(uid).substr(0, 9), "urn:uuid:")) uid.erase(0, 9);
  return uid;
}

}  // namespace

bool GroupOfVCard(const VCard& card, ContactGroup& group) {
  bool isGroup = false;
  for (const VCardProperty& p : card.properties)
    if ((p.name == "KIND" || p.name == "X-ADDRESSBOOKSERVER-KIND") && EqualIgnoringCase(Stripped(UnescapeText(p.value)), "group"))
      isGroup = true;
  if (!isGroup) return false;
  group = {};
  std::string organization;
  for (const VCardProperty& p : card.properties) {
    if (p.name == "FN" && group.name.empty()) group.name = Stripped(UnescapeText(p.value));
    else if (p.name == "ORG" && organization.empty()) organization = Stripped(SplitValue(p.value, ';').front());
    else if (p.name == "MEMBER" || p.name == "X-ADDRESSBOOKSERVER-MEMBER") group.members.push_back(MemberUid(p.value));
  }
  if (group.name.empty()) group.name = organization;
  return true;
}

void GiveGroupKeywords(const std::vector<ContactGroup>& groups, const std::vector<GroupMember>& members,
                       ImportTally& tally) {
  if (groups.empty()) return;
  std::unordered_map<std::string, const GroupMember*> byUid;
  for (const GroupMember& member : members) byUid.emplace(MemberUid(member.uid), &member);
  for (const ContactGroup& group : groups) {
    if (group.name.empty() || IsSystemGroup(group.name)) continue;
    for (const std::string& uid : group.members) {
      const auto it = byUid.find(uid);
      if (it == byUid.end()) continue;
      ContactRecord& record = *it->second->record;
      tally.notes = it->second->notes;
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
  }
  tally.notes = nullptr;
}
