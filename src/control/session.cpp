// Start-up, main loop and exit: the program's outermost control flow, the
// memory-shortage hook and the exit handler.
#include "control/session.h"

#include <cstdint>
#include <cstdio>

#include "control/command_check.h"
#include "control/command_files.h"
#include "control/commands.h"
#include "control/configuration.h"
#include "control/recorder.h"
#include "control/settings.h"
#include "mapdata/grid_border.h"
#include "platform/clock.h"
#include "platform/command_record.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/text_screen.h"
#include "projection/fast_trig.h"
#include "projection/projection_state.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

// The handler that was at the head of the exit chain before OnProgramExit;
// it is put back first so that the machine's own handlers still run.
ExitHandler PreviousExitHandler = nullptr;

// |colour| at most MaxColour, keeping the sign that selects the line style.
int16_t ClampSignedColour(int16_t colour) {
  int magnitude = colour < 0 ? -int(colour) : int(colour);
  if (magnitude > int(Screen.MaxColour)) {
    return int16_t(IntSign(colour) * int(Screen.MaxColour));
  }
  return colour;
}

void ClampColours() {
  Settings.GridColour = ClampSignedColour(Settings.GridColour);
  Settings.BorderColour = ClampSignedColour(Settings.BorderColour);
  if (Settings.BackgroundColour > Screen.MaxColour) Settings.BackgroundColour = Screen.MaxColour;
}

// The second group: set after the configuration file, so it cannot change them.
void SetSessionDefaults() {
  Settings.ListFileName = "EMPTY.LST";
  Settings.ScreenFileName = Settings.PictureDir;
  Settings.ScreenFileName.Append("SCREEN.PIC");
  Settings.LonGridInterval = 20.0f;
  Settings.LatGridInterval = 20.0f;
  Settings.SingleMapFile = false;
  Settings.LongitudePending = false;
  Settings.GridOn = true;
  Settings.PromptShown = true;
  Settings.Interactive = true;
  Settings.AdaptiveScaling = false;
  Settings.ScreenFileOpen = false;
  Settings.QuitRequested = false;
}

// Runs the command file of parameter i as the X command runs it.
void RunParamFile(int i) {
  Settings.CommandBuffer = "X ";
  Settings.CommandBuffer.Append(ParamStr(i).View());
  Settings.Interactive = false;
  Settings.Interrupted = false;
  DispatchCommand();
}

// The command file named on the command line runs before the first key.
void RunCommandLineFile() {
  if (ParamCount() < 1) return;
  RecordCommandLineFile(ParamStr(1).View());
  RunParamFile(1);
  FinishRecordedCommand();
  Settings.Interactive = true;
}

// The lines of -e run after it, as the lines of one more command file
// named "-e" in reports, and are recorded as the command-line file is.
void RunCommandLineLines() {
  const int count = CommandLineLines();
  if (count == 0) return;
  Settings.Interactive = false;
  Settings.Interrupted = false;
  EnterLineFile("-e");
  for (int i = 0; i < count && !Settings.Interrupted; ++i) {
    const String255 line = CommandLineLine(i);
    Settings.CommandBuffer = line;
    CountLine();
    RecordGivenLine(line.View());
    DispatchCommand();
    FinishRecordedCommand();
    Settings.Interrupted = CheckQuitKey();
  }
  LeaveLineFile();
  Settings.Interactive = true;
}

const char* ProjectionName(ProjectionKind kind) {
  switch (kind) {
    case None: return "None";
    case Mercator: return "Mercator";
    case Orthographic: return "Orthographic";
    case Lambert: return "Lambert";
    case AzimuthalNorth: return "AzimuthalNorth";
    case AzimuthalSouth: return "AzimuthalSouth";
  }
  return "?";
}

// The view of the last picture, for outputs that carry text.
void DescribeView() {
  const MapWindow& w = Projection.Window;
  char view[200];
  std::snprintf(view, sizeof view,
                "projection %s; window south %.6g west %.6g north %.6g east %.6g; "
                "midpoint latitude %.6g longitude %.6g",
                ProjectionName(Projection.Projection), double(w.South), double(w.West), double(w.North),
                double(w.East), double(Projection.MidLatitude), double(Projection.MidLongitude));
  DescribePicture(TitleText, view);
}

