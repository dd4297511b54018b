// A damaged record of the previous release's contact file, converted.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/legacy_contact_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LegacyContactRecord old;
  std::memset(&old, ' ', sizeof old);
  std::memcpy(&old, data, size < sizeof old ? size : sizeof old);
  ConvertedRecord(old, "2026-12-24 07:30:00");
  return 0;
}
