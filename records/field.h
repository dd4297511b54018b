// A fixed-width text field: exactly W bytes, no terminator.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t W>
struct Field {
  std::array<char, W> bytes;

  static constexpr std::size_t kWidth = W;

  // Copies from the left, cut at the width, the rest filled with spaces.
  void Set(std::string_view text) {
    std::size_t n = text.size() < W ? text.size() : W;
    for (std::size_t i = 0; i < n; ++i) bytes[i] = text[i];
    for (std::size_t i = n; i < W; ++i) bytes[i] = ' ';
  }
  void Clear() { Set({}); }
  // All W bytes.
  std::string Text() const { return std::string(bytes.data(), W); }
  // Without trailing spaces.
  std::string Trimmed() const {
    std::size_t n = W;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return std::string(bytes.data(), n);
  }
  // Without leading and trailing spaces.
  std::string Stripped() const {
    std::size_t first = 0, n = W;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    while (first < n && bytes[first] == ' ') ++first;
    return std::string(bytes.data() + first, n - first);
  }
  // Nothing but spaces.
  bool IsBlank() const {
    for (char c : bytes) {
      if (c != ' ') return false;
    }
    return true;
  }
  char operator[](std::size_t i) const { return bytes[i]; }
};
