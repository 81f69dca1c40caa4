// The Mercator ordinate y = ln tan(45 + lat/2) in radian units, and back.
#include "projection/mercator.h"

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"

constexpr float MercatorExactLimit = 85;  // beyond it latitudes pass unchanged

float MercatorOrdinate(float lat) {
  if (Projection.FastTrig) return FastMercator(lat);
  if (std::isnan(lat) || std::fabs(lat) > MercatorExactLimit) return lat;
  const ProjectionState& p = Projection;
  return static_cast<float>(std::log(std::tan(double(p.HalfDegToRad) * lat + p.QuarterPi)));
}

float MercatorLatitude(float y) {
  if (std::isnan(y) || std::fabs(y) > MercatorExactLimit) return y;
  const ProjectionState& p = Projection;
  return static_cast<float>((std::atan(std::exp(double(y))) - p.QuarterPi) / p.HalfDegToRad);
}
