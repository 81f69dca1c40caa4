// Stub until the view commands land.
#include "projection/view_commands.h"

void ProjectionCommand() {}
void WindowCommand() {}
void GridCommand() {}
void ColourCommand() {}
