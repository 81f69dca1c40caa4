// The Lambert conformal conic projection, one standard parallel (the
// midpoint's), on the unit sphere; the cone's apex is the origin.
#pragma once

// ConeConstant, ConeFactor and ConeScale for the current midpoint.
void SetUpLambert();

// The radius of a Mercator ordinate's arc: the only way it enters the plane
// coordinates.
float LambertRadius(float mercatorY);
// Plane coordinates from a longitude and a Mercator ordinate.
void LambertFromMercator(float lon, float mercatorY, float& x, float& y);

// Longitude (through the cone angle) and latitude of a plane point.
void LambertInverse(float x, float y, float& lon, float& lat);
