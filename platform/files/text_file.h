// Text files line by line: CR LF or LF endings, a last line without an ending included.
#pragma once

#include <cstdio>
#include <string>

class TextReader {
 public:
  // Throws DosError 53 (or 76, 75...) when the file cannot be opened.
  explicit TextReader(const std::string& dosPath);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // The next line without its ending; false at the end of the file.
  bool ReadLine(std::string& line);

 private:
  std::FILE* file_ = nullptr;
};

// Appends `line` and CR LF, creating the file when missing.
void AppendLine(const std::string& dosPath, const std::string& line);
