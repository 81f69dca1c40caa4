// Stub until the window and scaling land.
#include "projection/window.h"
#include "projection/projection_state.h"

ProjectionState Projection;

void InitProjectionState() {}
void AdaptWindow() {}
