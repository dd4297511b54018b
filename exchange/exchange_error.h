// What goes wrong with a file brought in: where (the line, 0 when the whole file) and why.
#pragma once

#include <stdexcept>
#include <string>

class ExchangeError : public std::runtime_error {
 public:
  ExchangeError(long line, const std::string& message) : std::runtime_error(message), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};
