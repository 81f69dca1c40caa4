// Border and grid drawing, and the pixel scales set from the window's outline.
#pragma once

#include <cstdint>

#include "projection/polyline.h"

// The meridian lon from South to North and the parallel lat from West to
// East as projected polylines: 2 points where the line is straight in the
// projection, 100 where it is curved. BuildParallel sets Depth to 1 first.
void BuildMeridian(float lon, Polyline& polyline);
void BuildParallel(float lat, Polyline& polyline);

// Segments whose both ends are visible, in the current colour; the dotted
// form plots every second pixel in DrawColour, one phase along the polyline.
void DrawPolylineSolid(const Polyline& polyline);
void DrawPolylineDotted(const Polyline& polyline);

// Meridians at the multiples of lonInterval from West (included) to East
// (excluded), parallels likewise; a negative colour draws them dotted.
// blink lets the busy indicator blink. A grid of a great many lines may be
// stopped with the quit key; then Interrupted is set.
void DrawGrid(float lonInterval, float latInterval, int16_t colour, bool blink = false);

// Projected bounds of the window's outline, the two screen scales (one
// projected unit as long across as down), then the border.
void ScaleAndDrawBorder(int16_t colour, bool blink = false);

// The bounds XMin..YMax of the visible outline; leaves in firstEdge and
// secondEdge the last two edges traced (the parallels South and North, or
// the two halves of the globe's outline for Orthographic).
void ComputeProjectedBounds(Polyline& firstEdge, Polyline& secondEdge, bool blink);

// Draws the edges ComputeProjectedBounds left and the rest of the outline.
void DrawBorder(Polyline& firstEdge, Polyline& secondEdge, int16_t colour, bool blink);
