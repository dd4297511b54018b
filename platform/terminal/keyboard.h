// Keys as the program sees them: DOS key codes. An ordinary key is one character
// (Enter 13, Tab 9, Esc 27, Backspace 8, printable characters as CP437 bytes); an
// extended key is code 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct DosKey {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  bool Extended() const { return code == 0; }
  bool operator==(const DosKey&) const = default;
};

namespace keys {
constexpr DosKey Char(std::uint8_t c) { return DosKey{c, 0}; }
constexpr DosKey Scan(std::uint8_t s) { return DosKey{0, s}; }
constexpr DosKey Enter = Char(13), Tab = Char(9), Esc = Char(27), Backspace = Char(8),
                 Space = Char(32);
constexpr DosKey Up = Scan(72), Down = Scan(80), Left = Scan(75), Right = Scan(77),
                 Home = Scan(71), End = Scan(79), PgUp = Scan(73), PgDn = Scan(81),
                 Ins = Scan(82), Del = Scan(83), F11 = Scan(133), F12 = Scan(134),
                 ShiftF1 = Scan(84);
// F1 to F10.
constexpr DosKey F(int n) { return Scan(static_cast<std::uint8_t>(58 + n)); }
}  // namespace keys

// Where keys come from: the terminal, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key; waits up to timeoutMs (0: only look, -1: wait as long as it takes).
  virtual std::optional<DosKey> NextKey(int timeoutMs) = 0;
};

void SetKeySource(KeySource* source);
KeySource& Keys();

// Waits for a key (the screen is brought up to date first).
DosKey WaitKey();
// A key that is waiting, taken; none if nothing was pressed. Never waits.
std::optional<DosKey> PollKey();
// Whether a key is waiting, leaving it for the next read.
bool KeyWaiting();
// Waits `seconds`, or less when a key is pressed; that key stays unread.
void Pause(double seconds);
// Reads a line with echo at the cursor in the current colours until Enter; Backspace
// edits. The text stays on the cursor's row: typing stops at column 80.
std::string ReadLine();
// Forgets a key held back by KeyWaiting or Pause (for tests that reset the machine).
void ResetKeyboard();

// A single-line description of a key for test messages ("Enter", "F5", "'a'").
std::string KeyName(DosKey key);
