// Stub until border and grid land.
#include "mapdata/grid_border.h"

void ScaleAndDrawBorder(int16_t) {}
void DrawGrid(float, float, int16_t) {}
