// The record layouts of CONTACT.DAT (533 bytes a contact) and KEYWORD.DAT (14 bytes a
// keyword). A record is its bytes: reading or writing one is a copy.
#pragma once

#include <cstddef>
#include <string>

#include "records/field.h"

constexpr std::size_t kContactLength = 533;
constexpr std::size_t kKeywordLength = 14;

struct ContactRecord {
  Field<1> category;
  Field<20> lastName;
  Field<20> firstName;
  Field<40> organization;
  Field<14> phone;
  Field<4> extension;
  Field<14> fax;
  Field<45> email;
  Field<60> url;
  Field<40> address1;
  Field<40> address2;
  Field<20> city;
  Field<2> state;
  Field<10> zip;
  Field<2> country;
  Field<14> keyword1;
  Field<14> keyword2;
  Field<14> keyword3;
  Field<70> notes1;
  Field<70> notes2;
  Field<19> stamp;

  // Every field blank (spaces), as a new record starts.
  void Blank();
};
static_assert(sizeof(ContactRecord) == kContactLength);

struct KeywordRecord {
  Field<14> text;
};
static_assert(sizeof(KeywordRecord) == kKeywordLength);

// A keyword that starts with it is personal. Its code is above every letter and digit,
// so personal keywords sort after the public ones.
constexpr char PersonalKeywordPrefix = '~';

// Category codes: 1 + (1 for an organization) + (2 for a personal record).
namespace category {
constexpr char kPublicIndividual = '1';
constexpr char kPublicOrganization = '2';
constexpr char kPersonalIndividual = '3';
constexpr char kPersonalOrganization = '4';
}  // namespace category

char CategoryCode(bool organization, bool personal);
bool IsValidCategory(char code);
bool IsOrganization(char code);  // "2" or "4"
bool IsPersonal(char code);      // "3" or "4"

// The key contacts are ordered by: the last name field for individuals, the organization
// field for organizations (as stored, full width).
std::string FilingName(const ContactRecord& record);
// The key a new contact is placed in the file by (the ordered insert, and contacts
// brought in): the filing name without leading and trailing spaces, upper-cased.
std::string InsertKey(const ContactRecord& record);

// Upper case as the program compares: a to z, and the accented small letters of code
// page 437 that have capitals there.
unsigned char UpperCaseChar(unsigned char c);
std::string UpperCase(std::string text);
