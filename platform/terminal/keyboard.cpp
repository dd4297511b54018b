/*
 * Gives callers blocking, polling and peeking access to keys from one installed source, and builds
 * timed pauses and line input on these. A single held key is shared state: peeking fills it, and
 * the next read takes it before asking the source again. Screen changes are presented before the
 * source is asked.
 */
#include "platform/terminal/keyboard.h"

#include <optional>

#include "platform/machine/clock.h"
#include "platform/terminal/console.h"

namespace {

// Used until a real source is installed: there are no keys, and a wait is a fault.
class NoKeys : public KeySource {
 public:
  std::optional<DosKey> NextKey(int) override { return std::nullopt; }
};

NoKeys noKeys;
KeySource* source = &noKeys;
std::optional<DosKey> heldKey;  // looked at but not yet read

}  // namespace

// Keeps only the pointer, so the source must outlive its use here; null brings back the keyless
// default. A key held from the previous source is dropped.
void SetKeySource(KeySource* s) {
  source = s ? s : &noKeys;
  heldKey.reset();
}

KeySource& Keys() { return *source; }

void ResetKeyboard() { heldKey.reset(); }

DosKey WaitKey() {
  if (heldKey) {
    DosKey k = *heldKey;
    heldKey.reset();
    return k;
  }
  PresentScreen();
  // A source may return without a key even from an unlimited wait, so ask again.
  for (;;) {
    if (auto k = source->NextKey(-1)) return *k;
  }
}

std::optional<DosKey> PollKey() {
  if (heldKey) {
    DosKey k = *heldKey;
    heldKey.reset();
    return k;
  }
  PresentScreen(true);
  return source->NextKey(0);
}

bool KeyWaiting() {
  if (heldKey) return true;
  PresentScreen(true);
  // Peeking has to take the key from the source, so it is kept here for the next read.
  heldKey = source->NextKey(0);
  return heldKey.has_value();
}

// A key ends the pause early and stays held for the next read. Even zero seconds checks for a key
// once.
void Pause(double seconds) {
  Clock& clock = TheClock();
  const double end = clock.Steady() + seconds;
  PresentScreen();
  while (!KeyWaiting()) {
    double left = end - clock.Steady();
    if (left <= 0) return;
    // Short naps keep keys responsive; 0.05 seconds sleeps about 0.02, 0.02 and 0.01.
    clock.Sleep(left < 0.02 ? left : 0.02);
  }
}

std::string ReadLine() {
  std::string line;
  ScreenModel& s = Screen();
  const int row = s.row;
  const int startCol = s.col;
  ShowCursor(true);
  for (;;) {
    Locate(row, startCol + static_cast<int>(line.size()));
    DosKey k = WaitKey();
    if (k == keys::Enter) break;
    if (k == keys::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        // The length has already shrunk, so this is the removed character's cell: from column 5,
        // "abc" blanks column 7.
        PutChar(row, startCol + static_cast<int>(line.size()), ' ');
      }
      continue;
    }
    if (k.Extended() || k.code < 32 || k.code == 127) continue;
    if (startCol + static_cast<int>(line.size()) > kScreenCols) continue;  // the row is full
    PutChar(row, startCol + static_cast<int>(line.size()), k.code);
    line += static_cast<char>(k.code);
  }
  ShowCursor(false);
  Locate(row, startCol + static_cast<int>(line.size()));
  NewLine();
  return line;
}

std::string KeyName(DosKey key) {
  if (!key.Extended()) {
    switch (key.code) {
      case 13: return "Enter";
      case 9: return "Tab";
      case 27: return "Esc";
      case 8: return "Backspace";
      case 32: return "Space";
      default:
        if (key.code > 32 && key.code < 127) return std::string("'") + static_cast<char>(key.code) + "'";
        return "char " + std::to_string(key.code);
    }
  }
  switch (key.scan) {
    case 72: return "Up";
    case 80: return "Down";
    case 75: return "Left";
    case 77: return "Right";
    case 71: return "Home";
    case 79: return "End";
    case 73: return "PgUp";
    case 81: return "PgDn";
    case 82: return "Ins";
    case 83: return "Del";
    case 133: return "F11";
    case 134: return "F12";
    case 84: return "Shift+F1";
    default:
      // Scan codes 59 to 68 run in order, so 68 gives F10.
      if (key.scan >= 59 && key.scan <= 68) return "F" + std::to_string(key.scan - 58);
      return "scan " + std::to_string(key.scan);
  }
}
