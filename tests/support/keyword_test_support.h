// Shared by the keyword tests: KEYWORD.DAT written and read as 14-character texts, and
// which of the numbered keywords a keyword column shows.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/contact_fixtures.h"

// A keyword as KEYWORD.DAT and the contacts' slots hold it: 14 characters.
inline std::string Kw(std::string text) {
  text.resize(14, ' ');
  return text;
}

class KeywordTest : public ContactFileTest {
 protected:
  void StoreKeywords(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& t : texts) bytes += Kw(t);
    dir_.Write("KEYWORD.DAT", bytes);
  }
  // KEYWORD.DAT as texts, each of 14 characters (a partial tail left out).
  std::vector<std::string> StoredKeywords() const {
    const std::string bytes = dir_.Read("KEYWORD.DAT");
    std::vector<std::string> texts;
    for (std::size_t at = 0; at + 14 <= bytes.size(); at += 14) texts.push_back(bytes.substr(at, 14));
    return texts;
  }
  static std::vector<std::string> Padded(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts) out.push_back(Kw(t));
    return out;
  }

  // "Keyword 01" ... in order.
  static std::vector<std::string> NumberedKeywords(int n) {
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "Keyword %02d", i);
      texts.push_back(text);
    }
    return texts;
  }
  // The numbers of the NumberedKeywords a column shows on rows 4 to 21.
  static std::vector<int> ShownKeywordNumbers(int column = 65) {
    std::vector<int> numbers;
    for (int row = 4; row <= 21; ++row) {
      const std::string text = ScreenBytes(row, column, column + 9);
      if (text.rfind("Keyword ", 0) == 0) numbers.push_back(std::stoi(text.substr(8)));
    }
    return numbers;
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }
};
