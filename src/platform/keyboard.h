// Keyboard in DOS form: ordinary keys arrive as their code (Enter 13, Esc 27,
// Backspace 8, Ctrl-C 3); an extended key arrives as 0 followed by its scan
// code (Up 72, Down 80, Left 75, Right 77, Ctrl-Up 141, Ctrl-Down 145,
// Ctrl-Left 115, Ctrl-Right 116). Ctrl-Break never ends the program.
#pragma once

#include <cstdint>

// Waits for a key and returns its code, without echo. Headless, once the
// scripted keys are used up, every further read is Esc.
uint8_t ReadKey();

// True when a key is waiting. Cheap enough to call after every map point.
bool KeyPressed();
