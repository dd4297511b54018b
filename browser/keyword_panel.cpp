#include "browser/keyword_panel.h"

#include "platform/console.h"
#include "records/globals.h"
#include "screen/box.h"

// So far only the empty panel: the keywords themselves, and picking one, come with the
// keyword system. Any other call leaves the result as it was, as leaving with Esc does.
void KeywordBrowser(std::string& resultText, int& mode) {
  PrintAt(24, 1, std::string(kScreenCols, ' '));
  if (mode != 250 || resultText != "firstscreen") return;
  DrawBox(2, 61, 23, 80, 0, 1, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
  PrintAt(3, 65, "\x04 KEYWORDS \x04");
}
