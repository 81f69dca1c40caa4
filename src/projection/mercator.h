// The Mercator ordinate and its inverse.
#pragma once

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"

constexpr float MercatorExactLimit = 85;  // beyond it latitudes pass unchanged

// Mercator y of a latitude in radian units; a latitude beyond 85 degrees is
// returned unchanged so that such points land off the map. Uses the fast
// table while FastTrig holds. Inline: map drawing calls it for every point.
inline float MercatorOrdinate(float lat) {
  if (Projection.FastTrig) return FastMercator(lat);
  if (std::isnan(lat) || std::fabs(lat) > MercatorExactLimit) return lat;
  const ProjectionState& p = Projection;
  return static_cast<float>(std::log(std::tan(double(p.HalfDegToRad) * lat + p.QuarterPi)));
}

// The latitude of a Mercator y, always exact; |y| > 85 is returned unchanged.
float MercatorLatitude(float y);
