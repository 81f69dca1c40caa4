// Orthographic projection: a rotation of the unit sphere that brings the
// midpoint to the depth axis, east and north to the plane's x and y.
#include "projection/orthographic.h"

#include <cmath>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "projection/single.h"

void SetUpOrthographic() {
  ProjectionState& p = Projection;
  const float lambda0 = Single(double(p.MidLongitude) * p.DegToRad);
  const float phi0 = Single(double(p.MidLatitude) * p.DegToRad);
  const double sinL = std::sin(lambda0), cosL = std::cos(lambda0);
  const double sinP = std::sin(phi0), cosP = std::cos(phi0);
  float(&m)[3][3] = p.ViewMatrix;
  m[0][0] = float(cosP * cosL);
  m[0][1] = float(cosP * sinL);
  m[0][2] = float(sinP);
  m[1][0] = float(-sinL);
  m[1][1] = float(cosL);
  m[1][2] = 0;
  m[2][0] = float(-sinP * cosL);
  m[2][1] = float(-sinP * sinL);
  m[2][2] = float(cosP);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p.InverseViewMatrix[i][j] = m[j][i];
}

void FromSphere(float sphereX, float sphereY, float sphereZ, float& lon, float& lat) {
  const ProjectionState& p = Projection;
  const double X = sphereX, Y = sphereY;
  const float rho = Single(std::sqrt(std::fmax(Y * Y + X * X, 0.0)));
  if (std::isgreater(rho, 1e-5))
    lat = Single(std::atan(double(sphereZ) / rho) / p.DegToRad);
  else
    lat = float(90 * SignTolerant(sphereZ));
  if (std::isgreater(std::fabs(X), 1e-5)) {
    lon = Single(std::atan(Y / X) / p.DegToRad);
    if (X < 0) lon = std::isless(Y, 0.0) ? float(lon - 180.0) : float(lon + 180.0);
  } else {
    lon = float(90 * SignTolerant(sphereY));
  }
}

void OrthographicInverse(float x, float y, float& lon, float& lat) {
  ProjectionState& p = Projection;
  // Infinite coordinates become the largest single: the same direction, and
  // no infinity meets a zero matrix element.
  const double px = Single(x), py = Single(y);
  const float d = Single(std::sqrt(std::fmax((1 - px * px) - py * py, 0.0)));
  p.Depth = d;
  const float(&t)[3][3] = p.InverseViewMatrix;
  const float X = Single(t[0][2] * py + t[0][1] * px + double(t[0][0]) * d);
  const float Y = Single(t[1][2] * py + t[1][1] * px + double(t[1][0]) * d);
  const float Z = Single(t[2][2] * py + double(t[2][0]) * d);  // element (3,2) is zero
  FromSphere(X, Y, Z, lon, lat);
}
