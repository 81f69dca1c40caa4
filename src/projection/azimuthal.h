// The azimuthal area-preserving projection, north polar aspect, unit sphere.
// The south aspect is the north one applied to (180 - lon, -lat).
#pragma once

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "projection/single.h"

// The distance of a finite latitude from the pole: the only way it enters
// the plane coordinates. Uses the fast table while FastTrig holds.
inline float AzimuthalRadius(float lat) {
  const ProjectionState& p = Projection;
  if (p.FastTrig) return 2 * FastSin(Single(45 - 0.5 * lat));
  return float(2 * std::sin(p.QuarterPi - double(lat) * p.HalfDegToRad));
}

// Plane coordinates: the north pole is the origin, longitude 0 points down.
// Uses the fast table while FastTrig holds. Inline: map drawing calls it for
// every point.
inline void AzimuthalXY(float lon, float lat, float& x, float& y) {
  const ProjectionState& p = Projection;
  if (!BothFinite(lon, lat)) {
    x = y = NotANumber;
    return;
  }
  const float r = AzimuthalRadius(lat);
  if (p.FastTrig) {
    float sine = 0, cosine = 0;
    FastSinCos(lon, sine, cosine);
    x = sine * r;
    y = cosine * -r;
    return;
  }
  const float lambda = Single(double(lon) * p.DegToRad);
  x = float(std::sin(lambda) * r);
  y = float(std::cos(lambda) * -r);
}

// The inverse of AzimuthalXY.
void AzimuthalInverse(float x, float y, float& lon, float& lat);
