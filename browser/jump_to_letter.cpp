/*
 * Waits for one key in an information box, looks it up as an initial, and puts up a timed warning
 * when nothing is found.
 */
#include "browser/jump_to_letter.h"

#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/find_by_initial.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/error_trap.h"

long AskJumpLetter(const std::string& dosPath, bool upperCaseInWarning) {
  DrawBox(12, 25, 14, 55, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 1);
  PrintAt(13, 27, "Jump to letter -> (?)");
  const DosKey pressed = WaitKey();
  const char key = static_cast<char>(pressed.code);
  long found = 0;
  if (!pressed.Extended()) Trapped([&] { found = FindByInitial(dosPath, key); });
  if (found != 0) return found;
  // The cast through unsigned char keeps codes above 127 from reaching UpperCaseChar as negative
  // numbers; the lookup has already used the key as typed.
  const char shown = upperCaseInWarning ? static_cast<char>(UpperCaseChar(static_cast<unsigned char>(key))) : key;
  DrawBox(12, 25, 14, 55, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
  PrintAt(13, 27, std::string(" No records start with ") + shown + " !");
  Beep();
  TimedPause(2);
  return 0;
}
