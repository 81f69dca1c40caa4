// The view commands. None of them draws: the next D command uses what they
// set. Arguments come from the console when Interactive, otherwise from the
// rest of the command line; a missing or unreadable value keeps the old one.
#include "projection/view_commands.h"

#include <cstdint>

#include "control/arguments.h"
#include "control/recorder.h"
#include "control/settings.h"
#include "platform/keyboard.h"
#include "projection/cursor.h"
#include "projection/projection.h"
#include "projection/projection_state.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/screen_state.h"

namespace {

// Values up to this are given answers for P and Z.
constexpr float GivenLimit = 9999.0f;

// Until the first Z command places it, the cursor starts at the projected
// centre of the window.
bool CursorPlaced = false;

void Ask(const char* question) {
  if (Settings.Interactive) ShowMessage(question);
}

void PlaceCursorAt(double lon, double lat) {
  float x = 0.0f, y = 0.0f;
  ProjectPoint(float(lon), float(lat), x, y);
  Settings.CursorX = x;
  Settings.CursorY = y;
  CursorPlaced = true;
}

float Capped(float value) {
  // NaN counts as no value.
  return value <= NoNumber ? value : NoNumber;
}

float PickWithCursor() {
  if (!CursorPlaced) {
    const MapWindow& w = Projection.Window;
    PlaceCursorAt((double(w.West) + w.East) * 0.5, (double(w.South) + w.North) * 0.5);
  }
  float x = Settings.CursorX, y = Settings.CursorY;
  bool done = false, first = true;
  MoveCursor(x, y, done, first, true);
  float lon = NoNumber, lat = NoNumber;
  InverseProject(x, y, lon, lat);
  Settings.PendingLongitude = Capped(lon);
  Settings.LongitudePending = true;
  return lat;
}

void AskMidpoint() {
  Ask("Enter midpoint of latitude:");
  float value = ReadLatitude();
  if (value > GivenLimit) return;
  Projection.MidLatitude = value;
  Ask("Enter midpoint of longitude:");
  value = ReadLongitude();
  if (value <= GivenLimit) Projection.MidLongitude = value;
}

char FirstUpper(const String255& answer) {
  if (answer.Empty()) return ' ';
  return char(UpperKey(uint8_t(answer[0])));
}

// Optional sign and decimal digits, as a signed 32-bit integer.
bool ParseInteger(std::string_view text, long& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;  // wider than long where long has 32 bits (WebAssembly)
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  value = long(v);
  return true;
}

}  // namespace

namespace {

// ReadLatitude without recording a picked point; picked tells whether the
// value came from the cursor.
float ReadCoordinate(bool& picked) {
  Settings.LongitudePending = false;
  picked = false;
  float value;
  if (!Settings.Interactive) {
    value = ReadNumber();
  } else if (ReadLine(Settings.CommandBuffer, 15)) {
    if (Settings.CommandBuffer.Empty())
      RecordValue(NoNumber);
    else
      RecordAnswer(Settings.CommandBuffer.View());
    Settings.CommandBuffer.Append(' ');
    Settings.ReadPos = 1;
    value = ReadNumber();
  } else {
    value = PickWithCursor();
    picked = true;
  }
  return Capped(value);
}

}  // namespace

float ReadLatitude() {
  bool picked = false;
  float value = ReadCoordinate(picked);
  if (picked) RecordValue(value);
  return value;
}

float ReadLongitude() {
  if (Settings.LongitudePending) {
    RecordValue(Settings.PendingLongitude);
    return Settings.PendingLongitude;
  }
  bool picked = false;
  float value = ReadCoordinate(picked);
  // A point picked at a longitude question answers with its longitude.
  if (Settings.LongitudePending) value = Settings.PendingLongitude;
  if (picked) RecordValue(value);
  return value;
}

void ProjectionCommand() {
  Ask("Enter projection type (None, Mercator, Azimuthal, Orthographic, Lambert):");
  String255 answer;
  while (!ReadArgument(answer, 1)) {}
  switch (FirstUpper(answer)) {
    case ' ':
    case KeyEnter: break;
    case 'N':
      SetProjection(None);
      if (Settings.AdaptiveScaling) AdaptWindow();
      break;
    case 'M':
      SetProjection(Mercator);
      if (Settings.AdaptiveScaling) AdaptWindow();
      break;
    case 'O':
      AskMidpoint();
      ClearMessage();
      SetProjection(Orthographic);
      break;
    case 'L':
      AskMidpoint();
      ClearMessage();
      SetProjection(Lambert);
      break;
    case 'A': SetProjection(AzimuthalNorth); break;
    default: ShowError("ERROR: unknown projection type"); break;
  }
}

void WindowCommand() {
  MapWindow& w = Projection.Window;
  Ask("Enter South West corner (latitude, or use cursor keys):");
  PlaceCursorAt((2.0 * w.West + w.East) / 3.0, (2.0 * w.South + w.North) / 3.0);
  float value = ReadLatitude();
  if (value <= GivenLimit) {
    w.South = value;
    Ask("Enter South West corner (longitude):");
    value = ReadLongitude();
    if (value <= GivenLimit) w.West = value;
  }
  Ask("Enter North East corner (latitude, or use cursor keys):");
  PlaceCursorAt((2.0 * w.East + w.West) / 3.0, (2.0 * w.North + w.South) / 3.0);
  value = ReadLatitude();
  if (value <= GivenLimit) {
    w.North = value;
    Ask("Enter North East corner (longitude):");
    value = ReadLongitude();
    if (value <= GivenLimit) w.East = value;
  }
  if (Settings.AdaptiveScaling) AdaptWindow();
  if (Projection.Projection == AzimuthalNorth || Projection.Projection == AzimuthalSouth)
    SetProjection(Projection.Projection);
}

void GridCommand() {
  Ask("Enter latitude interval:");
  float value = ReadLatitude();
  if (value >= GivenLimit) {
    Settings.GridOn = !Settings.GridOn;
    return;
  }
  if (value >= 1.0f) Settings.LatGridInterval = value;
  Ask("Enter longitude interval:");
  value = ReadLongitude();
  if (value > 1.0f && value < GivenLimit) Settings.LonGridInterval = value;
  ClearMessage();
  Settings.GridOn = true;
}

void ColourCommand() {
  Ask("Enter number of colour for subsequent plotting:");
  String255 answer;
  while (!ReadArgument(answer, 2)) {}
  if (answer.Empty()) return;
  long n = 0;
  if (ParseInteger(answer.View(), n) && n >= 0 && n <= long(Screen.MaxColour))
    Screen.DrawColour = uint16_t(n);
  else
    ShowError("Illegal value");
}
