// ProjectionState: the projection module's single global record (projection
// in use, midpoint, window, projected bounds and pixel scales, fast trig).
#pragma once

#include <cstdint>

enum ProjectionKind : uint8_t {
  None = 0,            // x longitude, y latitude (degrees)
  Mercator = 1,        // x longitude (degrees), y Mercator ordinate
  Orthographic = 2,    // unit sphere seen from above the midpoint
  Lambert = 3,         // conformal conic, one standard parallel
  AzimuthalNorth = 4,  // azimuthal area-preserving, north pole centre
  AzimuthalSouth = 5,  // azimuthal area-preserving, south pole centre
};

struct MapWindow {
  float West;   // smallest longitude
  float East;   // largest longitude
  float South;  // smallest latitude
  float North;  // largest latitude
};

constexpr int TrigTableEntries = 9001;  // 0 to 90 degrees in steps of 0.01

struct ProjectionState {
  ProjectionKind Projection;  // projection in use
  bool FastTrig;              // the fast trig tables are loaded and used
  float MidLongitude;         // midpoint longitude, degrees
  float MidLatitude;          // midpoint latitude, degrees
  MapWindow Window;           // the latitude/longitude window
  float XMin, XMax, XScale;   // projected x bounds; pixels per x unit
  float YMin, YMax, YScale;   // projected y bounds; pixels per y unit
  float Depth;                // cosine of the last orthographic point's distance from the midpoint
  float DegToRad;             // pi/180 as a single
  float HalfPi;               // pi/2
  float QuarterPi;            // pi/4
  float HalfDegToRad;         // pi/360
  // Orthographic rotation, rows depth, east, north. While the projection is
  // Lambert three of its elements hold the cone's constants instead (see the
  // accessors below); the two kinds never need both at once.
  float ViewMatrix[3][3];
  float InverseViewMatrix[3][3];  // transpose of ViewMatrix
  float* MercatorTable;           // TrigTableEntries singles, or nullptr
  float* SineTable;               // TrigTableEntries singles, or nullptr
};

extern ProjectionState Projection;

// The Lambert constants share the storage of ViewMatrix elements (2,3),
// (2,1) and (3,1), counted from 1.
inline float& ConeConstant() { return Projection.ViewMatrix[1][2]; }  // n
inline float& ConeFactor() { return Projection.ViewMatrix[1][0]; }    // n * DegToRad
inline float& ConeScale() { return Projection.ViewMatrix[2][0]; }     // F

// Defaults of ProjectionState, set once at start.
void InitProjectionState();
