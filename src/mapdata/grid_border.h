// Border and grid drawing, and the pixel scales set from the window's outline.
#pragma once

#include <cstdint>

void ScaleAndDrawBorder(int16_t colour);
void DrawGrid(float lonInterval, float latInterval, int16_t colour);
