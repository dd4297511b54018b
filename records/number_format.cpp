#include "records/number_format.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDigits = 7;  // significant digits of a single-precision number

}  // namespace

// Fixed notation while the seven rounded digits need no more than seven places before
// the point and seven after it (1234567, .0000001, .1234567); otherwise one digit, the
// rest after the point, and a two-digit exponent (1.234568E+07, 3.333333E-02, 1E-08).
std::string NumberText(double value) {
  float single = static_cast<float>(value);
  if (std::isnan(single) || single == 0.0f) return " 0";
  if (std::isinf(single)) single = std::copysign(FLT_MAX, single);

  std::string text = single < 0 ? "-" : " ";
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.*e", kDigits - 1,
                std::fabs(static_cast<double>(single)));
  // scientific is "d.dddddde+XX": the digits, then the exponent of the first one.
  std::string digits;
  digits += scientific[0];
  digits.append(scientific + 2, kDigits - 1);
  int exponent = std::atoi(scientific + kDigits + 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int length = static_cast<int>(digits.size());

  if (exponent >= kDigits || length - 1 - exponent > kDigits) {
    text += digits[0];
    if (length > 1) text += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
  }
  if (exponent < 0) return text + "." + std::string(-exponent - 1, '0') + digits;
  if (length <= exponent + 1) return text + digits + std::string(exponent + 1 - length, '0');
  return text + digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
}

std::string PrintedNumber(double value) { return NumberText(value) + " "; }

// Blanks, tabs and line feeds are skipped anywhere in the number, as VAL always did
// (VAL(" 12 34") is 1234); reading stops at the first other character that cannot
// continue it.
double NumericValue(const std::string& text) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && isBlank(text[i])) ++i;
  };
  auto isDigit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };

  std::string clean;
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') clean += '-';
    ++i;
  }
  bool point = false, anyDigit = false;
  // The power of ten of the first significant digit, before any exponent: it tells a
  // number too large for a double from one too small.
  long order = 0;
  bool significant = false;
  for (;; ++i) {
    skipBlanks();
    if (isDigit()) {
      clean += text[i];
      anyDigit = true;
      if (text[i] != '0' && !significant) {
        significant = true;
        order = point ? order - 1 : 0;
      } else if (!point && significant) {
        ++order;
      } else if (point && !significant) {
        --order;
      }
    } else if (!point && i < text.size() && text[i] == '.') {
      clean += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;

  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      ++i;
    }
    long exponent = 0;
    for (;; ++i) {
      skipBlanks();
      if (!isDigit()) break;
      if (exponent < 10000) exponent = exponent * 10 + (text[i] - '0');
    }
    clean += 'e';
    clean += negative ? "-" : "";
    clean += std::to_string(exponent);
    order += negative ? -exponent : exponent;
  }

  double value = 0;
  auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too small reads as 0; too large as the largest number rather than infinity.
    value = order > 0 ? (clean[0] == '-' ? -DBL_MAX : DBL_MAX) : 0.0;
  }
  return value;
}
