// Start-up, main loop and exit.
#pragma once

#include "platform/heap.h"

// The whole program after the machine has started: start-up, title, initial
// frame, command-line command file, main loop. Returns when the user quits.
void RunGlobrix();
// Steps 3 to 13 of the start-up.
void InitialiseSession();
ShortageAnswer OnMemoryShortage(uint32_t size);
void OnProgramExit();
