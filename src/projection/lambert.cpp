// Lambert conformal conic projection on a cone touching the sphere along the
// midpoint's parallel: rho = F tan(chi/2)^n, theta = n (lon - lon0), with
// the apex at the origin and the midpoint meridian along the negative y axis.
#include "projection/lambert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "projection/single.h"

// The cone degenerates at the equator (n is 0 and F infinite; within a
// hair of it a single keeps no digits of the plane's y), and at the poles
// tan(chi0/2) reaches 0 or turns negative, so the standard parallel is
// kept a hair away from them; the midpoint itself is left as the user
// gave it.
constexpr double LambertMinParallel = 0.01;
constexpr double LambertMaxParallel = 89.99;
// Keeps exp() of the inverse's formula within the double range.
constexpr double InverseMaxExponent = 700;

static double StandardParallel(float midLatitude) {
  const double magnitude = std::clamp(std::fabs(double(midLatitude)), LambertMinParallel, LambertMaxParallel);
  return std::signbit(midLatitude) ? -magnitude : magnitude;
}

void SetUpLambert() {
  ProjectionState& p = Projection;
  const float chi0 = Single(p.HalfPi - StandardParallel(p.MidLatitude) * p.DegToRad);
  const float n = float(std::cos(chi0));
  ConeConstant() = n;
  ConeFactor() = float(double(n) * p.DegToRad);
  ConeScale() = float(std::tan(chi0) / std::exp(n * std::log(std::tan(0.5 * chi0))));
}

// The cone angle is solved over the full circle (atan2), so that points on
// the far side of the apex, which a window wider than 180/n degrees puts on
// the screen, still get their longitude and latitude.
void LambertInverse(float x, float y, float& lon, float& lat) {
  const ProjectionState& p = Projection;
  const double n = ConeConstant(), f = ConeScale();
  if (std::isnan(x) || std::isnan(y)) {
    lon = lat = NotANumber;
    return;
  }
  if (std::fabs(x) <= 1e-5 && std::fabs(y) <= 1e-5) {
    // The apex is the pole on the midpoint's side.
    lon = 0;
    lat = n < 0 ? -90.0f : 90.0f;
    return;
  }
  // x = rho sin(theta), y = -rho cos(theta), and rho has the sign of F.
  const double theta = f < 0 ? std::atan2(-double(x), double(y)) : std::atan2(double(x), -double(y));
  const float rho = Single(std::hypot(double(x), double(y)));
  lon = Single(Single(theta) / ConeFactor() + p.MidLongitude);
  const double power = std::clamp(std::log(rho / std::fabs(f)) / n, -InverseMaxExponent, InverseMaxExponent);
  lat = Single((p.QuarterPi - std::atan(std::exp(power))) / p.HalfDegToRad);
}
