// Command files: the X command. A command file replays commands line by line
// with their arguments taken from the line instead of the console.
#pragma once

#include <cstdint>

// Files that may run inside one another; an X line at this depth runs nothing.
constexpr int MaxCommandFileDepth = 16;

// The X command: asks for a name ("?" lists the command files), completes
// and finds it (current directory, then CommandDir) and runs each of its
// lines through dispatch, the interpreter whose X brings it here.
void RunCommandFile(void (*dispatch)());
// Command files running at the moment, 0 when none.
int CommandFileDepth();
