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

}  // namespace

bool LongPlainDecimal(const char* text, const char* end, double& value) {
  double parsed = 0;
  if (!LibraryDecimal(text, end, parsed)) return false;
  constexpr double Largest = double(std::numeric_limits<float>::max());
  if (!(parsed <= Largest && parsed >= -Largest)) return false;
  value = parsed;
  return true;
}

const char* ReadPlainDecimalWord(const char* text, const char* end, double& value) {
  return ScanPlainDecimal(text, end, value, [](char c) { return c == ' '; });
}

bool ReadPlainDecimal(const char* text, const char* end, double& value) {
  return ReadPlainDecimalWord(text, end, value) == end;
}
