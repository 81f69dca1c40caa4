// The M and ? commands and FormatDegrees. Both screens keep the picture with
// PreserveScreen, write on the text screen and bring the picture back.
#include "control/status_help.h"

#include <cmath>
#include <cstdint>

#include "control/arguments.h"
#include "control/settings.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/text_screen.h"
#include "projection/projection_state.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

struct HelpState {
  DosTextFile File;  // GLOBRIX.HLP while it is shown
};

// ShowHelp opens its File, and ShowHelpFile reads it and closes it on both ways out of its loop,
// so the two belong together.
HelpState Help;

// Decimal digits of a value, with a "-" when negative.
String255 Decimal(int64_t value) {
  // A 64-bit magnitude has at most 20 digits, so 24 places suffice. No terminator is stored
  // because the digits are appended one by one.
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  // The negation is done in unsigned arithmetic because the lowest int64_t has no positive
  // counterpart, and negating it as a signed value would overflow.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  // The test comes last so that 0 still yields one digit. Digits arrive lowest first, which is why
  // they are appended backwards below.
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  String255 text;
  if (negative) text.Append('-');
  while (n > 0) text.Append(digits[--n]);
  return text;
}

// Expects a value of 0 or more: 7 gives "07" and 42 gives "42", but a minus sign would land behind
// the padding zero.
void AppendTwoDigits(String255& text, int value) {
  if (value < 10) text.Append('0');
  text.Append(Decimal(value).View());
}

void WriteAngle(float angle) { TextWrite(FormatDegrees(angle).View()); }

void WriteNumber(int64_t value) { TextWrite(Decimal(value).View()); }

void WriteProjectionLine() {
  TextWrite("Projection: ");
  switch (Projection.Projection) {
    case None: TextWrite("None"); break;
    case Mercator: TextWrite("Mercator"); break;
    case Orthographic: TextWrite("Orthographic;  midpoint (lat/lon): "); break;
    case Lambert: TextWrite("Lambert (conformal conical);  midpoint (lat/lon): "); break;
    case AzimuthalNorth: TextWrite("Azimuthal area preserving (north)"); break;
    case AzimuthalSouth: TextWrite("Azimuthal area preserving (south)"); break;
  }
  // Completes the line for the two projections whose label above ends in an open "midpoint" colon.
  if (Projection.Projection == Orthographic || Projection.Projection == Lambert) {
    WriteAngle(Projection.MidLatitude);
    TextWrite("/");
    WriteAngle(Projection.MidLongitude);
  }
  TextWriteLn();
}

void WriteWindowAndGrid() {
  const MapWindow& w = Projection.Window;
  TextWrite("Window (lat/lon): ");
  WriteAngle(w.South);
  TextWrite("/");
  WriteAngle(w.West);
  TextWrite(" .. ");
  WriteAngle(w.North);
  TextWrite("/");
  WriteAngle(w.East);
  TextWriteLn();
  TextWrite("Grid intervals (lat/lon): ");
  WriteAngle(Settings.LatGridInterval);
  TextWrite("/");
  WriteAngle(Settings.LonGridInterval);
  TextWriteLn(Settings.GridOn ? " (on)" : " (off)");
}

void WriteFileLines() {
  TextWrite("Adaptive scaling ");
  TextWriteLn(Settings.AdaptiveScaling ? "on" : "off");
  TextWrite(Settings.SingleMapFile ? "Map file         : " : "List of map files: ");
  TextWriteLn(Settings.ListFileName.View());
  TextWrite("Screen file      : ");
  TextWriteLn(Settings.ScreenFileName.View());
  // Supplies only the start of the sentence; the next call adds the shared rest, giving "Using" or
  // "Not using".
  TextWrite(Projection.FastTrig ? "U" : "Not u");
  TextWriteLn("sing fast trig table");
  TextWriteLn();
}

void WriteColourLines() {
  PaletteType palette;
  GetPalette(palette);
  if (palette.Size > 1) {
    TextWrite("Colour palette:");
    for (int i = 0; i < palette.Size && i < MaxPaletteSize; ++i) {
      TextWrite(" ");
      WriteNumber(palette.Colors[i]);
    }
    TextWriteLn();
  }
  TextWrite("Current colours are (available: 0..");
  WriteNumber(Screen.MaxColour);
  TextWriteLn("):");
  TextWrite("drawing: ");
  WriteNumber(Screen.DrawColour);
  TextWrite("; grid: ");
  // Printed with its sign, so -3 stands for dotted lines in colour 3. The border colour reads the
  // same way.
  WriteNumber(Settings.GridColour);
  TextWrite("; border: ");
  WriteNumber(Settings.BorderColour);
  TextWrite("; background: ");
  WriteNumber(Settings.BackgroundColour);
  TextWriteLn();
  TextWriteLn();
  TextWrite("Printer port     : ");
  WriteNumber(Settings.PrinterPort);
  TextWrite("; overprintings: ");
  WriteNumber(Settings.Overprintings);
  TextWriteLn();
  TextWriteLn();
}

