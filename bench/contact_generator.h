// CONTACT.DAT files of any size for the benchmarks: individuals and organizations,
// public and personal, every field filled as a user would, from a fixed seed.
#pragma once

#include <string>

// The bytes of a CONTACT.DAT with `n` contacts; `sorted` puts them in filing-name order.
std::string GenerateContacts(long n, unsigned seed, bool sorted);
void WriteContactFile(const std::string& hostPath, long n, unsigned seed, bool sorted);
// Replaces the file at `hostPath` with `bytes`.
void WriteFile(const std::string& hostPath, const std::string& bytes);
// The bytes of the KEYWORD.DAT that goes with a file of contacts: each keyword they carry
// once, in the order the program keeps the keyword file (by the text in capitals).
std::string CarriedKeywords(const std::string& contactBytes);
