// The check of command files (--check): the interpreter runs them without
// drawing, and every error it would show goes to standard output as
// FILE:LINE: MESSAGE instead, the place being the line being worked on.
#pragma once

#include <string_view>

// The text file whose lines are being read (command, list or configuration
// file); places nest as the files do.
void EnterLineFile(std::string_view name);
void CountLine();  // the next line of the innermost file is read
void LeaveLineFile();

// Files whose places are kept: every command file that may run inside
// another, a list file below them and the configuration file. Deeper ones
// are counted but not named.
constexpr int MaxLinePlaces = 18;

// Sends errors to the report from now on.
void StartCheckReport();
// Problems reported so far.
int CheckProblems();
