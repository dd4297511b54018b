// CONTACT.DAT files of any size for the benchmarks: individuals and organizations,
// public and personal, every field filled as a user would, from a fixed seed.
#pragma once

#include <string>

// The bytes of a CONTACT.DAT with `n` contacts; `sorted` puts them in filing-name order.
std::string GenerateContacts(long n, unsigned seed, bool sorted);
void WriteContactFile(const std::string& hostPath, long n, unsigned seed, bool sorted);
