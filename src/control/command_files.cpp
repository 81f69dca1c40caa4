// The X command. Each nesting level keeps its open file and the Interactive
// value it found in a fixed table, so a file that runs itself stops at
// MaxCommandFileDepth instead of running out of file handles or stack.
#include "control/command_files.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "control/arguments.h"
#include "control/command_check.h"
#include "control/recorder.h"
#include "control/settings.h"
#include "control/status_help.h"
#include "platform/dos_files.h"
#include "platform/text_screen.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"

namespace {

struct CommandFileLevel {
  DosTextFile File;     // the command file of this level
  bool WasInteractive;  // Interactive before the file started
};

// A level is built when a file starts at its depth: built at start-up, each
// level's buffer would cost a page of memory before any file runs.
struct CommandFileState {
  alignas(CommandFileLevel) unsigned char Levels[MaxCommandFileDepth][sizeof(CommandFileLevel)];
  int Depth;  // files running: levels 0 .. Depth-1
};
static_assert(std::is_trivially_destructible_v<CommandFileLevel>, "a level is rebuilt over the last one");

CommandFileState CommandFiles;

// The level at the current depth, as a closed file.
CommandFileLevel& NewLevel() { return *new (CommandFiles.Levels[CommandFiles.Depth]) CommandFileLevel; }

static_assert(MaxCommandFileDepth + 2 <= MaxLinePlaces,
              "a check names the place in every file that can be open");

void ListCommandFiles() {
  EnterTextScreen();
  TextWriteLn("Available command files:");
  ListMatchingFiles("*.CMD");
  if (!Settings.CommandDir.Empty()) {
    String255 pattern = Settings.CommandDir;
    pattern.Append("*");
    pattern.Append(".CMD");
    ListMatchingFiles(pattern.View());
  }
  HitAnyKey();
  RestoreScreen();
}

// The name as typed or found; "?" shows the listing and asks again.
String255 AskCommandFileName() {
  String255 name;
  for (;;) {
    if (Settings.Interactive) ShowMessage("Enter name of command file (? For available files):");
    while (!ReadArgument(name, 63)) {}
    ClearMessage();
    if (!(name == "?")) return name;
    ListCommandFiles();
  }
}

bool OpenCommandFile(DosTextFile& file, const String255& name) {
  if (TextOpen(file, name.View()) == IoOk) return true;
  if (Settings.CommandDir.Empty()) return false;
  String255 homed = PlaceInDirectory(Settings.CommandDir.View(), name.View());
  return TextOpen(file, homed.View()) == IoOk;
}

void ShowCommandFileError(const String255& name, const char* tail) {
  String255 message = "Command file ";
  message.Append(name.View());
  message.Append(tail);
  ShowFileError(message.View());
}

// Runs an open file line by line; a confirmed stop ends this file only.
void RunLevel(CommandFileLevel& level, std::string_view name, void (*dispatch)()) {
  level.WasInteractive = Settings.Interactive;
  Settings.Interactive = false;
  Settings.Interrupted = false;
  EnterLineFile(name);
  RecordFileStarts();
  while (!TextEof(level.File) && !Settings.Interrupted) {
    TextReadLn(level.File, Settings.CommandBuffer);
    CountLine();
    const String255 line = Settings.CommandBuffer;  // the command may reuse the buffer
    dispatch();
    RecordFileLine(line.View(), Settings.Interrupted);
    Settings.Interrupted = CheckQuitKey();
  }
  RecordFileEnds(Settings.Interrupted);
  TextClose(level.File);
  LeaveLineFile();
  Settings.Interactive = level.WasInteractive;
}

}  // namespace

int CommandFileDepth() { return CommandFiles.Depth; }

void RunCommandFile(void (*dispatch)()) {
  String255 name = AskCommandFileName();
  if (name.Empty()) return;
  // Any "." counts, even in a directory part: ..\DEMO stays as it is.
  if (name.View().find('.') == std::string_view::npos) name.Append(".CMD");
  TrimUpper(name);
  if (CommandFiles.Depth >= MaxCommandFileDepth) {
    ShowCommandFileError(name, " not run: command files nested too deeply");
    return;
  }
  CommandFileLevel& level = NewLevel();
  if (!OpenCommandFile(level.File, name)) {
    ShowCommandFileError(name, " not found");
    return;
  }
  ++CommandFiles.Depth;
  RunLevel(level, name.View(), dispatch);
  --CommandFiles.Depth;
}

void CheckGivenCommandFile(std::string_view given, void (*dispatch)()) {
  // Linux takes no longer word on a command line, and no path of 4096
  // characters or more: such a path is reported, never dropped.
  static char name[128 * 1024 + 8];
  static char message[sizeof name + 64];
  const bool completed = given.find('.') == std::string_view::npos;
  const size_t length = given.size() + (completed ? 4 : 0);
  bool open = false;
  std::string_view reason;
  const bool fits = length < sizeof name;
  if (fits) {
    std::memcpy(name, given.data(), given.size());
    if (completed) std::memcpy(name + given.size(), ".CMD", 4);
  }
  CommandFileLevel* level = nullptr;
  if (length < 4096 && CommandFiles.Depth < MaxCommandFileDepth) {
    level = &NewLevel();
    open = TextOpen(level->File, std::string_view(name, length)) == IoOk;
    if (!open && !Settings.CommandDir.Empty() && length <= 255) {
      String255 homed = PlaceInDirectory(Settings.CommandDir.View(), std::string_view(name, length));
      open = TextOpen(level->File, homed.View()) == IoOk;
    }
    reason = FileFailureReason();
  } else {
    reason = "file name too long";
  }
  if (!open) {
    int n = fits ? std::snprintf(message, sizeof message, "Command file %.*s not found", int(length), name)
                 : std::snprintf(message, sizeof message, "Command file (a name of %zu characters) not found",
                                 given.size());
    ShowError(std::string_view(message, size_t(n) < sizeof message ? size_t(n) : sizeof message - 1), reason);
    ForgetFileFailure();
    return;
  }
  ++CommandFiles.Depth;
  RunLevel(*level, std::string_view(name, length), dispatch);
  --CommandFiles.Depth;
}
