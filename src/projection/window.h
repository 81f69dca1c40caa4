// The window, projected bounds and screen scaling.
#pragma once

#include <cstdint>

#include "projection/polyline.h"

// Puts the window's corners in order and widens an empty window.
void NormaliseWindow();

// Widens the window about its middle until its projected shape matches the
// screen's (None and Mercator only).
void AdaptWindow();

// Screen column of a projected x and row of a projected y, truncated toward
// zero and held within the 16-bit range.
int16_t ScreenX(float x);
int16_t ScreenY(float y);

// Widens XMin..YMax to cover the visible points of a polyline.
void AccumulateBounds(const Polyline& line);

float MinSingle(float a, float b);  // a when a < b, else b
float MaxSingle(float a, float b);  // a when a > b, else b

// ScreenX and ScreenY before truncation, for lines handed on with their
// finer end points (HandFineEnds).
double FineScreenX(float x);
double FineScreenY(float y);
