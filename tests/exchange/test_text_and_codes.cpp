// Text from outside into the PC character set, the fields that hold codes, and phone
// extensions as other address books write them.
#include <gtest/gtest.h>

#include <string>

#include "exchange/field_codes.h"
#include "exchange/pc_text.h"
#include "exchange/phone_extension.h"
#include "platform/terminal.h"

namespace {

// The two counts are in characters of the source text, not bytes or words. "Łukasz Żółć" gives 4,
// for Ł, Ż, ł and ć, since the PC set has ó. A character with no Latin spelling becomes one "?"
// and goes into lost instead.
TEST(PcText, WordsBeyondThePcSetAreSpeltInLatinLetters) {
  struct Case {
    const char* in;
    const char* out;  // as UTF-8
    long transliterated, lost;
  } const cases[] = {
      {"Ann Ames", "Ann Ames", 0, 0},
      {"Müller Straße", "Müller Straße", 0, 0},
      {"u\xCC\x81nico", "único", 0, 0},  // a combining accent: composed, in the PC set
      {"Łukasz Żółć", "Lukasz Zólc", 4, 0},
      {"Søren", "Soren", 1, 0},
      {"Иванова", "Ivanova", 7, 0},
      {"Σταματάκη", "Stamatáke", 9, 0},  // the whole word, though the PC set has Σ and σ
      {"张伟", "zhang wei", 2, 0},
      {"Dvořák 🙂", "Dvorák ?", 1, 1},
      {"a\xFF" "b", "a?b", 0, 1},  // not UTF-8
  };
  for (const Case& c : cases) {
    PcTextCounts counts;
    // PcText returns code page 437 bytes, so they are turned back into UTF-8 to compare with the
    // literals above.
    EXPECT_EQ(Cp437ToUtf8(PcText(c.in, counts)), c.out) << c.in;
    EXPECT_EQ(counts.transliterated, c.transliterated) << c.in;
    EXPECT_EQ(counts.lost, c.lost) << c.in;
  }
}

TEST(FieldCodes, CountriesAndStatesByName) {
  const std::pair<const char*, const char*> countries[] = {
      {"Germany", "DE"}, {"Deutschland", "DE"}, {"united states", "US"}, {"U.S.A.", "US"},
      {"United Kingdom", "GB"}, {"Österreich", "AT"}, {"FRA", "FR"}, {"Japan", "JP"},
      {"Bayern", ""}, {"", ""},
  };
  // A name that is no country, such as the region Bayern, gives an empty code and no error.
  for (const auto& [name, code] : countries) EXPECT_EQ(CountryCodeOf(name), code) << name;
  const std::pair<const char*, const char*> states[] = {
      {"Illinois", "IL"}, {"new york", "NY"}, {"District of Columbia", "DC"}, {"Bayern", ""}};
  for (const auto& [name, code] : states) EXPECT_EQ(StateCodeOf(name), code) << name;
}

// The marker has to stand apart from a word before it: "PO Box 12" and "next 12" end in x or ext
// and a number, yet stay whole. "#" needs no blank on either side. Without a number in front, as
// in "ext. 12", nothing is split off.
TEST(PhoneExtension, ReadFromTheEndOfANumber) {
  struct Case {
    const char* text;
    const char* number;
    const char* extension;
  } const cases[] = {
      {"(312) 555-0147 ext. 12", "(312) 555-0147", "12"}, {"555-0147 ext 9", "555-0147", "9"},
      {"555-0147 EXT.9", "555-0147", "9"},                 {"+1 555 0147 x 345", "+1 555 0147", "345"},
      {"555-0147 x345", "555-0147", "345"},                {"555-0147#77", "555-0147", "77"},
      {"555-0147 # 77", "555-0147", "77"},                 {"555-0147", "555-0147", ""},
      {"PO Box 12", "PO Box 12", ""},                      {"next 12", "next 12", ""},
      {"555-0147 ext. 12a", "555-0147", "12a"},            {"ext. 12", "ext. 12", ""},
  };
  for (const Case& c : cases) {
    const PhoneAndExtension got = SplitExtension(c.text);
    EXPECT_EQ(got.number, c.number) << c.text;
    EXPECT_EQ(got.extension, c.extension) << c.text;
  }
}

// Version 4 writes a tel: URI with ";ext=12" when the number can stand in one. Blanks and
// parentheses, as in "(312) 555-0147", make it VALUE=text with " ext. 12" behind the number, the
// form version 3 has too.
TEST(PhoneExtension, WrittenAsOtherClientsReadIt) {
  struct Case {
    const char* number;
    const char* extension;
    bool version4;
    const char* line;
  } const cases[] = {
      {"+1-312-555-0147", "12", true, "TEL;VALUE=uri;TYPE=voice:tel:+1-312-555-0147;ext=12\r\n"},
      {"(312) 555-0147", "12", true, "TEL;VALUE=text;TYPE=voice:(312) 555-0147 ext. 12\r\n"},
      {"312-555-0147", "12", false, "TEL;TYPE=voice:312-555-0147 ext. 12\r\n"},
      {"555-0147", "", true, "TEL;VALUE=uri;TYPE=voice:tel:555-0147\r\n"},
      {"", "12", true, ""},
  };
  for (const Case& c : cases) {
    // Starts empty because the call appends: for the row without a number it has to stay empty,
    // though that row has an extension.
    std::string out;
    AppendTelLine(out, "voice", c.number, c.extension, c.version4);
    EXPECT_EQ(out, c.line) << c.number;
  }
}

}  // namespace
