// The Lambert conformal conic projection, one standard parallel (the
// midpoint's), on the unit sphere; the cone's apex is the origin.
#pragma once

#include <algorithm>
#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "projection/single.h"

// Keeps exp() of the radius formulas within the single range: such radii
// lie far off any map.
constexpr double LambertMaxExponent = 80;

// ConeConstant, ConeFactor and ConeScale for the current midpoint.
void SetUpLambert();

// The radius of a Mercator ordinate's arc: the only way it enters the plane
// coordinates.
inline float LambertRadius(float mercatorY) {
  const double exponent =
      std::clamp(-double(ConeConstant()) * Single(mercatorY), -LambertMaxExponent, LambertMaxExponent);
  return Single(ConeScale() * std::exp(exponent));
}

// Plane coordinates from a longitude and a Mercator ordinate. Inline: map
// drawing calls it for every point.
inline void LambertFromMercator(float lon, float mercatorY, float& x, float& y) {
  const ProjectionState& p = Projection;
  if (!std::isfinite(lon) || std::isnan(mercatorY)) {
    x = y = NotANumber;
    return;
  }
  const float rho = LambertRadius(mercatorY);
  if (p.FastTrig) {
    const float theta = Single((double(lon) - p.MidLongitude) * ConeConstant());  // degrees
    float sine = 0, cosine = 0;
    FastSinCos(theta, sine, cosine);
    x = Single(double(rho) * sine);
    y = Single(-double(rho) * cosine);
  } else {
    const float theta = Single((double(lon) - p.MidLongitude) * ConeFactor());  // radians
    x = Single(rho * std::sin(theta));
    y = Single(-rho * std::cos(theta));
  }
}

// Longitude (through the cone angle) and latitude of a plane point.
void LambertInverse(float x, float y, float& lon, float& lat);
