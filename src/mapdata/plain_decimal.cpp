// Plain decimals, correctly rounded. Up to 19 digits and 22 decimals the
// value is an exact integer divided by an exact power of ten, one correctly
// rounded division; longer words go to the library's reader:
// std::from_chars where the C++ library reads floating point with it, else
// strtod (the program never changes the C locale, so the point is ".").
#include "mapdata/plain_decimal.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <version>  // the library's feature macros
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#include <charconv>
#include <system_error>
#define GLOBRIX_FLOAT_FROM_CHARS 1
#endif

namespace {

constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactDecimals = 22;               // 10^22 is the largest exact power of ten
constexpr uint64_t MaxExactMantissa = 1ull << 53;  // every integer up to here is exact

// The library's correctly rounded reading of an already checked word.
bool LibraryDecimal(const char* text, const char* end, double& value) {
  if (*text == '+') ++text;  // neither reader wants to see "+" here
#ifdef GLOBRIX_FLOAT_FROM_CHARS
  auto [stop, error] = std::from_chars(text, end, value, std::chars_format::fixed);
  return error == std::errc() && stop == end;
#else
  constexpr size_t MaxWord = 255;  // a word never exceeds a line
  char word[MaxWord + 1];
  const size_t length = size_t(end - text);
  if (length > MaxWord) return false;
  std::memcpy(word, text, length);
  word[length] = '\0';
  char* stop = nullptr;
  errno = 0;
  value = std::strtod(word, &stop);
  return stop == word + length && errno == 0;  // out of range: the full reader decides
#endif
}

// Appends the digits from p on to mantissa; the position after them.
const char* AddDigits(const char* p, const char* end, uint64_t& mantissa) {
  for (unsigned digit; p < end && (digit = unsigned(uint8_t(*p)) - '0') <= 9; ++p)
    mantissa = mantissa * 10 + digit;
  return p;
}

}  // namespace

const char* ReadPlainDecimalWord(const char* text, const char* end, double& value) {
  const char* p = text;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  // Beyond 19 digits the mantissa may wrap; it is then not used.
  uint64_t mantissa = 0;
  const char* whole = p;
  p = AddDigits(p, end, mantissa);
  const long wholeDigits = p - whole;
  if (wholeDigits == 0) return nullptr;
  long decimals = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    p = AddDigits(p, end, mantissa);
    decimals = p - fraction;
    if (decimals == 0) return nullptr;
  }
  if (p != end && *p != ' ') return nullptr;
  if (wholeDigits + decimals <= 19 && mantissa <= MaxExactMantissa && decimals <= MaxExactDecimals) {
    const double magnitude = double(mantissa) / PowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return p;
  }
  double parsed = 0;
  if (!LibraryDecimal(text, p, parsed)) return nullptr;
  constexpr double Largest = double(std::numeric_limits<float>::max());
  if (!(parsed <= Largest && parsed >= -Largest)) return nullptr;
  value = parsed;
  return p;
}

bool ReadPlainDecimal(const char* text, const char* end, double& value) {
  return ReadPlainDecimalWord(text, end, value) == end;
}
