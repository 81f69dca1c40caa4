// The fast trig table TRIG3.BIN: Mercator ordinates and sines of 0 to 90
// degrees in steps of 0.01, looked up instead of computed while FastTrig holds.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "projection/projection_state.h"
#include "projection/single.h"

constexpr int32_t TrigTableBytes = 36004;  // TrigTableEntries singles

// Takes two heap blocks and fills them from the file; FastTrig tells whether
// it worked. A missing, short or damaged file or too little memory is silent.
// A plain name missing here is taken from the installed data directory.
void LoadTrigTable(std::string_view fileName);
// Gives the tables back and clears FastTrig; nothing when they are not held.
void FreeTrigTable();

// --- The lookups, inline: map drawing makes them for every point ----------------

constexpr int Quadrant = TrigTableEntries - 1;  // index of 90 degrees
constexpr int HalfTurn = 2 * Quadrant;          // index of 180 degrees

// Rounds to the nearest integer, ties to even, as nearbyint does in the
// rounding mode the program never changes, for |v| < 2^51: the sum lands
// where doubles are one apart. Inline, where nearbyint is a library call.
inline double RoundEven(double v) {
  constexpr double Shift = 6755399441055744.0;  // 1.5 * 2^52
  return (v + Shift) - Shift;
}

// round(100 * degrees), ties to even, as a table index; degrees within a half turn.
inline int TableIndex(double degrees) { return int(RoundEven(100 * degrees)); }

// Reduces by whole turns into -180 < a <= 180. Subtracting 360 from a single
// is exact for every angle where a turn still makes a difference; fmod gives
// the same result at once for large angles.
inline double ReduceDegrees(float a) {
  double d = a;
  if (std::fabs(d) > 720) d = std::fmod(d, 360.0);
  while (d >= 180) d -= 360;
  while (d <= -180) d += 360;
  return d;
}

// With i = round(100 a) in -18000..18000, each quadrant reads the sine
// table forwards or backwards.
inline float FastSin(float degrees) {
  const float* s = Projection.SineTable;
  if (degrees >= 0 && degrees <= 90) return s[TableIndex(degrees)];  // the first quadrant, as it is
  if (!std::isfinite(degrees)) return NotANumber;
  const int i = TableIndex(ReduceDegrees(degrees));
  if (i >= 0) return i <= Quadrant ? s[i] : s[HalfTurn - i];
  return i >= -Quadrant ? -s[-i] : -s[i + HalfTurn];
}

inline float FastCos(float degrees) {
  if (!std::isfinite(degrees)) return NotANumber;
  const float* s = Projection.SineTable;
  const int i = TableIndex(ReduceDegrees(degrees));
  if (i >= 0) return i <= Quadrant ? s[Quadrant - i] : -s[i - Quadrant];
  return i >= -Quadrant ? s[i + Quadrant] : -s[-Quadrant - i];
}

// Both at once, the same values as FastSin and FastCos.
inline void FastSinCos(float degrees, float& sine, float& cosine) {
  if (!std::isfinite(degrees)) {
    sine = cosine = NotANumber;
    return;
  }
  const float* s = Projection.SineTable;
  // Within a half turn either way the angle needs no reduction.
  const int i = TableIndex(degrees > -180 && degrees < 180 ? double(degrees) : ReduceDegrees(degrees));
  if (i >= 0) {
    sine = i <= Quadrant ? s[i] : s[HalfTurn - i];
    cosine = i <= Quadrant ? s[Quadrant - i] : -s[i - Quadrant];
  } else {
    sine = i >= -Quadrant ? -s[-i] : -s[i + HalfTurn];
    cosine = i >= -Quadrant ? s[i + Quadrant] : -s[-Quadrant - i];
  }
}

// The table Mercator ordinate of a latitude.
inline float FastMercator(float lat) {
  const float* table = Projection.MercatorTable;
  if (std::isnan(lat)) return lat;
  const double hundredths = 100 * std::fabs(double(lat));
  // Past 90 degrees the table ends; such latitudes pass unchanged, as the
  // exact ordinate does beyond 85.
  if (hundredths > Quadrant + 1) return lat;
  const double scaled = RoundEven(hundredths);
  if (scaled > Quadrant) return lat;
  const float entry = table[int(scaled)];
  return lat < 0 ? -entry : entry;
}

int16_t IntSign(int16_t value);  // -1, 0 or +1
