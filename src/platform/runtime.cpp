// The runtime: parameters, the exit chain, Halt and run-time errors.
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/file_results.h"
#include "platform/leak_check.h"
#include "platform/runtime_internal.h"
#include "platform/workers.h"

#ifdef GLOBRIX_COVERAGE
// _Exit skips the handlers that write the coverage counts out.
extern "C" void __gcov_dump();
#endif

namespace {

struct RuntimeState {
  std::vector<std::string> Params = {""};  // 1-based, whole; Params[0] is the program's name
  ExitHandler ExitProc = nullptr;          // head of the exit chain
  bool Ending = false;                     // the exit chain is running
  int ExitCode = 0;                        // code the process leaves with
  int16_t ErrorCode = 0;                   // run-time error to report after the chain, 0 for none
  bool EchoErrors = false;                 // headless error messages go to standard error too
  bool ErrorShown = false;                 // a headless run showed an error: it did not succeed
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
  // The exit chain gives back what a pass's workers may still be reading.
  StopPass();
  while (ExitHandler handler = Runtime.ExitProc) {
    Runtime.ExitProc = nullptr;
    handler();
  }
  std::fflush(stdout);
  // A batch run that showed an error did not do what it was asked to.
  if (Runtime.ExitCode == 0 && Runtime.ErrorShown) Runtime.ExitCode = 1;
  if (Runtime.ErrorCode != 0)
    std::fprintf(stderr, "Runtime error %d: %s\n", int(Runtime.ErrorCode), RunErrorText(Runtime.ErrorCode));
  std::fflush(stderr);
#ifdef GLOBRIX_COVERAGE
  __gcov_dump();
#endif
  CheckForLeaks();
  std::_Exit(Runtime.ExitCode & 255);
}

}  // namespace

void SetParams(int count, char** words) {
  Runtime.Params.resize(1);
  for (int i = 0; i < count; ++i) Runtime.Params.emplace_back(words[i]);
}

void SetProgramName(const char* name) { Runtime.Params[0] = name; }

int ParamCount() { return int(Runtime.Params.size()) - 1; }

String255 ParamStr(int index) { return String255(ParamText(index)); }

std::string_view ParamText(int index) {
  if (index < 0 || index > ParamCount()) return {};
  return Runtime.Params[size_t(index)];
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

void EchoNotice(std::string_view text, std::string_view reason) {
  if (!Runtime.EchoErrors || Display().Watched) return;
  if (reason.empty())
    std::fprintf(stderr, "globrix: %.*s\n", int(text.size()), text.data());
  else
    std::fprintf(stderr, "globrix: %.*s (%.*s)\n", int(text.size()), text.data(), int(reason.size()),
                 reason.data());
  std::fflush(stderr);
}

void EchoErrorMessage(std::string_view text, std::string_view reason) {
  if (!Runtime.EchoErrors || Display().Watched) return;
  Runtime.ErrorShown = true;
  EchoNotice(text, reason);
}

bool CoprocessorPresent() { return true; }
