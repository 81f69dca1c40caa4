// The view commands P, Z, G and C, and coordinate entry.
#pragma once

void ProjectionCommand();
void WindowCommand();
void GridCommand();
void ColourCommand();
