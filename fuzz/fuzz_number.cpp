// Numbers typed or stored as text (a passcode, a stamp's seconds), read and printed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/number_format.h"
#include "settings/startup_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double value = NumericValue(text);
  NumberText(value);
  PrintedNumber(value);
  PasscodeValue(text);
  return 0;
}
