// Start-up, main loop and exit.
#pragma once

#include "platform/heap.h"

// The whole program after the machine has started: start-up, title, initial
// frame, command-line command file, main loop. Returns when the user quits.
void RunGlobrix();
// The start-up once the machine runs: the graphics screen, the
// configuration file over the defaults, the fast trig table, the colours
// and the session's first settings.
void InitialiseSession();
// What the configuration file may change, as it is before the file is read:
// printer port, aspect factor, colours, overprintings, and no directories.
void SetConfigurableDefaults();
// One turn of the prompt: shows it, reads a key and runs its command.
void RunPromptCommand();
ShortageAnswer OnMemoryShortage(uint32_t size);
void OnProgramExit();
