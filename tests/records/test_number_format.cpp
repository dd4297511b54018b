/*
 * Checks numbers turned into text and text turned into numbers in the manner of BASIC. Output is
 * rounded to single precision with at most seven digits, and input takes the number at the start
 * of a string and ignores what follows. Values out of range settle on a limit or on zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/number_format.h"

namespace {

TEST(NumberTextTest, GeneralNumericFormOfSinglePrecision) {
  // Plain form is kept while seven decimals suffice: 1e-7 prints as .0000001, but 1.5e-7 would
  // need eight and takes an exponent. A positive number has a blank in the sign's place.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {600.5, " 600.5"},
      {3600, " 3600"},
      {.05, " .05"},
      {0, " 0"},
      {-0.0, " 0"},
      {-2, "-2"},
      {-.5, "-.5"},
      {1234, " 1234"},
      {0.5, " .5"},
      {36000.99, " 36000.99"},
      {86399.945, " 86399.95"},  // the float is 86399.9453125
      {1.0 / 3, " .3333333"},
      {2.0 / 3, " .6666667"},
      {1234567, " 1234567"},
      {1234567.4, " 1234567"},
      {9999999, " 9999999"},
      {9999999.5, " 1E+07"},  // no float between 9999999 and 1E+07
      {12345678, " 1.234568E+07"},
      {-12345678, "-1.234568E+07"},
      {1e20, " 1E+20"},
      {.001, " .001"},
      {1e-7, " .0000001"},
      {1.5e-7, " 1.5E-07"},
      {1e-8, " 1E-08"},
      {1.0 / 30, " 3.333334E-02"},
      {.1234567, " .1234567"},
      {.12345678, " .1234568"},
      {1e300, " 3.402823E+38"},  // beyond single precision: its largest value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  }
  // The printed form adds one blank after the number.
  EXPECT_EQ(PrintedNumber(1234), " 1234 ");
  EXPECT_EQ(PrintedNumber(-3), "-3 ");
}

TEST(NumericValueTest, ReadsTheNumberAtTheStart) {
  // Blanks within a number are skipped, so "12 34" is 1234; a second point ends it, D works like
  // E, and an exponent without digits is dropped.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"  12", 12},          {"12ab", 12},       {"", 0},           {"0000", 0},
      {"abc", 0},            {"    ", 0},        {" .05", 0.05},    {" 600.5     ", 600.5},
      {"-2", -2},            {"+7", 7},          {"- 3", -3},       {"\t\n5", 5},
      {"12 34", 1234},       {"1.5.5", 1.5},     {".", 0},          {"-", 0},
      {"1E3", 1000},         {"1e+3", 1000},     {"25D-1", 2.5},    {"1E", 1},
      {"2E-x", 2},           {"20261224", 20261224}, {"1E99999", 1.7976931348623157e308},
      {"1E-99999", 0},       {"x12", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
  }
  // Out of a double's range by their digits rather than by the exponent.
  EXPECT_EQ(NumericValue("." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(NumericValue("." + std::string(400, '0') + "1E+5"), 0.0);
  // Taken together this is 1E+390, still too large, so the result is the lowest finite double.
  EXPECT_EQ(NumericValue("-1" + std::string(400, '0') + "E-10"), -1.7976931348623157e308);
}

}  // namespace
