// The Mercator ordinate y = ln tan(45 + lat/2) in radian units, and back.
#include "projection/mercator.h"

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"

float MercatorLatitude(float y) {
  if (std::isnan(y) || std::fabs(y) > MercatorExactLimit) return y;
  const ProjectionState& p = Projection;
  return static_cast<float>((std::atan(std::exp(double(y))) - p.QuarterPi) / p.HalfDegToRad);
}
