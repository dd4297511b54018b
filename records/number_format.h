// How numbers are written: the general numeric form of a single-precision number.
#pragma once

#include <string>

// Sign position (a space, or "-"), at most seven significant digits, no leading zero
// before the point, no trailing zeros, no point for a whole value: " 600.5", " 3600",
// " .05", "-2".
std::string NumberText(double value);
// As printed on the screen: NumberText followed by a space (" 1234 ").
std::string PrintedNumber(double value);
// The number at the start of a text, read the way the stored files always were: blanks skipped,
// an optional sign, digits and one point, an exponent; 0 when there is none.
double NumericValue(const std::string& text);