void WriteDirectoryLine(const char* head, const String63& dir) {
  TextWrite(head);
  if (!dir.Empty()) {
    TextWrite(", ");
    TextWrite(dir.View());
  }
  TextWriteLn();
}

// Continuation lines start under the word "current".
void WriteMapDirectories() {
  TextWrite("    map files: current");
  for (int i = 0; i < Settings.MapDirCount && i < MaxMapDirs; ++i) {
    const String63& dir = Settings.MapDirs[i];
    TextWrite(", ");
    // The comma is already written, so WhereX is the column where the name would start. From
    // column 60 a name of 17 characters gives 77 and stays; one of 18 moves to the next line,
    // leaving the comma behind.
    if (WhereX() + dir.Length() > 77) {
      TextWriteLn();
      TextWrite("               ");
    }
    TextWrite(dir.View());
  }
  TextWriteLn();
}

void WriteDirectoryLines() {
  TextWriteLn("Directories used for");
  WriteDirectoryLine("command files: current", Settings.CommandDir);
  WriteDirectoryLine("   list files: current", Settings.ListDir);
  WriteDirectoryLine("picture files: current", Settings.PictureDir);
  WriteMapDirectories();
}

void ShowHelpFile() {
  // A flag left set by an earlier command would end the loop before the first line.
  Settings.Interrupted = false;
  String255 line;
  while (!TextEof(Help.File) && !Settings.Interrupted) {
    // Row 25 is kept free of help text, so a page holds 24 rows. Testing before the read means a
    // pause comes only when more text follows.
    if (WhereY() == 25) {
      HitAnyKey();
      ClrScr();
    }
    TextReadLn(Help.File, line);
    // If the flag was set during the wait above, the line just read is dropped and the loop ends.
    if (!Settings.Interrupted) TextWriteLn(line.View());
  }
  TextClose(Help.File);
}

}  // namespace

String255 FormatDegrees(float angle) {
  double x = angle;
  // NaN fails both range tests below and has no valid integer conversion, so it must be replaced
  // first.
  if (std::isnan(x)) x = 0.0;
  if (x > 32767.0) x = 32767.0;  // the degrees are a 16-bit integer
  if (x < -32768.0) x = -32768.0;
  // Taken before truncation, which would lose the sign of angles between -1 and 0: -0.5 has zero
  // whole degrees but must give "-0:30:00".
  bool negative = x < 0.0;
  double degrees = std::trunc(x);
  float minutes = float(60.0 * std::fabs(x - degrees));
  double wholeMinutes = std::trunc(double(minutes));
  double seconds = std::nearbyint(60.0 * (double(minutes) - wholeMinutes));
  int64_t d = int64_t(std::fabs(degrees));
  int m = int(wholeMinutes);
  int s = int(seconds);
  // Seconds carry first because that can bring the minutes to 60. For 59.9999 the parts are 59, 59
  // and 60, which become 59:60:00 and then 60:00:00.
  if (s >= 60) {
    s -= 60;
    ++m;
  }
  if (m >= 60) {
    m -= 60;
    ++d;
  }
  String255 text;
  if (negative) text.Append('-');
  text.Append(Decimal(d).View());
  text.Append(':');
  AppendTwoDigits(text, m);
  text.Append(':');
  AppendTwoDigits(text, s);
  return text;
}

// The picture must be kept before the mode switch wipes it. Callers end with RestoreScreen to
// bring it back.
void EnterTextScreen() {
  PreserveScreen();
  RestoreCrtMode();  // the mode switch clears the text screen
}

void ShowStatus() {
  EnterTextScreen();
  TextWrite(TitleText);
  TextWriteLn(" (coprocessor version)");
  TextWriteLn();
  WriteProjectionLine();
  WriteWindowAndGrid();
  WriteFileLines();
  WriteColourLines();
  WriteDirectoryLines();
  HitAnyKey();
  RestoreScreen();
}

void ShowHelp() {
  EnterTextScreen();
  if (TextOpenOrInstalled(Help.File, HelpFileName) == IoOk) {
    ShowHelpFile();
  } else {
    String255 text = "Help file ";
    text.Append(HelpFileName);
    text.Append(" not found. You're on your own.");
    TextWriteLn(text.View());
    // The failure reason is read here, so the failure may only be forgotten afterwards.
    EchoNotice(text.View(), FileFailureReason());
    ForgetFileFailure();
  }
  // Holds the last page until a key is pressed; after a stopped listing the picture returns at
  // once.
  if (!Settings.Interrupted) HitAnyKey();
  RestoreScreen();
}
