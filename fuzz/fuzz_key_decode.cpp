// Terminal input: bytes as ncurses hands them over, 0xFE a pause, 0xFD n the key code
// KEY_MIN + n; the first byte picks UTF-8 or a single-byte locale.
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal/key_decode.h"

namespace {
char32_t Latin1(unsigned char c) { return c == 0x81 ? 0 : c; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  InputDecoder decoder(data[0] & 1 ? Latin1 : nullptr);
  for (std::size_t i = 1; i < size; ++i) {
    int input = data[i];
    if (input == 0xFE) {
      input = kInputPause;
    } else if (input == 0xFD && i + 1 < size) {
      input = KEY_MIN + data[++i] * 2;
    }
    decoder.Feed(input);
    if (input == kInputPause && decoder.Pending()) std::abort();  // a pause ends every key
  }
  if (size >= 5) {
    const wint_t ch = static_cast<wint_t>(data[1] | data[2] << 8 | data[3] << 16 | std::uint32_t(data[4]) << 24);
    DecodeKey(data[0] & 2 ? KEY_CODE_YES : OK, ch);
  }
  DecodeNamedKey(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
