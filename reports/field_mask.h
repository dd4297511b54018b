// Which field groups a complete-records report leaves out, and whether it is an HTML
// page: one character per position, "_" for a removed group, "Y" last for HTML.
#pragma once

#include <string>

using FieldMask = std::string;

// Every group kept, plain text.
inline const FieldMask kFullFieldMask = "oxxxxxxxxxo";

// Positions, counted from 1 as the field menu lists them one row apart.
namespace mask {
constexpr int kPhoneAndFax = 2, kAddress1 = 3, kAddress2 = 4, kCityStateZip = 5, kEmail = 6,
              kUrl = 7, kKeywords = 8, kNotes1 = 9, kNotes2 = 10, kHtml = 11;
}

// An empty mask (phone lists and labels) keeps everything and is plain.
inline bool FieldRemoved(const FieldMask& m, int position) {
  return m.size() >= static_cast<std::size_t>(position) && m[position - 1] == '_';
}
inline bool WantsHtml(const FieldMask& m) {
  return m.size() >= static_cast<std::size_t>(mask::kHtml) && m[mask::kHtml - 1] == 'Y';
}
