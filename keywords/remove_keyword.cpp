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

// The other keywords are written to tempkeys.$$$, which then replaces KEYWORD.DAT in one
// rename: at no moment is KEYWORD.DAT missing or half written. A sharing conflict at any
// step makes the whole copy again; so does a change another copy stored between the close
// and the rename, which the rename then refuses, so that change is kept. The keyword
// removed is the one picked, wherever it now is; false when it is no longer in the file
// (another copy removed it), which is then left alone.
bool RemoveFromKeywordFile(long picked, const KeywordRecord& removed) {
  bool present = false;
  Trapped([&] {
    const std::string keywordFile = KeywordFileName();
    const std::string workFile = DataPath + "tempkeys.$$$";
    const FileNumber keywords = OpenRandom(keywordFile, kKeywordLength);
    const FileIdentity read = IdentityOf(keywords);
    const long count = RecordCount(keywords);
    const long k = FindKeywordAsRead(keywords, picked, removed);
    present = k != 0;
    if (!present) {
      CloseAllFiles();
      return;
    }
    const FileNumber work = CreateRandom(workFile, kKeywordLength);
    // A damaged file's partial record at the end stays behind the others.
    CopyRecords(keywords, 1, k - 1, work);
    CopyRecords(keywords, k + 1, count, work);
    CopyTail(keywords, work);
    CloseAllFiles();
    ReplaceFile(workFile, keywordFile, read);
  });
  return present;
}

}  // namespace

void RemoveKeyword() {
  const long k = PickKeyword(" REMOVE WHAT ? ");
  if (k == 0) return;
  const KeywordRecord removed = ReadKeyword(k);
  if (!RemoveFromKeywordFile(k, removed)) return;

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
  if (!AskYesNo()) return;
  PrintAt(12, 62, "ARE YOU SURE (y/N)");
  if (!AskYesNo()) return;
  ReplaceKeywordInRecords(removed.text.Text(), "");
}
