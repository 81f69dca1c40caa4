// Command files: the X command. A command file replays commands line by line
// with their arguments taken from the line instead of the console.
#pragma once

#include <cstdint>
#include <string_view>

// Files that may run inside one another; an X line at this depth runs nothing.
constexpr int MaxCommandFileDepth = 16;

// The X command: asks for a name ("?" lists the command files), completes
// and finds it (current directory, then CommandDir) and runs each of its
// lines through dispatch, the interpreter whose X brings it here.
void RunCommandFile(void (*dispatch)());
// Runs a command file named on the command line for the check: as X runs
// it, but with the name whole, however long, and not upper-cased, so that
// the report names the file as it was given.
void CheckGivenCommandFile(std::string_view given, void (*dispatch)());
// Command files running at the moment, 0 when none.
int CommandFileDepth();
