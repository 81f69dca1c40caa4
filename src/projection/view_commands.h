// The view commands P, Z, G and C, and the coordinate readers that let a
// point picked with the cursor answer a latitude or longitude question.
#pragma once

// A latitude: typed, read from the command line, or picked with the cursor
// (whose longitude is then kept for the next ReadLongitude). At most 9999.9.
float ReadLatitude();
// The pending picked longitude, or else read like a latitude.
float ReadLongitude();

void ProjectionCommand();  // P
void WindowCommand();      // Z
void GridCommand();        // G
void ColourCommand();      // C
