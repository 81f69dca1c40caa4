// The runtime's parts that only the machine's start and the tests use.
#pragma once

#include <cstdint>

// The system's parameters: count words, the first one is ParamStr(1).
void SetParams(int count, char** words);
void SetProgramName(const char* name);  // ParamStr(0)
// Text of a run-time error code in the report ("disk write error").
const char* RuntimeErrorText(int16_t code);
// Lets EchoErrorMessage write to standard error (the program's own start;
// tests that run the system in their own process leave it off).
void SetErrorEcho(bool on);
