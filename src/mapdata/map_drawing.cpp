// The drawing loop: window test, projection of the visible points from the
// values the reader cached, segments between consecutive visible points.
#include "mapdata/map_drawing.h"

#include <cmath>

#include "control/settings.h"
#include "mapdata/map_reader.h"
#include "projection/azimuthal.h"
#include "projection/lambert.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/graph.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

constexpr float HiddenDepth = -0.00001f;
constexpr uint16_t FinalColour = 15;

// Strictly inside the window. Quiet comparisons: a damaged record's NaN is
// simply outside and raises no invalid-operation flag.
bool InsideWindow(const MapPoint& point) {
  const MapWindow& w = Projection.Window;
  return std::isless(w.West, point.Lon) && std::isless(point.Lon, w.East) && std::isless(w.South, point.Lat) &&
         std::isless(point.Lat, w.North);
}

// Projects a point that passed the window test; false when the projection
// itself hides it (beyond 85 degrees in Mercator, far side of the globe) or
// when the cached values of a damaged ".MP3" record give no finite point.
bool ProjectMapPoint(const MapPoint& point, float& x, float& y) {
  switch (Projection.Projection) {
    case None:
      x = point.Lon;
      y = point.Lat;
      return true;
    case Mercator:
      x = point.Lon;
      y = point.MercatorY;
      return std::fabs(point.Lat) <= MercatorLatLimit && std::isfinite(y);
    case Orthographic: {
      float depth = 0;
      RotateToView(point.SphereX, point.SphereY, point.SphereZ, x, y, depth);
      return std::isgreater(depth, HiddenDepth) && std::isfinite(x) && std::isfinite(y);
    }
    case Lambert:
      LambertFromMercator(point.Lon, point.MercatorY, x, y);
      return std::isfinite(point.MercatorY) && std::isfinite(x) && std::isfinite(y);
    case AzimuthalNorth:
      AzimuthalXY(point.Lon, point.Lat, x, y);
      return std::isfinite(x) && std::isfinite(y);
    case AzimuthalSouth:
      AzimuthalXY(float(180.0 - point.Lon), -point.Lat, x, y);
      return std::isfinite(x) && std::isfinite(y);
  }
  return false;
}

bool FileOutsideWindow(float west, float south, float east, float north) {
  const MapWindow& w = Projection.Window;
  return std::isgreater(west, w.East) || std::isless(east, w.West) || std::isgreater(south, w.North) ||
         std::isless(north, w.South);
}

// The segment's projected ends for the vector copy of the screen.
void HandFineSegment(float x1, float y1, float x2, float y2) {
  HandFineEnds(FineScreenX(x1), FineScreenY(y1), FineScreenX(x2), FineScreenY(y2));
}

void DrawPoints(bool blink) {
  MapPoint point = {};
  int16_t screenX = 0, screenY = 0, prevX = 0, prevY = 0;
  float x = 0, y = 0, prevProjectedX = 0, prevProjectedY = 0;  // projected, for HandFineEnds
  bool prevVisible = false;
  uint8_t counter = 0;
  ReadMapPoint(point);
  while (!Settings.MapReader.EndOfData) {
    counter++;
    bool visible = InsideWindow(point);
    if (visible) {
      visible = ProjectMapPoint(point, x, y);
      screenX = ScreenX(x);
      screenY = ScreenY(y);
      if (point.StartsLine == 0 && prevVisible && visible) {
        if (FineLinesWanted()) HandFineSegment(prevProjectedX, prevProjectedY, x, y);
        Line(prevX, prevY, screenX, screenY);
      }
    }
    if (counter == 0 && blink) BusyIndicator(IndicatorToggle);
    prevX = screenX;
    prevY = screenY;
    prevProjectedX = x;
    prevProjectedY = y;
    prevVisible = visible;
    Settings.Interrupted = CheckQuitKey();
    if (Settings.Interrupted) break;
    ReadMapPoint(point);
  }
}

}  // namespace

void DrawMapFile(String255 name, bool blink) {
  SetColor(Screen.DrawColour);
  if (!OpenMapFile(name)) {
    String255 message = "Map file ";
    message.Append(name);
    message.Append(" not found");
    ShowError(message);
    return;
  }
  float west = 0, south = 0, east = 0, north = 0;
  ReadMapBounds(west, south, east, north);
  if (!Settings.Checking && !FileOutsideWindow(west, south, east, north)) DrawPoints(blink);
  CloseMapFile();
  SetColor(FinalColour);
}

void LimitMercatorWindow(float& savedSouth, float& savedNorth) {
  MapWindow& w = Projection.Window;
  savedSouth = w.South;
  savedNorth = w.North;
  if (Projection.Projection == Mercator) {
    w.South = MaxSingle(w.South, -MercatorLatLimit);
    w.North = MinSingle(w.North, MercatorLatLimit);
  }
  if (std::fabs(double(w.North) - w.South) < 0.00001) w.North = float(w.North + 1.0);
}
