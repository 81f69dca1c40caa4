// The window, projected bounds and screen scaling.
#pragma once

#include <cmath>
#include <cstdint>

#include "projection/polyline.h"
#include "projection/single.h"

// Puts the window's corners in order and widens an empty window.
void NormaliseWindow();

// Widens the window about its middle until its projected shape matches the
// screen's (None and Mercator only).
void AdaptWindow();

// Screen column of a projected x and row of a projected y, truncated toward
// zero and held within the 16-bit range.
int16_t ScreenX(float x);
int16_t ScreenY(float y);

// The pixel mapping of ScreenX and ScreenY with its offsets and scales taken
// from ProjectionState once, for loops that convert many points while the
// window and the scales stay as they are. Every value is held within the
// single range, as ScreenX and ScreenY hold theirs.
struct ScreenMapping {
  double XMin;    // projected x of column 0
  double XScale;  // pixels per projected x unit
  double YMax;    // projected y of row 0
  double YScale;  // pixels per projected y unit
};
ScreenMapping CurrentScreenMapping();

// trunc(pixel) within -32768..32767, NaN to -32768: clamping first makes the
// truncating conversion exact, and the same integer as truncating first.
inline int16_t SaturatedPixel(double pixel) {
  const double low = std::isgreater(pixel, -32768.0) ? pixel : -32768.0;  // NaN fails: -32768
  const double held = std::isless(low, 32767.0) ? low : 32767.0;
  return int16_t(int32_t(held));
}

inline int16_t MappedX(const ScreenMapping& m, float x) {
  return SaturatedPixel((double(Single(x)) - m.XMin) * m.XScale);
}
inline int16_t MappedY(const ScreenMapping& m, float y) {
  return SaturatedPixel((m.YMax - double(Single(y))) * m.YScale);
}
// The same for a finite coordinate, which needs no holding.
inline int16_t MappedFiniteX(const ScreenMapping& m, float x) {
  return SaturatedPixel((double(x) - m.XMin) * m.XScale);
}
inline int16_t MappedFiniteY(const ScreenMapping& m, float y) {
  return SaturatedPixel((m.YMax - double(y)) * m.YScale);
}

// Widens XMin..YMax to cover the visible points of a polyline.
void AccumulateBounds(const Polyline& line);

float MinSingle(float a, float b);  // a when a < b, else b
float MaxSingle(float a, float b);  // a when a > b, else b

// ScreenX and ScreenY before truncation, for lines handed on with their
// finer end points (HandFineEnds).
double FineScreenX(float x);
double FineScreenY(float y);
