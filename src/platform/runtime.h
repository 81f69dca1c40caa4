// The runtime: command-line parameters, the exit-handler chain, halting and
// run-time error reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

// Parameters after the machine's own options are taken off.
int ParamCount();
String255 ParamStr(int index);  // 1-based; empty beyond ParamCount; cut at 255
// The parameter whole, however long; it stays valid to the program's end.
std::string_view ParamText(int index);

// The exit-handler chain. At every ending the runtime takes the handler at
// the head, clears the head and calls it, until the head stays empty; a
// handler that wants its predecessor to run puts it back at the head.
using ExitHandler = void (*)();
ExitHandler GetExitProc();
void SetExitProc(ExitHandler handler);

// Ends the program: runs the exit chain once, then leaves with the code.
[[noreturn]] void Halt(int exitCode);

// Ends the program with a run-time error report naming the error, written
// after the exit chain has run ("Runtime error 101: disk write error").
[[noreturn]] void RunError(int16_t code);

// A message that the system shows as an error. Headless it is also written to
// standard error as "globrix: TEXT", or "globrix: TEXT (REASON)" when the
// host gave a reason, so that a batch run tells why it went wrong without a
// transcript; in the window the screen says it already. A headless run that
// showed an error and would end with exit code 0 ends with 1.
void EchoErrorMessage(std::string_view text, std::string_view reason = {});
// A notice the system shows that is no error: written the same way, headless.
void EchoNotice(std::string_view text, std::string_view reason = {});

// The coprocessor test of the start-up; floating point is always present here.
bool CoprocessorPresent();
