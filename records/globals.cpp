#include "records/globals.h"

void ResetGlobals() {
  DataPath.clear();
  ScratchPath.clear();
  EditorCommand = "EDIT";
  EditorCommandAsTyped.clear();
  SearchText.clear();
  ColourScheme = ColourSchemeItems{0, 7, 15, 5, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 11, 14};
  CurrentContact.Blank();
  CurrentKeyword.text.Clear();
  LastStamp.clear();
}
