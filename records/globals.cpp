/*
 * Gives the shared variables their starting values; both current records become spaces, not zero
 * bytes.
 */
#include "records/globals.h"

void ResetGlobals() {
  DataPath.clear();
  ScratchPath.clear();
  EditorCommand = "EDIT";
  EditorCommandAsTyped.clear();
  SearchText.clear();
  ColourScheme = kDefaultColourScheme;
  CurrentContact.Blank();
  CurrentKeyword.text.Clear();
  LastStamp.clear();
}
