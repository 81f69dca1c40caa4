// The orthographic projection: the unit sphere seen from above the midpoint.
#pragma once

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "projection/single.h"

// ViewMatrix and InverseViewMatrix for the current midpoint.
void SetUpOrthographic();

// Unit-sphere coordinates of a point (degrees). Uses the fast table while
// FastTrig holds. Inline: map drawing calls it for every point of a text or
// compact map.
inline void ToSphere(float lon, float lat, float& sphereX, float& sphereY, float& sphereZ) {
  const ProjectionState& p = Projection;
  if (!BothFinite(lon, lat)) {  // no direction: sin and cos of infinity are invalid
    sphereX = sphereY = sphereZ = NotANumber;
    return;
  }
  if (p.FastTrig) {
    float sinLat = 0, cosLat = 0, sinLon = 0, cosLon = 0;
    FastSinCos(lat, sinLat, cosLat);
    FastSinCos(lon, sinLon, cosLon);
    sphereX = cosLon * cosLat;
    sphereY = sinLon * cosLat;
    sphereZ = sinLat;
    return;
  }
  const float lambda = Single(double(lon) * p.DegToRad);
  const float phi = Single(double(lat) * p.DegToRad);
  const float h = float(std::cos(phi));
  sphereX = float(std::cos(lambda) * h);
  sphereY = float(std::sin(lambda) * h);
  sphereZ = float(std::sin(phi));
}

// Plane coordinates and depth (+1 at the midpoint, 0 on the horizon) of a
// unit-sphere point. Inline: map drawing calls it for every point.
inline void RotateToView(float sphereX, float sphereY, float sphereZ, float& x, float& y, float& depth) {
  // An infinite component times a zero matrix element has no value.
  if (!BothFinite(sphereX, sphereY) || !std::isfinite(sphereZ)) {
    x = y = depth = NotANumber;
    return;
  }
  const float(&m)[3][3] = Projection.ViewMatrix;
  // The east row's Z element is zero.
  x = Single(double(m[1][1]) * sphereY + double(m[1][0]) * sphereX);
  y = Single(double(m[2][2]) * sphereZ + double(m[2][1]) * sphereY + double(m[2][0]) * sphereX);
  depth = Single(double(m[0][2]) * sphereZ + double(m[0][1]) * sphereY + double(m[0][0]) * sphereX);
}

// Longitude (-180 < lon <= 180) and latitude of the direction (X, Y, Z),
// which need not be of unit length.
void FromSphere(float sphereX, float sphereY, float sphereZ, float& lon, float& lat);

// The sphere point in front of the plane point (x, y), or the horizon point
// in its direction outside the unit disc; sets Depth.
void OrthographicInverse(float x, float y, float& lon, float& lat);
