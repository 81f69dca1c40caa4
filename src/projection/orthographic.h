// The orthographic projection: the unit sphere seen from above the midpoint.
#pragma once

// ViewMatrix and InverseViewMatrix for the current midpoint.
void SetUpOrthographic();

// Unit-sphere coordinates of a point (degrees). Uses the fast table while
// FastTrig holds.
void ToSphere(float lon, float lat, float& sphereX, float& sphereY, float& sphereZ);

// Plane coordinates and depth (+1 at the midpoint, 0 on the horizon) of a
// unit-sphere point.
void RotateToView(float sphereX, float sphereY, float sphereZ, float& x, float& y, float& depth);

// Longitude (-180 < lon <= 180) and latitude of the direction (X, Y, Z),
// which need not be of unit length.
void FromSphere(float sphereX, float sphereY, float sphereZ, float& lon, float& lat);

// The sphere point in front of the plane point (x, y), or the horizon point
// in its direction outside the unit disc; sets Depth.
void OrthographicInverse(float x, float y, float& lon, float& lat);
