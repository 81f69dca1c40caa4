// Rounding of the module's double expressions to stored singles.
#pragma once

#include <cmath>
#include <limits>

constexpr float LargestSingle = std::numeric_limits<float>::max();
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();

// A value beyond the single range becomes the largest single of its sign
// instead of overflowing; NaN stays NaN. Quiet comparisons keep NaN from
// raising the invalid-operation flag.
inline float Single(double value) {
  if (std::isgreater(value, LargestSingle)) return LargestSingle;
  if (std::isless(value, -LargestSingle)) return -LargestSingle;
  return static_cast<float>(value);
}

inline bool BothFinite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// -1, 0 or +1: the sign of v, 0 when |v| < 1e-5; NaN counts as no sign.
inline int SignTolerant(float v) {
  if (!std::isgreaterequal(std::fabs(double(v)), 1e-5)) return 0;
  return v > 0 ? 1 : -1;
}
