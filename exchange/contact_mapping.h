// The one table between a contact record and the outside: each field's CSV column and
// its place in a vCard, and the conversions both ways (UTF-8 outside, code page 437 in
// the record).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/vcard_reader.h"
#include "exchange/vcard_writer.h"
#include "records/contact_record.h"

struct ContactFieldMapping {
  const char* column;    // the CSV header, as the edit form names the field
  std::size_t offset;    // in the record
  std::size_t width;
  const char* property;  // the vCard property that carries it
  int component;         // its component, list item or line there
};

// Every field of the record, in record order.
extern const std::array<ContactFieldMapping, 21> kContactFields;

// What bringing contacts in could not keep as it was.
struct ImportTally {
  long dropped = 0;         // values with no place in a record (a second TEL, a photo...)
  long transliterated = 0;  // characters without a code page 437 form, spelt in Latin letters
  long unmappable = 0;      // characters even that cannot render, stored as "?"
  long cut = 0;             // texts longer than their field
  long nameless = 0;        // cards with no name at all, left out
  long refused = 0;         // cards that could not be read, left out
  long groups = 0;          // group cards, whose name went to their members as a keyword
  std::string* notes = nullptr;  // when set, each of them named ("dropped BDAY, cut e-mail")
  // The counts of another tally added (its notes stay its own).
  ImportTally& operator+=(const ImportTally& other);
};
// The field as messages name it ("e-mail", "address line 1").
std::string FieldName(const ContactFieldMapping& field);
// A note of what a contact lost on its way in, and a text cut to its field.
void Note(ImportTally& tally, const std::string& what);
void Cut(ImportTally& tally, const ContactFieldMapping& field);

// The field's text as UTF-8, without its trailing blanks.
std::string FieldUtf8(const ContactRecord& record, const ContactFieldMapping& field);
// Stores UTF-8 text into the field (line breaks and tabs as blanks), counting what
// does not fit.
void SetFieldUtf8(ContactRecord& record, const ContactFieldMapping& field, std::string_view utf8,
                  ImportTally& tally);
const ContactFieldMapping& FieldOf(const char* property, int component);
// An address as ADR gives it (post office box, extended address, street, city, region,
// postal code, country): a street of several lines goes on in address line 2.
void SetAddressUtf8(ContactRecord& record, std::vector<std::string> parts, ImportTally& tally);
// A note of any length into the two notes lines: its own lines, each too long one
// wrapped at its last blank; what is left over is counted cut.
void SetNotesUtf8(ContactRecord& record, const std::string& text, ImportTally& tally);
// A note as those two lines take it: the text of each as the note has it, what followed
// each in the note ("\n" after a line of its own, " " where a long line was wrapped,
// nothing at the note's end), and the rest of the note, which the record has no room for.
struct NoteParts {
  std::string lines[2], ends[2];
  std::string rest;
};
NoteParts SplitNote(const std::string& text);

// "Individual (Public)" and so on, as the edit form shows a category, and back; a
// digit 1-4 is taken too. Returns 0 for a text that names no category.
std::string CategoryText(char code);
char CategoryOfText(std::string_view text);

// The REV timestamp (UTC) for a stamp, empty for a blank or unreadable one; and the
// stamp for a REV (in local time), empty when it cannot be read.
std::string RevisionOfStamp(const std::string& stamp);
std::string StampOfRevision(std::string_view revision);

// The FN of a record's card: the person's name, or the organization's.
std::string FormattedName(const ContactRecord& record);
// A TEL property's number, and its extension (from the URI, the text after the number
// or the X-EXT parameter earlier exports wrote).
std::string TelNumber(const VCardProperty& p, std::string& extension);

// The record as one vCard (4.0 unless told 3.0), with `uid` as its UID.
void AppendVCard(std::string& out, const ContactRecord& record, std::string_view uid,
                 VCardVersion version = VCardVersion::k40);
// "myContacts", "starred" and the other groups a web mail files every contact under
// (marked "* " in its CSV): no keywords.
bool IsSystemGroup(std::string_view name);

// The record a card describes; false (and counted) when it names nobody.
bool ContactOfVCard(const VCard& card, ContactRecord& record, ImportTally& tally);
