#include "session/error_trap.h"

#include <cstdio>

#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"
#include "session/data_path.h"

namespace {

// Long enough that a waiting copy costs nothing, short enough that it starts at once
// when the other copy lets go.
constexpr double kRetryPause = 0.2;

}  // namespace

void ErrorTrap() {
  DrawBox(11, 5, 13, 57, 0, 2, 15, 1, 0);
  PrintAt(12, 8, "Network file in use - please wait. (ESC = local)");
  bool escape = false;
  for (int look = 0; look < 6; ++look) {
    if (auto key = PollKey(); key && *key == keys::Esc) escape = true;
  }
  AbandonAllFiles();
  if (escape) {
    DataPath = CurrentDirectoryPath();
    return;
  }
  Pause(kRetryPause);
}

int FatalError(const DosError& error) {
  AbandonAllFiles();
  RestoreTerminal();
  std::fprintf(stderr, "rolvane: %s (DOS error %d)\n", DosErrorMessage(error.number()).c_str(),
               error.number());
  if (!error.detail().empty()) std::fprintf(stderr, "rolvane: %s\n", error.detail().c_str());
  return 1;
}

int FatalError(const std::exception& error) {
  AbandonAllFiles();
  RestoreTerminal();
  std::fprintf(stderr, "rolvane: %s\n", error.what());
  return 1;
}
