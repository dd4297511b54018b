/*
 * Turns single keys from WaitKey into yes/no answers and letter choices, and hands lines and
 * pauses to the keyboard layer. An unexpected key gives AskYesNo false but AskNoYes true.
 */
#include "screen/prompts.h"

namespace {
char UpperAscii(std::uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

char WaitForLetterOf(std::string_view letters, bool escEnds) {
  for (;;) {
    const DosKey key = WaitKey();
    // An extended key's code is no character, so it must be dropped before the comparison with
    // letters.
    if (key.Extended()) continue;
    if (escEnds && key == keys::Esc) return 27;
    const char typed = UpperAscii(key.code);
    // With no letters to match, only Esc can end the wait, and only if escEnds is set.
    for (char letter : letters) {
      if (UpperAscii(static_cast<std::uint8_t>(letter)) == typed) return typed;
    }
  }
}
}  // namespace

bool AnswerIsYes(DosKey key) { return !key.Extended() && UpperAscii(key.code) == 'Y'; }
bool AnswerIsNo(DosKey key) { return !key.Extended() && UpperAscii(key.code) == 'N'; }

bool AskYesNo() { return AnswerIsYes(WaitKey()); }
bool AskNoYes() { return !AnswerIsNo(WaitKey()); }

char WaitForLetter(std::string_view letters) { return WaitForLetterOf(letters, false); }
char WaitForLetterOrEsc(std::string_view letters) { return WaitForLetterOf(letters, true); }

std::string InputLine() { return ReadLine(); }

void TimedPause(double seconds) { Pause(seconds); }