// --check: each file of the command line runs as if by X from the session's
// start, its problems reported instead of shown; the lines of -e follow the
// first file, as they would in a run. The exit code says whether there
// were any.
void CheckCommandLineFiles() {
  for (int i = 1; i <= ParamCount() || i == 1; ++i) {
    SetSessionDefaults();
    const bool fastTrig = Projection.FastTrig;  // the table stays loaded
    InitProjectionState();
    Projection.FastTrig = fastTrig;
    if (i <= ParamCount()) {
      Settings.Interactive = false;
      Settings.Interrupted = false;
      CheckGivenCommandFile(ParamText(i), DispatchCommand);
    }
    if (i == 1) RunCommandLineLines();
  }
  Halt(CheckProblems() > 0 ? 1 : 0);
}

void MainLoop() {
  while (!Settings.QuitRequested) RunPromptCommand();
}

}  // namespace

void RunPromptCommand() {
  RefreshPrompt();
  uint8_t key = ReadKey();
  Settings.CommandBuffer.Clear();
  Settings.CommandBuffer.Append(char(key));
  ClearMessage();
  Settings.Interrupted = false;
  DispatchCommand();
}

void SetConfigurableDefaults() {
  Settings.PrinterPort = 1;
  Settings.AspectFactor = 1.0f;
  Settings.GridColour = -99;
  Settings.BorderColour = 99;
  Settings.BackgroundColour = 0;
  Settings.Overprintings = 1;
  Settings.CommandDir.Clear();
  Settings.ListDir.Clear();
  Settings.PictureDir.Clear();
  Settings.MapDirCount = 0;
}

void InitialiseSession() {
  SetShortageHook(OnMemoryShortage);
  Settings.MemoryShort = false;
  Projection.FastTrig = false;
  PreviousExitHandler = GetExitProc();
  SetExitProc(OnProgramExit);

  StartGraphics();
  // A refused picture strip only costs the kept picture; any other refused
  // block of the graphics start leaves the screen unusable.
  if (!ScreenImagesComplete()) Halt(1);

  Settings.Checking = CheckingCommandFiles();
  if (Settings.Checking) StartCheckReport();
  SetConfigurableDefaults();
  ReadConfiguration();
  // A graphics mode chosen by the configuration rebuilds the images; the
  // same rule holds for them as at the start.
  if (!ScreenImagesComplete()) Halt(1);
  LoadTrigTable("TRIG3.BIN");
  Settings.MemoryShort = false;

  ClampColours();
  Screen.Aspect = float(double(Screen.Aspect) * double(Settings.AspectFactor));
  SetBkColor(Settings.BackgroundColour);
  SetSessionDefaults();
}

void RunGlobrix() {
  if (!CoprocessorPresent()) {
    StdoutWriteLn("Numeric co-processor required");
    Halt(255);
  }
  InitScreenState();
  InitProjectionState();

  InitialiseSession();
  if (Settings.Checking) CheckCommandLineFiles();

  ShowTitle(TitleText, CreditLine);
  Delay(2000);
  ClearMessage();
  ScaleAndDrawBorder(Settings.BorderColour);
  DrawGrid(Settings.LonGridInterval, Settings.LatGridInterval, Settings.GridColour);

  RunCommandLineFile();
  RunCommandLineLines();
  MainLoop();
}

ShortageAnswer OnMemoryShortage(uint32_t) {
  // The fast trig table is the memory reserve: give it up once, then fail.
  if (Projection.FastTrig) {
    FreeTrigTable();
    Projection.FastTrig = false;
    return ShortageAnswer::Retry;
  }
  Settings.MemoryShort = true;
  return ShortageAnswer::Fail;
}

void OnProgramExit() {
  SetExitProc(PreviousExitHandler);
  if (Settings.ScreenFileOpen) {
    // The program is ending; a failed close has nowhere left to be reported.
    (void)FileClose(Settings.ScreenFile);
    Settings.ScreenFileOpen = false;
  }
  DescribeView();
  StopGraphics();
  if (Projection.FastTrig) {
    FreeTrigTable();
    Projection.FastTrig = false;
  }
  if (Settings.Checking) return;  // the report is all a check writes
  if (Settings.MemoryShort) StdoutWriteLn("Not enough memory to run Globrix properly");

  String255 farewell = TitleText;
  farewell.Append("  --  ");
  farewell.Append(CreditLine);
  StdoutWriteLn(farewell.View());
  StdoutWriteLn("");
  StdoutWriteLn("Thanks for calling.");
}
