// The cross-hair cursor and the W command.
#pragma once

// Keys that end a cursor session: blank, q, Q, Ctrl-C, Enter, Esc.
bool IsCursorExitKey(unsigned char key);

// Moves the cross-hair over the map. (x, y) is the projected position on
// entry and the projected point of the cursor's pixel on return. done tells
// whether the last key was an exit key; first asks for the cross-hair to be
// drawn before any key is read and is cleared once it is; with repeat keys
// are read until an exit key, otherwise exactly one key is handled.
void MoveCursor(float& x, float& y, bool& done, bool& first, bool repeat);

// The W command: the cursor with a live latitude/longitude readout.
void WhereCommand();
