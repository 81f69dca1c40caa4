// The Mercator ordinate and its inverse.
#pragma once

// Mercator y of a latitude in radian units; a latitude beyond 85 degrees is
// returned unchanged so that such points land off the map. Uses the fast
// table while FastTrig holds.
float MercatorOrdinate(float lat);

// The latitude of a Mercator y, always exact; |y| > 85 is returned unchanged.
float MercatorLatitude(float y);
