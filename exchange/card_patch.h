// An existing card brought up to date with a contact's record: only the properties that
// carry the given fields are rewritten, and of those only the parts the record owns;
// every other line, parameter, group and X- property stays as it was, byte for byte and
// in its place.
#pragma once

#include <string>
#include <string_view>

#include "exchange/field_merge.h"
#include "records/contact_record.h"

// The card's text with the properties of the `changed` fields set from `record`; a
// property the card lacks is added before END:VCARD, one whose fields are now blank is
// removed. Throws ExchangeError for a text that is not one card.
std::string PatchCard(std::string_view card, const ContactRecord& record, FieldSet changed);
