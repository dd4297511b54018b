/*
 * Gives numbered access to the colour items of the global ColourScheme, which other screen code
 * reads directly. ColourItem maps a number to a member, and ColourItemMaximum gives the limit for
 * the same numbering.
 */
#include "screen/colours.h"

#include <stdexcept>
#include <string>

void SetDefaultColours() {
  ColourScheme = kDefaultColourScheme;
}

// Returns a reference into ColourScheme, so assigning to the result changes the live colour. The
// table order is the numbering, and ColourItemMaximum relies on it too.
int& ColourItem(int n) {
  static constexpr int ColourSchemeItems::*kItems[16] = {
      &ColourSchemeItems::mainBarFg,       &ColourSchemeItems::mainBarBg,
      &ColourSchemeItems::altBarFg,        &ColourSchemeItems::altBarBg,
      &ColourSchemeItems::mainScreenFg,    &ColourSchemeItems::mainScreenBg,
      &ColourSchemeItems::keywordsFg,      &ColourSchemeItems::keywordsBg,
      &ColourSchemeItems::infoFg,          &ColourSchemeItems::infoBg,
      &ColourSchemeItems::warningFg,       &ColourSchemeItems::warningBg,
      &ColourSchemeItems::mainPointer,     &ColourSchemeItems::keywordsPointer,
      &ColourSchemeItems::personalRecords, &ColourSchemeItems::publicRecords,
  };
  if (n < 1 || n > 16) throw std::out_of_range("colour item " + std::to_string(n));
  return ColourScheme.*kItems[n - 1];
}

int ColourItemMaximum(int n) {
  // Items 2, 4, ..., 12 are the backgrounds of the bars and boxes.
  return n >= 1 && n <= 12 && n % 2 == 0 ? 7 : 15;
}
