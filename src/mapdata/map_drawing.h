// Drawing one map file through the projection in force.
#pragma once

#include "platform/pstring.h"

constexpr float MercatorLatLimit = 85;  // Mercator points farther from the equator are not drawn

// Draws the map file's lines in DrawColour; blink lets the busy indicator
// blink every 256 points. Interrupted tells afterwards whether the user
// stopped it. A missing file is reported ("Map file NAME not found").
void DrawMapFile(String255 name, bool blink);
// Narrows South and North to +-85 degrees for Mercator (the caller puts the
// saved values back after drawing) and keeps the latitudes apart.
void LimitMercatorWindow(float& savedSouth, float& savedNorth);
