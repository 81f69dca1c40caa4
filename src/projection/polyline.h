// Polyline: up to PolylineCapacity projected points, shared by the grid and
// border drawing and by AccumulateBounds.
#pragma once

#include <cstdint>

constexpr int PolylineCapacity = 100;

// Points are indexed from 1 to Count; element 0 of each array is unused.
struct Polyline {
  float X[PolylineCapacity + 1];          // projected x of each point
  float Y[PolylineCapacity + 1];          // projected y of each point
  uint8_t Visible[PolylineCapacity + 1];  // non-zero: drawn and counted in the bounds
  int16_t Count;                          // points in use: 2 or 100
};
