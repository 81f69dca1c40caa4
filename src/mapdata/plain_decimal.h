// The fast number reader of text maps: plain decimals only.
#pragma once

#include <cstdint>

// Reads text..end as [+|-] digits [. digits]. True with the value that
// ReadNumber gives such a word (the correctly rounded double); false for
// every other word and for values beyond the single range, which the full
// reader then reads (or reports).
bool ReadPlainDecimal(const char* text, const char* end, double& value);
// The same for the word that starts at text and ends at the first blank or
// at end: the position after the word, or nullptr when the word is not a
// plain decimal (or lies beyond the single range).
const char* ReadPlainDecimalWord(const char* text, const char* end, double& value);

// The parts of ScanPlainDecimal.
inline constexpr double PlainPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxPlainDecimals = 22;               // 10^22 is the largest exact power of ten
constexpr uint64_t MaxPlainMantissa = 1ull << 53;  // every integer up to here is exact

// A checked word the exact road cannot read: the library's correctly
// rounded reading, within the single range; false otherwise.
bool LongPlainDecimal(const char* text, const char* end, double& value);

// Appends the digits from p on to mantissa; the position after them.
inline const char* AddPlainDigits(const char* p, const char* end, uint64_t& mantissa) {
  for (unsigned digit; p < end && (digit = unsigned(uint8_t(*p)) - '0') <= 9; ++p)
    mantissa = mantissa * 10 + digit;
  return p;
}

// The plain decimal that starts at text and ends at end or at a byte for
// which endsWord holds: the position after it, or nullptr. Inline, for a
// reader that knows what may follow a word.
template <typename EndsWord>
inline const char* ScanPlainDecimal(const char* text, const char* end, double& value, EndsWord endsWord) {
  const char* p = text;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  // Beyond 19 digits the mantissa may wrap; it is then not used.
  uint64_t mantissa = 0;
  const char* whole = p;
  p = AddPlainDigits(p, end, mantissa);
  const long wholeDigits = p - whole;
  if (wholeDigits == 0) return nullptr;
  long decimals = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    p = AddPlainDigits(p, end, mantissa);
    decimals = p - fraction;
    if (decimals == 0) return nullptr;
  }
  if (p != end && !endsWord(*p)) return nullptr;
  if (wholeDigits + decimals <= 19 && mantissa <= MaxPlainMantissa && decimals <= MaxPlainDecimals) {
    const double magnitude = double(mantissa) / PlainPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return p;
  }
  return LongPlainDecimal(text, p, value) ? p : nullptr;
}
