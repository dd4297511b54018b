// The contact record of the previous release: 418 bytes, without the URL and the stamp,
// with notes of 52 characters.
#pragma once

#include <string>

#include "records/contact_record.h"
#include "records/field.h"

constexpr std::size_t kLegacyContactLength = 418;

struct LegacyContactRecord {
  Field<1> category;
  Field<20> lastName;
  Field<20> firstName;
  Field<40> organization;
  Field<14> phone;
  Field<4> extension;
  Field<14> fax;
  Field<45> email;
  Field<40> address1;
  Field<40> address2;
  Field<20> city;
  Field<2> state;
  Field<10> zip;
  Field<2> country;
  Field<14> keyword1;
  Field<14> keyword2;
  Field<14> keyword3;
  Field<52> notes1;
  Field<52> notes2;
};
static_assert(sizeof(LegacyContactRecord) == kLegacyContactLength);

// The current record with every field of `old` in its place, the URL blank, the notes
// filled out with spaces and the given stamp.
ContactRecord ConvertedRecord(const LegacyContactRecord& old, const std::string& stamp);
