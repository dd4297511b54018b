#include <string>

#include "keywords/keyword_file.h"
#include "keywords/keyword_list.h"
#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

// Whether the picked keyword is still in the file, wherever it now is (another copy may
// have removed it meanwhile, when it is left alone).
bool StillThere(long picked, const KeywordRecord& removed) {
  bool present = false;
  Trapped([&] {
    const FileNumber keywords = OpenRandom(KeywordFileName(), kKeywordLength);
    present = FindKeywordAsRead(keywords, picked, removed) != 0;
    CloseAllFiles();
  });
  return present;
}

}  // namespace

// The keyword leaves KEYWORD.DAT and, when the user says so, the contacts, in one step
// once the questions are answered: a kill never leaves the keyword gone from the list
// but not from the contacts asked for. The keyword removed is the picked one, wherever it
// now is; nothing in KEYWORD.DAT is touched when it is gone.
void RemoveKeyword() {
  const long k = PickKeyword(" REMOVE WHAT ? ");
  if (k == 0) return;
  const KeywordRecord removed = ReadKeyword(k);
  if (!StillThere(k, removed)) return;

  const ColourSchemeItems& c = ColourScheme;
  SetColour(c.infoFg, c.infoBg);
  PrintAt(24, 1, std::string(kScreenCols, ' '));
  DrawBox(2, 61, 23, 80, 0, 2, c.infoFg, c.infoBg, 1);
  PrintAt(3, 62, removed.text.Text());
  PrintAt(4, 62, "Has been removed");
  PrintAt(5, 62, "from keyword list.");
  PrintAt(7, 62, "Would you also");
  PrintAt(8, 62, "like it removed");
  PrintAt(9, 62, "from all your");
  PrintAt(10, 62, "records ? (y/N)");
  bool fromRecords = AskYesNo();
  if (fromRecords) {
    PrintAt(12, 62, "ARE YOU SURE (y/N)");
    fromRecords = AskYesNo();
  }
  long carrying = 0;
  Trapped([&] {
    const FileNumber keywords = OpenRandom(KeywordFileName(), kKeywordLength);
    if (const long at = FindKeywordAsRead(keywords, k, removed)) RemoveRecord(keywords, at);
    if (fromRecords) carrying = ChangeKeywordInRecords(removed.text.Text(), "");
    CloseAllFiles();
  });
  if (fromRecords && carrying == 0) TimedPause(2);
}
