// Azimuthal area-preserving projection, north polar aspect, on the unit
// sphere: radius 2 sin(chi/2) for the colatitude chi, longitude 0 downwards.
#include "projection/azimuthal.h"

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "projection/single.h"

void AzimuthalInverse(float x, float y, float& lon, float& lat) {
  const ProjectionState& p = Projection;
  if (std::isnan(x) || std::isnan(y)) {
    lon = lat = NotANumber;
    return;
  }
  // Infinite coordinates become the largest single, keeping their direction.
  const double px = Single(x), py = Single(y);
  float r;
  if (std::fabs(py) > 1e-5) {
    lon = Single(std::atan(-px / py) / p.DegToRad);
    if (py > 0) lon = px < 0 ? float(lon - 180.0) : float(lon + 180.0);
    r = Single(std::sqrt(py * py + px * px));
  } else {
    lon = float(90 * SignTolerant(x));
    r = float(std::fabs(px));
  }
  const double v = 0.5 * r;
  // The whole sphere lies within radius 2; there and beyond is the far pole.
  if (v >= 1) {
    lat = -90;
    return;
  }
  lat = Single(90 - std::atan(v / std::sqrt(1 - v * v)) / p.HalfDegToRad);
}
