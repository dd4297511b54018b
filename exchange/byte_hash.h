// A 64-bit hash of bytes (FNV-1a) and its 16 hex digits: for names made from a contact's
// key and for telling whether a file changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `hash` carries on from the bytes before, so that a text hashed piece by piece hashes as
// it would whole.
inline std::uint64_t BytesHash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

inline std::string HashHex(std::uint64_t hash) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 15];
  return text;
}
