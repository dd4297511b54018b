// A contact put together field by field from two versions of it: the three-way merge of
// a sync (what each side changed since the version both last had) and the filling of a
// stored contact from a card that matches it by name.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "exchange/contact_mapping.h"
#include "records/contact_record.h"

using FieldSet = std::bitset<kContactFields.size()>;

// The fields (by their place in kContactFields) whose bytes differ.
FieldSet ChangedFields(const ContactRecord& from, const ContactRecord& to);
// The field's name as messages give it ("e-mail", "address line 1").
std::string FieldWord(std::size_t field);

struct FieldConflict {
  std::size_t field;
  bool fromThere;  // the other side's text was taken
};

// A field changed on one side only is taken from it; one changed on both to different
// texts from the side with the newer stamp (here when they are equal), and listed in
// `conflicts`. The stamp is the newer of the two.
ContactRecord MergeThreeWay(const ContactRecord& base, const ContactRecord& here, const ContactRecord& there,
                            std::vector<FieldConflict>& conflicts);

// A card's contact filling a stored one of its name: each field the card has replaces
// the stored text where the card is newer by its stamp, or where the stored field is
// empty when the card has no stamp; fields the card lacks are kept; the category
// changes only when `cardSaysClass`. Returns the fields that changed.
FieldSet FillContact(ContactRecord& stored, const ContactRecord& card, bool cardSaysClass);
