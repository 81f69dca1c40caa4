// The runtime: parameters, the exit chain, Halt and run-time errors.
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/file_results.h"
#include "platform/runtime_internal.h"

#ifdef GLOBRIX_COVERAGE
// _Exit skips the handlers that write the coverage counts out.
extern "C" void __gcov_dump();
#endif

namespace {

constexpr int MaxParams = 64;

struct RuntimeState {
  int ParamCount = 0;               // parameters after the machine's options
  String255 Params[MaxParams + 1];  // 1-based; Params[0] is the program's name
  ExitHandler ExitProc = nullptr;   // head of the exit chain
  bool Ending = false;              // the exit chain is running
  int ExitCode = 0;                 // code the process leaves with
  int16_t ErrorCode = 0;            // run-time error to report after the chain, 0 for none
  bool EchoErrors = false;          // headless error messages go to standard error too
};

RuntimeState Runtime;

const char* RunErrorText(int16_t code) {
  switch (code) {
    case IoFileNotFound: return "file not found";
    case IoPathNotFound: return "path not found";
    case IoTooManyFiles: return "too many open files";
    case IoAccessDenied: return "file access denied";
    case IoInvalidHandle: return "invalid file handle";
    case IoInvalidAccessCode: return "invalid file access code";
    case IoDiskRead: return "disk read error";
    case IoDiskWrite: return "disk write error";
    case IoFileNotAssigned: return "file not assigned";
    case IoFileNotOpen: return "file not open";
    case IoNotOpenForInput: return "file not open for input";
    case IoNotOpenForOutput: return "file not open for output";
    case IoInvalidNumericFormat: return "invalid numeric format";
    // The language runtime's own errors.
    case 200: return "division by zero";
    case 201: return "range check error";
    case 203: return "heap overflow error";
    case 204: return "invalid pointer operation";
    case 207: return "invalid floating point operation";
    default: return "unexpected failure";
  }
}

// Runs what is left of the exit chain, then leaves. Halt from inside a
// handler lands here again and simply carries on with the chain's head, so
// every handler runs once; the interrupted handler's remainder is dropped.
[[noreturn]] void EndProgram() {
  Runtime.Ending = true;
  while (ExitHandler handler = Runtime.ExitProc) {
    Runtime.ExitProc = nullptr;
    handler();
  }
  std::fflush(stdout);
  if (Runtime.ErrorCode != 0)
    std::fprintf(stderr, "Runtime error %d: %s\n", int(Runtime.ErrorCode), RunErrorText(Runtime.ErrorCode));
  std::fflush(stderr);
#ifdef GLOBRIX_COVERAGE
  __gcov_dump();
#endif
  std::_Exit(Runtime.ExitCode & 255);
}

}  // namespace

void SetParams(int count, char** words) {
  Runtime.ParamCount = 0;
  for (int i = 0; i < count && i < MaxParams; ++i) {
    Runtime.Params[i + 1] = words[i];
    ++Runtime.ParamCount;
  }
}

void SetProgramName(const char* name) { Runtime.Params[0] = name; }

int ParamCount() { return Runtime.ParamCount; }

String255 ParamStr(int index) {
  if (index < 0 || index > Runtime.ParamCount) return String255();
  return Runtime.Params[index];
}

ExitHandler GetExitProc() { return Runtime.ExitProc; }
void SetExitProc(ExitHandler handler) { Runtime.ExitProc = handler; }

void Halt(int exitCode) {
  // A Halt from inside a handler keeps the code of the ending under way
  // unless that ending was orderly.
  if (!Runtime.Ending || Runtime.ExitCode == 0) Runtime.ExitCode = exitCode;
  EndProgram();
}

void RunError(int16_t code) {
  if (Runtime.ErrorCode == 0) {
    Runtime.ErrorCode = code;
    int exitCode = code & 255;
    Runtime.ExitCode = exitCode != 0 ? exitCode : 255;
  }
  EndProgram();
}

const char* RuntimeErrorText(int16_t code) { return RunErrorText(code); }

void SetErrorEcho(bool on) { Runtime.EchoErrors = on; }

void EchoErrorMessage(std::string_view text) {
  if (!Runtime.EchoErrors || WindowActive()) return;
  std::fprintf(stderr, "globrix: %.*s\n", int(text.size()), text.data());
  std::fflush(stderr);
}

bool CoprocessorPresent() { return true; }
