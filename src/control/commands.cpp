// The command interpreter: one character selects the command, its arguments
// follow on the same line (or are typed, when Interactive).
#include "control/commands.h"

#include <cstdint>

#include "control/command_files.h"
#include "control/recorder.h"
#include "control/settings.h"
#include "control/status_help.h"
#include "mapdata/list_files.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "projection/cursor.h"
#include "projection/view_commands.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/picture_files.h"
#include "screen/printer.h"

namespace {

void QuitCommand() {
  if (Settings.Interactive) {
    Settings.QuitRequested = AskYesNo("Do you really want to quit?");
  } else {
    Settings.QuitRequested = true;
  }
}

void PromptCommand() {
  Settings.PromptShown = !Settings.PromptShown;
  RefreshPrompt();
}

void AdaptiveScalingCommand() {
  Settings.AdaptiveScaling = !Settings.AdaptiveScaling;
  if (Settings.AdaptiveScaling) AdaptWindow();
}

// Commands that a check passes over: they draw, show or write only.
bool OnlyShowsOrKeeps(uint8_t command) {
  switch (command) {
    case '?':
    case 'E':
    case 'H':
    case 'M':
    case 'S':
    case 'W': return true;
    default: return false;
  }
}

void HardcopyCommand() {
  ClearMessage();
  Hardcopy(Settings.PrinterPort, Settings.Overprintings);
}

}  // namespace

void DispatchCommand() {
  String255& buffer = Settings.CommandBuffer;
  // The appended blank ends the command character's word; a full buffer
  // already ends at its last character.
  if (buffer.Length() < String255::Capacity()) buffer.Append(' ');
  Settings.ReadPos = 1;
  uint8_t command = UpperKey(uint8_t(buffer.At(1)));
  Settings.ReadPos = 2;
  ForgetFileFailure();  // a reason belongs to the command that met it
  const bool recorded = RecordCommand(command);
  if (Settings.Checking && OnlyShowsOrKeeps(command)) return;

  switch (command) {
    case 'Q':
    case KeyEsc:
    case KeyCtrlC: QuitCommand(); break;
    case KeyEnter:
    case ';': break;  // nothing; ";" starts a comment line in command files
    case ' ': PromptCommand(); break;
    case '?': ShowHelp(); break;
    case 'A': AdaptiveScalingCommand(); break;
    case 'C': ColourCommand(); break;
    case 'D': DrawListCommand(); break;
    case 'E': EraseScreen(); break;
    case 'G': GridCommand(); break;
    case 'H': HardcopyCommand(); break;
    case 'L': ListFileCommand(); break;
    case 'M': ShowStatus(); break;
    case 'N': ScreenFileCommand(); break;
    case 'P': ProjectionCommand(); break;
    case 'S': SaveScreenCommand(); break;
    case 'W': WhereCommand(); break;
    case 'X': RunCommandFile(DispatchCommand); break;
    case 'Z': WindowCommand(); break;
    default: ShowError("ERROR: unknown command"); break;
  }
  if (recorded) FinishRecordedCommand();
}
