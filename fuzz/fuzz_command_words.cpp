// Command lines split into words, as the shell escape and the editor command do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CommandWords(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
