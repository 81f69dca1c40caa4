// The module's global record, its defaults, the choice of projection and the
// dispatch of the forward and inverse projections to the projection families.
#include "projection/projection.h"

#include <cmath>
#include <numbers>

#include "projection/azimuthal.h"
#include "projection/lambert.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/single.h"

ProjectionState Projection;

void InitProjectionState() {
  ProjectionState& p = Projection;
  p.FastTrig = false;
  p.DegToRad = static_cast<float>(std::numbers::pi / 180);
  p.HalfPi = static_cast<float>(std::numbers::pi / 2);
  p.QuarterPi = static_cast<float>(std::numbers::pi / 4);
  p.HalfDegToRad = static_cast<float>(std::numbers::pi / 360);
  p.Projection = Mercator;
  p.MidLongitude = 0;
  p.MidLatitude = 0;
  p.Window = MapWindow{-200, 200, -80, 80};
  p.XScale = 1.0f;
  p.YScale = 1.0f;
}

void SetProjection(ProjectionKind kind) {
  ProjectionState& p = Projection;
  // A midpoint that is no number would spoil every constant derived from it.
  if (!std::isfinite(p.MidLongitude)) p.MidLongitude = 0;
  if (!std::isfinite(p.MidLatitude)) p.MidLatitude = 0;
  p.Projection = kind;
  switch (kind) {
    case Orthographic: SetUpOrthographic(); break;
    case Lambert: SetUpLambert(); break;
    case AzimuthalNorth:
    case AzimuthalSouth:
      // The pole on the side the window reaches further; a symmetric window
      // gets the north pole.
      p.Projection = std::isgreater(-p.Window.South, p.Window.North) ? AzimuthalSouth : AzimuthalNorth;
      p.MidLongitude = 0;
      p.MidLatitude = 0;
      break;
    default: break;
  }
}

void ProjectPoint(float lon, float lat, float& x, float& y) {
  switch (Projection.Projection) {
    case None:
      x = lon;
      y = lat;
      break;
    case Mercator:
      x = lon;
      y = MercatorOrdinate(lat);
      break;
    case Orthographic: {
      float sphereX, sphereY, sphereZ;
      ToSphere(lon, lat, sphereX, sphereY, sphereZ);
      RotateToView(sphereX, sphereY, sphereZ, x, y, Projection.Depth);
      break;
    }
    case Lambert: LambertFromMercator(lon, MercatorOrdinate(lat), x, y); break;
    case AzimuthalNorth: AzimuthalXY(lon, lat, x, y); break;
    case AzimuthalSouth: AzimuthalXY(Single(180.0 - lon), -lat, x, y); break;
    default: break;
  }
}

void InverseProject(float x, float y, float& lon, float& lat) {
  switch (Projection.Projection) {
    case None:
      lon = x;
      lat = y;
      break;
    case Mercator:
      lon = x;
      lat = MercatorLatitude(y);
      break;
    case Orthographic: OrthographicInverse(x, y, lon, lat); break;
    case Lambert: LambertInverse(x, y, lon, lat); break;
    case AzimuthalNorth: AzimuthalInverse(x, y, lon, lat); break;
    case AzimuthalSouth: {
      // Undoes the (180 - lon, -lat) of the forward projection.
      float northLon, northLat;
      AzimuthalInverse(x, y, northLon, northLat);
      lon = std::isless(northLon, 0.0f) ? Single(-180.0 - northLon) : Single(180.0 - northLon);
      lat = -northLat;
      break;
    }
    default: break;
  }
}
