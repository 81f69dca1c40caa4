// The cross-hair cursor: two exclusive-or lines moved pixel by pixel or ten
// at a time, mapped to and from the projected plane through the bounds and
// scales of the last drawing, rounding to the nearest pixel.
#include "projection/cursor.h"

#include <cmath>
#include <cstdint>

#include "control/status_help.h"
#include "platform/keyboard.h"
#include "projection/projection.h"
#include "projection/projection_state.h"
#include "screen/console.h"
#include "screen/screen_state.h"

namespace {

// Nearest integer, ties to even, held within 16 bits; NaN gives 0.
int16_t RoundToPixel(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  return int16_t(r);
}

void ToPixel(float x, float y, int16_t& column, int16_t& row) {
  column = RoundToPixel((double(x) - Projection.XMin) * Projection.XScale);
  row = RoundToPixel((double(Projection.YMax) - y) * Projection.YScale);
}

// A scale of zero (nothing drawn yet) keeps the coordinate as it was.
void FromPixel(int16_t column, int16_t row, float& x, float& y) {
  if (Projection.XScale != 0.0f) x = float(column / double(Projection.XScale) + Projection.XMin);
  if (Projection.YScale != 0.0f) y = float(Projection.YMax - row / double(Projection.YScale));
}

// Where the cross-hair stands while MoveCursor leaves it on the screen, so
// that the W readout can lift it while the message line is redrawn.
bool CrossHairShown = false;
int16_t ShownColumn = 0;
int16_t ShownRow = 0;

void ToggleCrossHair(int16_t column, int16_t row) {
  ToggleCursorColumn(column);
  ToggleCursorRow(row);
}

void MoveColumn(int16_t& column, int16_t row, int step) {
  ToggleCursorColumn(column);
  column = int16_t(column + step);
  ToggleCursorColumn(column);
  (void)row;
}

void MoveRow(int16_t column, int16_t& row, int step) {
  ToggleCursorRow(row);
  row = int16_t(row + step);
  ToggleCursorRow(row);
  (void)column;
}

// A pointer move: straight to the pixel under the pointer, kept on the screen.
void MoveToPointer(int16_t& column, int16_t& row) {
  int16_t toColumn = 0, toRow = 0;
  if (!PointerPixel(toColumn, toRow)) return;
  if (toColumn < 0 || toColumn > Screen.MaxX || toRow < 0 || toRow > Screen.MaxY) return;
  if (toColumn != column) MoveColumn(column, row, toColumn - column);
  if (toRow != row) MoveRow(column, row, toRow - row);
}

// One key's move. Only real cursor keys (after the zero prefix) and the
// digits 8, 2, 4, 6 move; a letter whose code equals a scan code does not.
void ActOnKey(uint8_t code, bool extended, int16_t& column, int16_t& row) {
  const int maxX = Screen.MaxX, maxY = Screen.MaxY;
  if (extended) {
    switch (code) {
      case ScanUp:
        if (row > 0) MoveRow(column, row, -1);
        return;
      case ScanDown:
        if (row < maxY) MoveRow(column, row, 1);
        return;
      case ScanLeft:
        if (column > 0) MoveColumn(column, row, -1);
        return;
      case ScanRight:
        if (column < maxX) MoveColumn(column, row, 1);
        return;
      case ScanCtrlUp: code = '8'; break;
      case ScanCtrlDown: code = '2'; break;
      case ScanCtrlLeft: code = '4'; break;
      case ScanCtrlRight: code = '6'; break;
      case ScanPointer: MoveToPointer(column, row); return;
      default: return;
    }
  }
  // Ten-pixel steps that would reach or pass an edge are refused whole.
  switch (code) {
    case '8':
      if (row > 10) MoveRow(column, row, -10);
      break;
    case '2':
      if (row < maxY - 10) MoveRow(column, row, 10);
      break;
    case '4':
      if (column > 10) MoveColumn(column, row, -10);
      break;
    case '6':
      if (column < maxX - 10) MoveColumn(column, row, 10);
      break;
    default: break;
  }
}

void ShowReadout(float lon, float lat) {
  String255 text("Latitude: ");
  text.Append(FormatDegrees(lat).View());
  text.Append(" / Longitude: ");
  text.Append(FormatDegrees(lon).View());
  ShowMessage(text);
}

}  // namespace

bool IsCursorExitKey(unsigned char key) {
  return key == ' ' || key == 'q' || key == 'Q' || key == KeyCtrlC || key == KeyEnter || key == KeyEsc;
}

void MoveCursor(float& x, float& y, bool& done, bool& first, bool repeat) {
  int16_t column, row;
  ToPixel(x, y, column, row);
  if (first) {
    ToggleCrossHair(column, row);
    first = false;
  }
  WantPointer(true);
  do {
    uint8_t code = ReadKey();
    bool extended = false;
    if (code == KeyExtended) {
      code = ReadKey();
      extended = true;
    }
    done = !extended && IsCursorExitKey(code);
    if (!done) ActOnKey(code, extended, column, row);
  } while (!done && repeat);
  if (done) {
    WantPointer(false);
    ToggleCrossHair(column, row);
  }
  CrossHairShown = !done;
  ShownColumn = column;
  ShownRow = row;
  FromPixel(column, row, x, y);
}

void WhereCommand() {
  const MapWindow& w = Projection.Window;
  float lon = float((double(w.West) + w.East) * 0.5);
  float lat = float((double(w.South) + w.North) * 0.5);
  float x = 0.0f, y = 0.0f;
  ProjectPoint(lon, lat, x, y);
  bool first = true, done = false;
  ShowReadout(lon, lat);
  do {
    if (!KeyPressed()) {
      InverseProject(x, y, lon, lat);
      // The message line keeps what lies under it; lifting the cross-hair
      // first keeps that capture free of it, so the map comes back exactly.
      if (CrossHairShown) ToggleCrossHair(ShownColumn, ShownRow);
      ShowReadout(lon, lat);
      if (CrossHairShown) ToggleCrossHair(ShownColumn, ShownRow);
    }
    MoveCursor(x, y, done, first, false);
  } while (!done);
  ClearMessage();
}
