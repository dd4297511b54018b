// Runs the pointer selection or the field editor in the real terminal and shows what
// they returned, for tests/e2e/test_toolkit.sh.
//   toolkit_probe select      PointerSelect(3, 3, 22, 15, 1) over and over; row 24 shows
//                             "n=<calls> code=<code>"
//   toolkit_probe edit [TEXT] EditField on a 20-wide field at row 5, column 10, starting
//                             from TEXT each time; row 24 shows "n=<calls> exit=<code>
//                             hex=<the bytes returned>"
// With ROLVANE_PROBE_LOG set, every key wait appends the cursor as the model has it
// ("wait row=R col=C visible=V tall=T") to that file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "screen/edit_field.h"
#include "screen/pointer_select.h"

namespace {

class CursorLog : public KeySource {
 public:
  CursorLog(KeySource& keys, const char* path) : keys_(keys), path_(path) {}
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (path_ && timeoutMs != 0) {
      if (std::FILE* f = std::fopen(path_, "a")) {
        const ScreenModel& s = Screen();
        std::fprintf(f, "wait row=%d col=%d visible=%d tall=%d\n", s.row, s.col,
                     s.cursorVisible ? 1 : 0, s.cursorTall ? 1 : 0);
        std::fclose(f);
      }
    }
    return keys_.NextKey(timeoutMs);
  }

 private:
  KeySource& keys_;
  const char* path_;
};

void Status(const std::string& text) {
  SetColour(14, 0);
  PrintAt(24, 1, std::string(kScreenCols, ' '));
  PrintAt(24, 1, text);
}

void RunSelect() {
  SetColour(7, 1);
  ClearScreen();
  for (int row = 3; row <= 22; ++row) PrintAt(row, 5, "item " + std::to_string(row));
  Status("n=0 code=none");
  for (int n = 1;; ++n) {
    // The pointer stays where it was left; clear it so one pointer shows per call.
    SetColour(7, 1);
    for (int row = 3; row <= 22; ++row) PutChar(row, 3, ' ');
    const ActionCode code = PointerSelect(3, 3, 22, 15, 1);
    Status("n=" + std::to_string(n) + " code=" + std::to_string(code));
  }
}

void RunEdit(const std::string& initial) {
  SetColour(7, 1);
  ClearScreen();
  Status("n=0 exit=none");
  for (int n = 1;; ++n) {
    std::string text = initial;
    int exitCode = -1;
    SetColour(0, 7);
    EditField(0, text, 5, 10, 20, exitCode);
    std::string hex;
    for (unsigned char c : text) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", c);
      hex += pair;
    }
    Status("n=" + std::to_string(n) + " exit=" + std::to_string(exitCode) + " hex=" + hex);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "select" && mode != "edit") {
    std::fputs("usage: toolkit_probe select | edit [TEXT]\n", stderr);
    return 2;
  }
  try {
    StartTerminal();
    CursorLog log(Keys(), std::getenv("ROLVANE_PROBE_LOG"));
    SetKeySource(&log);
    if (mode == "select") RunSelect();
    RunEdit(argc > 2 ? argv[2] : "");
  } catch (const std::exception& e) {
    RestoreTerminal();
    std::fprintf(stderr, "toolkit_probe: %s\n", e.what());
    return 1;
  }
}
