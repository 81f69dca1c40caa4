// List files: one map file per line with an optional colour, ";" comments,
// "END". The D command draws them over the border and the grid.
#include "mapdata/list_files.h"

#include "control/arguments.h"
#include "control/command_check.h"
#include "control/settings.h"
#include "mapdata/grid_border.h"
#include "mapdata/map_drawing.h"
#include "mapdata/map_reader.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/hex_digit.h"
#include "platform/text_screen.h"
#include "projection/projection_state.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

constexpr unsigned MessagePause = 1000;  // each message of the L search stays a second
constexpr unsigned EndPause = 200;
constexpr int ListNameLength = 63;

// The open list file; one list is drawn at a time.
DosTextFile ListFile;
// The list a check last read at its L command; its D need not read it again.
String255 CheckedList;

// Draws the map files named by the open list until END, its end or a stop.
void DrawListedFiles(bool blink) {
  bool done = TextEof(ListFile);
  EnterLineFile(Settings.ListFileName.View());
  while (!done) {
    const uint16_t colour = Screen.DrawColour;
    TextReadLn(ListFile, Settings.CommandBuffer);
    CountLine();
    TrimUpper(Settings.CommandBuffer);
    Settings.ReadPos = 1;
    String255 name = NextWord();
    if (name == "END") {
      done = true;
    } else if (!name.Empty() && name[0] != ';') {
      String255 colourWord = NextWord();
      uint16_t listed = 0;
      if (ParseListColour(colourWord, Screen.MaxColour, listed)) Screen.DrawColour = listed;
      DrawMapFile(name, blink);
    }
    Screen.DrawColour = colour;
    if (!done) done = Settings.Interrupted || TextEof(ListFile);
  }
  LeaveLineFile();
}

void DrawCurrentChoice(bool blink) {
  if (Settings.SingleMapFile) {
    const uint16_t colour = Screen.DrawColour;
    DrawMapFile(Settings.ListFileName, blink);
    Screen.DrawColour = colour;
    return;
  }
  if (!LocateListFile(Settings.ListFileName) || TextOpen(ListFile, Settings.ListFileName) != IoOk) {
    String255 message = "List file ";
    message.Append(Settings.ListFileName);
    message.Append(" not found");
    ShowFileError(message);
    return;
  }
  if (!Settings.Checking || !(CheckedList == Settings.ListFileName.View())) DrawListedFiles(blink);
  TextClose(ListFile);
}

// A check follows L into its list at once: each map file is looked for
// (DrawMapFile reads no point while checking).
void CheckChosenList() {
  if (TextOpen(ListFile, Settings.ListFileName) != IoOk) return;
  DrawListedFiles(false);
  TextClose(ListFile);
  CheckedList = Settings.ListFileName;
}

void ListAvailableFiles() {
  PreserveScreen();
  RestoreCrtMode();
  TextWriteLn("Available list files:");
  ListMatchingFiles("*.LST");
  if (!Settings.ListDir.Empty()) {
    String255 pattern = Settings.ListDir;
    pattern.Append("*.LST");
    ListMatchingFiles(pattern);
  }
  HitAnyKey();
  RestoreScreen();
}

// A step of the search; the host's reason, when there is one, goes with it
// to standard error.
void ShowForASecond(std::string_view text, bool failure = false) {
  String255 reason = FileFailureReason();
  ForgetFileFailure();
  if (failure)
    ShowFailureNotice(text, reason.View());
  else
    ShowNotice(text, reason.View());
  Delay(MessagePause);
}

// Asks for the L command's name until one other than "?" is given.
String255 AskListName() {
  for (;;) {
    if (Settings.Interactive) ShowMessage("File name (? For available files):");
    String255 name;
    while (!ReadArgument(name, ListNameLength)) {}
    ClearMessage();
    if (!(name == "?")) return name;
    ListAvailableFiles();
  }
}

}  // namespace

bool ParseListColour(std::string_view word, uint16_t maxColour, uint16_t& colour) {
  if (word.empty()) return false;
  int64_t value = 0;
  if (word[0] == '$') {
    if (word.size() < 2 || word.size() > 9) return false;  // at most 32 bits of digits
    for (size_t i = 1; i < word.size(); i++) {
      int digit = HexDigit(word[i]);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    value = int32_t(uint32_t(value));  // a 32-bit integer: the top bit is the sign
  } else {
    size_t i = 0;
    bool negative = false;
    if (word[0] == '+' || word[0] == '-') {
      negative = word[0] == '-';
      i = 1;
    }
    if (i >= word.size()) return false;
    for (; i < word.size(); i++) {
      if (word[i] < '0' || word[i] > '9') return false;
      value = value * 10 + (word[i] - '0');
      if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return false;
  }
  if (value < 0 || value > maxColour) return false;
  colour = uint16_t(value);
  return true;
}

bool LocateListFile(String255& name) {
  std::string_view text = name.View();
  size_t dot = text.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? text : text.substr(dot + 1);
  if (extension.substr(0, 2) == "MP") return false;
  if (CanOpen(name)) return true;
  if (Settings.ListDir.Empty()) return false;
  String255 candidate = PlaceInDirectory(Settings.ListDir, name);
  if (!CanOpen(candidate)) return false;
  name = candidate;
  return true;
}

void DrawListCommand() {
  const bool blink = Settings.PromptShown;
  Settings.PromptShown = false;
  RefreshPrompt();
  if (blink) BusyIndicator(IndicatorShow);
  NormaliseWindow();
  float savedSouth = 0, savedNorth = 0;
  LimitMercatorWindow(savedSouth, savedNorth);
  if (!Settings.Checking) {
    ScaleAndDrawBorder(Settings.BorderColour, blink);
    if (Settings.GridOn)
      DrawGrid(Settings.LonGridInterval, Settings.LatGridInterval, Settings.GridColour, blink);
  }
  if (!Settings.Interrupted) DrawCurrentChoice(blink);  // a stopped grid stops the drawing
  Projection.Window.South = savedSouth;
  Projection.Window.North = savedNorth;
  if (Settings.Interactive) {
    Delay(EndPause);
    NoSound();
  }
  if (blink) BusyIndicator(IndicatorRemove);
  Settings.PromptShown = blink;
}

void ListFileCommand() {
  String255 name = AskListName();
  TrimUpper(name);
  if (name.Empty()) return;
  const bool hadExtension = HasExtension(name);
  const int typedLength = name.Length();
  if (!hadExtension) name.Append(".LST");
  if (LocateListFile(name)) {
    Settings.ListFileName = name;
    Settings.SingleMapFile = false;
    if (Settings.Checking) CheckChosenList();
    return;
  }
  String255 message = "List file ";
  message.Append(name);
  message.Append(" not found");
  ShowForASecond(message);
  ShowForASecond("Trying to find a corresponding map file...");
  if (!hadExtension) name.Len = uint8_t(typedLength);
  String255 typed = name;
  if (OpenMapFile(name)) {
    CloseMapFile();
    Settings.SingleMapFile = true;
    Settings.ListFileName = typed;
    return;
  }
  message = "No file ";
  message.Append(name);
  message.Append(" found");
  if (!ReportProblem(message)) ShowForASecond(message, true);
}
