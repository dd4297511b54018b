#include <string>

#include "contact_file/record_blocks.h"
#include "keywords/keyword_file.h"
#include "keywords/keyword_list.h"
#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

bool Carries(const ContactRecord& r, const Field<14>& keyword) {
  return r.keyword1.bytes == keyword.bytes || r.keyword2.bytes == keyword.bytes ||
         r.keyword3.bytes == keyword.bytes;
}

bool IsBlank(const Field<14>& keyword) { return keyword.Trimmed().empty(); }

}  // namespace

void ReplaceKeyword() {
  const long k = PickKeyword(" SELECT... ");
  if (k == 0) return;
  const KeywordRecord old = ReadKeyword(k);

  DrawBox(18, 61, 23, 80, 0, 1, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
  PrintAt(19, 63, " Replacement ?");
  const std::string replacement = AskKeywordText();
  KeywordRecord stored;
  stored.text.Set(replacement);
  // The user took a while to type: another copy of the program may have added, removed
  // or sorted keywords meanwhile. The picked keyword is replaced wherever it now is; when
  // it is gone the replacement is added, so no other keyword is ever written over. The
  // keyword file and the contacts go in together: a kill never leaves one without the other.
  long carrying = 0;
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    const long at = FindKeywordAsRead(file, k, old);
    PutRecord(file, at != 0 ? at : RecordCount(file) + 1, stored);
    DrawBox(2, 61, 23, 80, 0, 2, ColourScheme.keywordsFg, ColourScheme.keywordsBg, 1);
    carrying = ChangeKeywordInRecords(old.text.Text(), replacement);
    CloseAllFiles();
  });
  if (carrying == 0) TimedPause(2);
  PrintAt(17, 62, "working...");
  PresentScreen();
  SortKeywordFile();
  PrintAt(18, 62, "Done!");
  Beep();
  TimedPause(2);
}

// A blank slot holds no keyword, so a blank keyword (one can be stored) is carried by
// no contact: replacing it must not fill every empty slot of the file.
long ChangeKeywordInRecords(const std::string& oldKeyword, const std::string& newKeyword) {
  Field<14> old;
  old.Set(oldKeyword);
  Field<14> replacement;
  replacement.Set(newKeyword);

  const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
  long carrying = 0;
  if (!IsBlank(old)) {
    VisitRecords(file, [&](const ContactRecord& r, long) {
      carrying += Carries(r, old) ? 1 : 0;
      return false;
    });
  }
  if (carrying == 0) {
    PrintAt(13, 62, old.Text());
    PrintAt(14, 62, "not found...");
    return 0;
  }
  PrintAt(13, 62, PrintedNumber(static_cast<double>(carrying)));
  PrintAt(14, 62, "entries found...");
  PrintAt(16, 62, "Please wait...");
  PresentScreen();
  // The records are read a block at a time and changed in the file's own memory, so
  // the file is held once.
  VisitRecords(file, [&](const ContactRecord& r, long n) {
    if (!Carries(r, old)) return false;
    ContactRecord changed = r;
    for (Field<14>* slot : {&changed.keyword1, &changed.keyword2, &changed.keyword3})
      if (slot->bytes == old.bytes) *slot = replacement;
    PutRecord(file, n, changed);
    return false;
  });
  return carrying;
}

void ReplaceKeywordInRecords(const std::string& oldKeyword, const std::string& newKeyword) {
  long carrying = 0;
  Trapped([&] {
    carrying = ChangeKeywordInRecords(oldKeyword, newKeyword);
    CloseAllFiles();
  });
  if (carrying == 0) TimedPause(2);
}
