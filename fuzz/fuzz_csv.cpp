// CSV files: the rows, then the contacts, as import does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/csv.h"
#include "exchange/exchange_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    ReadCsvRows(text);
  } catch (const ExchangeError&) {
  }
  ImportTally tally;
  try {
    ContactsOfCsv(text, tally);
  } catch (const ExchangeError&) {
  }
  return 0;
}
