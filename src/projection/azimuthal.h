// The azimuthal area-preserving projection, north polar aspect, unit sphere.
// The south aspect is the north one applied to (180 - lon, -lat).
#pragma once

// The distance of a finite latitude from the pole: the only way it enters
// the plane coordinates.
float AzimuthalRadius(float lat);
// Plane coordinates: the north pole is the origin, longitude 0 points down.
// Uses the fast table while FastTrig holds.
void AzimuthalXY(float lon, float lat, float& x, float& y);

// The inverse of AzimuthalXY.
void AzimuthalInverse(float x, float y, float& lon, float& lat);
