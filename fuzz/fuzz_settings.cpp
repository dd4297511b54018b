// A damaged PERSONAL.DAT: its colours taken back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "settings/settings_file.h"

// Lays the input over zeroed settings, so short input leaves zeros behind it and longer input is
// cut, then loads the colours.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PersonalSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::memcpy(&settings, data, size < sizeof settings ? size : sizeof settings);
  LoadColours(settings);
  return 0;
}
