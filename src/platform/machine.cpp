// Start of the machine: options, fault plans, adapter, heap budget, keys,
// transcript, display and signals; and the machine's own exit handler at the
// bottom of the chain, which runs after the system's handlers.
#include "platform/machine.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "globrix_version.h"
#include "platform/backend.h"
#include "platform/command_record.h"
#include "platform/dos_files_ops.h"
#include "platform/file_replace.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/graph_vector.h"
#include "platform/heap.h"
#include "platform/keyboard_internal.h"
#include "platform/options.h"
#include "platform/picture_fit.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"
#include "platform/runtime_internal.h"
#include "platform/text_screen_internal.h"
#include "platform/transcript.h"
#include "platform/workers.h"

namespace {

struct MachineState {
  ExitHandler PreviousExit = nullptr;  // handler below the machine's (none normally)
};

MachineState Machine;

[[noreturn]] void BadCommandLine(const std::string& message) {
  std::fprintf(stderr, "globrix: %s\nTry 'globrix --help' for more information.\n", message.c_str());
  std::exit(2);
}

// Reads a fault-plan variable: a whole number, or -1 when it is not set.
long long FaultSetting(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0)
    BadCommandLine(std::string(name) + " wants a whole number, not '" + text + "'");
  return value;
}

// Writes the screenshot; false when it was asked for and could not be
// written (a file already at its path is then kept as it was).
bool WriteScreenshot() {
  FramebufferView view = GraphFramebuffer();
  if (view.Pixels == nullptr || view.Width <= 0 || view.Height <= 0) {
    std::fprintf(stderr, "globrix: no graphics screen to write to %s\n", Options.Screenshot.c_str());
    return false;
  }
  uint32_t rgb[16];
  GraphColours(rgb);
  std::string error;
  if (Options.ScreenshotWidth > 0) {
    std::vector<uint32_t> screen(size_t(view.Width) * size_t(view.Height));
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = rgb[view.Pixels[i] & 15];
    std::vector<uint32_t> shown =
        ScaleLikeWindow(screen.data(), view.Width, view.Height, Options.SquarePixels, Options.ScreenshotWidth,
                        Options.ScreenshotHeight);
    if (WritePngRgb(Options.Screenshot, shown.data(), Options.ScreenshotWidth, Options.ScreenshotHeight,
                    &error))
      return true;
  } else if (WritePngIndexed(Options.Screenshot, view.Pixels, view.Width, view.Height, rgb, 16, &error)) {
    return true;
  }
  std::fprintf(stderr, "globrix: cannot write the screenshot %s: %s\n", Options.Screenshot.c_str(),
               error.c_str());
  return false;
}

// Writes the SVG copy of the screen; false when it could not be written
// (a file already at its path is then kept as it was).
bool WriteSvg() {
  FramebufferView view = GraphFramebuffer();
  uint32_t rgb[16];
  GraphColours(rgb);
  std::string error = "no graphics screen";
  if (view.Width > 0 && view.Height > 0 && WriteVectorSvg(Options.Svg, view.Width, view.Height, rgb, error)) {
    if (VectorCopyCut())
      std::fprintf(stderr,
                   "globrix: the SVG picture %s holds only the drawing up to where it reached 64 MiB\n",
                   Options.Svg.c_str());
    return true;
  }
  std::fprintf(stderr, "globrix: cannot write the SVG picture %s: %s\n", Options.Svg.c_str(), error.c_str());
  return false;
}

// The last handler of every ending. A screenshot or SVG picture that could
// not be written turns an orderly ending into exit code 1; a check writes
// neither.
void MachineExit() {
  SetExitProc(Machine.PreviousExit);
  FlushTextLine();
  bool written = Options.Check || Options.Screenshot.empty() || WriteScreenshot();
  if (!Options.Check && !Options.Svg.empty()) written = WriteSvg() && written;
  CloseCommandRecord();
  TranscriptClose();
  StopDisplay();
  // A lost line of the record or the transcript fails the run as well.
  if (CommandRecordFailed() || TranscriptFailed()) written = false;
  // A signal that came during the last writes ends the run as it asked.
  CheckTerminationSignal();
  if (!written) Halt(1);
}

void OnTerminationSignal(int signalNumber) { NoteTerminationSignal(signalNumber); }

// No SA_RESTART: a read or wait that blocks returns, so that the signal is
// seen there. A write to a pipe whose reader went away fails as a write
// (a printer with an I/O error) instead of killing the program.
void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

// The system's command line names one command file; the machine hands every
// parameter on, and says that the others are not run.
void PassParams() {
  if (Options.Params.empty()) return;
  std::vector<char*> words;
  for (std::string& word : Options.Params) words.push_back(word.data());
  SetParams(int(words.size()), words.data());
  // A check takes every parameter as a file to check.
  for (size_t i = 1; i < Options.Params.size() && !Options.Check; ++i)
    std::fprintf(stderr, "globrix: only one command file is run; '%s' is ignored\n",
                 Options.Params[i].c_str());
}

void ApplyFaultPlans() {
  long long allocation = FaultSetting("GLOBRIX_FAIL_ALLOC");
  if (allocation > 0) SetAllocFailure(uint32_t(allocation));
  long long writeLimit = FaultSetting("GLOBRIX_FAULT_WRITE_AFTER");
  if (writeLimit >= 0) SetWriteFaultAfter(int64_t(writeLimit));
  // Checked here as well, so that a bad value ends the run like the others.
  long long printerLimit = FaultSetting("GLOBRIX_PRINTER_FAIL_AFTER");
  if (printerLimit >= 0) SetPrinterFailAfter(int64_t(printerLimit));
}

void OpenDisplay() {
  if (Options.Headless) return;
  if (WindowDisplay.Configured() && StartDisplay(WindowDisplay, Options.Scale)) return;
  std::fprintf(stderr, "globrix: no display available, running headless\n");
}

}  // namespace

void StartMachine(int argc, char** argv) {
  IgnoreFileSizeSignal();
  std::string error;
  if (!ParseMachineOptions(argc, argv, Options, error)) BadCommandLine(error);
  if (Options.ShowHelp) {
    std::fputs(MachineUsage(), stdout);
    std::exit(0);
  }
  if (Options.ShowVersion) {
    std::puts(GlobrixTitle);
    std::exit(0);
  }
  ApplyFaultPlans();
  SetProgramName(argc > 0 ? argv[0] : "globrix");
  if (Options.Check) {
    if (Options.Params.empty() && Options.Commands.empty())
      BadCommandLine("--check needs the command files or -e lines to check");
    if (!Options.Record.empty()) BadCommandLine("--check and --record do not go together");
    Options.Headless = true;
  }
  PassParams();
  if (!Options.Transcript.empty() && !TranscriptOpen(Options.Transcript, error))
    BadCommandLine("cannot open the transcript '" + Options.Transcript + "': " + error);
  if (!Options.Record.empty() && !OpenCommandRecord(Options.Record, error))
    BadCommandLine("cannot open the record file '" + Options.Record + "': " + error);
  if (!Options.Svg.empty() && !Options.Check) StartVectorCopy();
  SelectAdapter(Options.Adapter >= 0 ? Options.Adapter : VGA);
  SetHeapBudget(Options.HeapKiB * 1024u);
  SetPassThreads(Options.Threads);
  SetScriptKeys(Options.Keys);
  SetScriptHolds(Options.KeyHolds);
  OpenDisplay();
  InstallSignalHandlers();
  SetErrorEcho(true);
  Machine.PreviousExit = GetExitProc();
  SetExitProc(MachineExit);
}
