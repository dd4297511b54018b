/*
 * Pins down the fixed 533-byte contact record and the rules that work on it: field places, blank
 * padding, category codes, the name a record is filed under and capital letters in code page 437.
 * Records are written to files as raw memory, so a field that moved or grew would misread existing
 * data. Fields hold no terminator; they are filled with blanks to their width.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "records/contact_record.h"

namespace {

// The first pair is what the compiler laid out, the second what the file format demands.
struct FieldPlace {
  const char* name;
  std::size_t offset, width;
  std::size_t expectedOffset, expectedWidth;
};

#define PLACE(field, offset, width) \
  {#field, offsetof(ContactRecord, field), sizeof(ContactRecord::field), offset, width}

TEST(ContactRecordTest, FieldsLieAtTheirFileOffsets) {
  const FieldPlace places[] = {
      PLACE(category, 0, 1),      PLACE(lastName, 1, 20),    PLACE(firstName, 21, 20),
      PLACE(organization, 41, 40), PLACE(phone, 81, 14),     PLACE(extension, 95, 4),
      PLACE(fax, 99, 14),         PLACE(email, 113, 45),     PLACE(url, 158, 60),
      PLACE(address1, 218, 40),   PLACE(address2, 258, 40),  PLACE(city, 298, 20),
      PLACE(state, 318, 2),       PLACE(zip, 320, 10),       PLACE(country, 330, 2),
      PLACE(keyword1, 332, 14),   PLACE(keyword2, 346, 14),  PLACE(keyword3, 360, 14),
      PLACE(notes1, 374, 70),     PLACE(notes2, 444, 70),    PLACE(stamp, 514, 19),
  };
  for (const FieldPlace& p : places) {
    EXPECT_EQ(p.offset, p.expectedOffset) << p.name;
    EXPECT_EQ(p.width, p.expectedWidth) << p.name;
  }
  // The last field starts at 514 and is 19 wide, and 514 + 19 = 533, so there is no padding at the
  // end either.
  EXPECT_EQ(sizeof(ContactRecord), 533u);
  EXPECT_EQ(sizeof(KeywordRecord), 14u);
}

TEST(ContactRecordTest, BlankIsAllSpacesAndSetCutsOrPads) {
  ContactRecord record;
  // Filled with x first, so any byte that Blank missed would show.
  std::memset(&record, 'x', sizeof record);
  record.Blank();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record), sizeof record),
            std::string(533, ' '));

  record.lastName.Set("Featherstonehaugh-Wolvert");  // 25 characters
  EXPECT_EQ(record.lastName.Text(), "Featherstonehaugh-Wo");
  record.city.Set("Ely");
  EXPECT_EQ(record.city.Text(), "Ely" + std::string(17, ' '));
  EXPECT_EQ(record.city.Trimmed(), "Ely");
  // Neighbours untouched by a field filled to its width.
  EXPECT_EQ(record.category.Text(), " ");
  // lastName covers bytes 1 to 20; category at 0 and firstName from 21 are where an overrun would
  // land.
  EXPECT_EQ(record.firstName.Text(), std::string(20, ' '));

  KeywordRecord keyword;
  keyword.text.Set("~FAMILY");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&keyword), 14), "~FAMILY       ");
  // The keyword's text is assigned straight into a record field, so both must have the same
  // 14-byte type; keyword2 begins at byte 346.
  record.keyword2 = keyword.text;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record) + 346, 14), "~FAMILY       ");
}

TEST(ContactRecordTest, CategoriesAndFilingNames) {
  // The code is '1', plus 1 for an organization, plus 2 for a personal record.
  EXPECT_EQ(CategoryCode(false, false), '1');
  EXPECT_EQ(CategoryCode(true, false), '2');
  EXPECT_EQ(CategoryCode(false, true), '3');
  EXPECT_EQ(CategoryCode(true, true), '4');

  struct Case {
    char code;
    bool valid, organization, personal;
    const char* filingName;
  } cases[] = {
      {'1', true, false, false, "Smith"}, {'2', true, true, false, "Acme Tools"},
      {'3', true, false, true, "Smith"},  {'4', true, true, true, "Acme Tools"},
      {' ', false, false, false, "Smith"}, {'\0', false, false, false, "Smith"},
      {'5', false, false, false, "Smith"},
  };
  ContactRecord record;
  record.Blank();
  record.lastName.Set("Smith");
  record.organization.Set("Acme Tools");
  for (const Case& c : cases) {
    // Printed as a number, because a zero byte or a blank would not be visible.
    SCOPED_TRACE(testing::Message() << "category " << int(c.code));
    EXPECT_EQ(IsValidCategory(c.code), c.valid);
    EXPECT_EQ(IsOrganization(c.code), c.organization);
    EXPECT_EQ(IsPersonal(c.code), c.personal);
    record.category.bytes[0] = c.code;
    std::string name = FilingName(record);
    // The name keeps its field's full width, 40 for an organization and 20 for a last name. An
    // unknown code falls back to the last name.
    EXPECT_EQ(name.size(), c.organization ? 40u : 20u);
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), c.filingName);
  }
}

TEST(ContactRecordTest, UpperCaseMapsLettersAndAccentedSmallLetters) {
  const struct {
    unsigned char from, to;
  } cases[] = {
      {'a', 'A'}, {'s', 'S'}, {'z', 'Z'}, {'A', 'A'}, {'0', '0'}, {'~', '~'}, {' ', ' '},
      {'`', '`'}, {'{', '{'}, {135, 128}, {129, 154}, {130, 144}, {132, 142}, {134, 143},
      {145, 146}, {148, 153}, {164, 165},
      // Small letters CP437 has no capital for, capitals, and other symbols stay.
      {131, 131}, {133, 133}, {160, 160}, {225, 225}, {128, 128}, {144, 144}, {165, 165},
      {176, 176}, {0, 0}, {255, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCaseChar(c.from), c.to) << int(c.from);
  // Byte 0x81 is 129 and becomes 154, or 0x9a; 0x82 is 130 and becomes 144, or 0x90. Blanks and
  // punctuation pass unchanged.
  EXPECT_EQ(UpperCase("M\x81ller, \x82lise & co."), "M\x9aLLER, \x90LISE & CO.");
}

}  // namespace
