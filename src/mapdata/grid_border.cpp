// Meridians and parallels as polylines: the grid, the border, and the
// projected extent of the window from which the screen scales follow.
#include "mapdata/grid_border.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "projection/projection.h"
#include "projection/projection_state.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/graph.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

constexpr float VisibleDepth = -0.00001f;
constexpr double Tolerance = 0.00001;
constexpr int CurvedPoints = PolylineCapacity;
constexpr float PoleCircleLatitude = 89;  // parallels this close to a pole go all the way round

void Blink(bool blink) {
  if (blink) BusyIndicator(IndicatorToggle);
}

// A signed colour: its magnitude for solid lines, negative for dotted ones.
uint16_t SolidColour(int16_t colour) { return uint16_t(std::abs(int(colour))); }

// A point is drawn and counted when it is a finite point (a fast trig table
// may hold values that are not) and, in the orthographic projection, on the
// visible hemisphere.
uint8_t VisiblePoint(const Polyline& polyline, int i, bool frontSide) {
  return frontSide && std::isfinite(polyline.X[i]) && std::isfinite(polyline.Y[i]) ? 1 : 0;
}

void SetTwoPoints(Polyline& polyline, float lon1, float lat1, float lon2, float lat2) {
  ProjectPoint(lon1, lat1, polyline.X[1], polyline.Y[1]);
  ProjectPoint(lon2, lat2, polyline.X[2], polyline.Y[2]);
  polyline.Visible[1] = VisiblePoint(polyline, 1, true);
  polyline.Visible[2] = VisiblePoint(polyline, 2, true);
  polyline.Count = 2;
}

// A Pascal-style Trunc: toward zero, held within 32 bits.
double Trunc32(double value) {
  if (!(value == value)) return 0;
  if (value > 2147483647.0) return 2147483647.0;
  if (value < -2147483648.0) return -2147483648.0;
  return std::trunc(value);
}

// The first multiple of interval at or above start.
float FirstMultiple(float start, float interval) {
  float value = float(Trunc32(double(start) / interval) * interval);
  if (value < start) value = float(value + double(interval));
  return value;
}

void DrawPolyline(const Polyline& polyline, bool dotted) {
  if (dotted) {
    DrawPolylineDotted(polyline);
  } else {
    DrawPolylineSolid(polyline);
  }
}

bool SpansWholeCircle() {
  const MapWindow& w = Projection.Window;
  return !(double(w.East) - w.West < 360 - Tolerance);
}

bool OnWindow(float lon, float lat) {
  const MapWindow& w = Projection.Window;
  return w.West - Tolerance <= lon && lon <= w.East + Tolerance && w.South - Tolerance <= lat &&
         lat <= w.North + Tolerance;
}

// The unit circle that bounds the visible hemisphere, upper and lower half,
// visible where it lies inside the window.
void TraceLimb(Polyline& upper, Polyline& lower) {
  float t = -1;
  for (int i = 1; i <= CurvedPoints; i++) {
    double s = 1 - double(t) * t;
    float root = s > 0 ? float(std::sqrt(s)) : 0.0f;
    float lon = 0, lat = 0;
    InverseProject(t, root, lon, lat);
    upper.X[i] = t;
    upper.Y[i] = root;
    upper.Visible[i] = OnWindow(lon, lat) ? 1 : 0;
    InverseProject(t, -root, lon, lat);
    lower.X[i] = t;
    lower.Y[i] = -root;
    lower.Visible[i] = OnWindow(lon, lat) ? 1 : 0;
    t = float(t + 2.0 / 99);
  }
  upper.Count = CurvedPoints;
  lower.Count = CurvedPoints;
}

// A grid line as the screen gets it: its pixel points and their visibility.
struct ScreenLine {
  int16_t X[PolylineCapacity + 1];
  int16_t Y[PolylineCapacity + 1];
  uint8_t Visible[PolylineCapacity + 1];
  int16_t Count;
};

// The polyline's screen form; false when none of its segments is drawn.
bool ToScreen(const Polyline& polyline, ScreenLine& line) {
  const int count = polyline.Count < PolylineCapacity ? polyline.Count : PolylineCapacity;
  bool drawn = false;
  for (int i = 1; i <= count; i++) {
    line.X[i] = ScreenX(polyline.X[i]);
    line.Y[i] = ScreenY(polyline.Y[i]);
    line.Visible[i] = polyline.Visible[i] ? 1 : 0;
    drawn = drawn || (i > 1 && line.Visible[i - 1] && line.Visible[i]);
  }
  line.Count = int16_t(count);
  return drawn;
}

bool SameLine(const ScreenLine& a, const ScreenLine& b) {
  if (a.Count != b.Count) return false;
  for (int i = 1; i <= a.Count; i++)
    if (a.X[i] != b.X[i] || a.Y[i] != b.Y[i] || a.Visible[i] != b.Visible[i]) return false;
  return true;
}

// Whether a drawn segment of the line may reach the busy indicator's corner,
// whose blinking changes pixels there between two lines.
bool ReachesIndicator(const ScreenLine& line) {
  const int left = Screen.MaxX - Screen.CharWidth;
  const int top = Screen.MaxY - Screen.CharHeight;
  for (int i = 2; i <= line.Count; i++) {
    if (!line.Visible[i - 1] || !line.Visible[i]) continue;
    if (std::max(line.X[i - 1], line.X[i]) >= left && std::max(line.Y[i - 1], line.Y[i]) >= top) return true;
  }
  return false;
}

// The meridians or parallels at every multiple of interval from start
// (included) to end (excluded). A value that no longer grows when the
// interval is added ends the loop, so a tiny interval cannot hang it. A line
// that lights no pixel, or whose screen points repeat those of the line
// drawn last, changes nothing and is not drawn; its blink is kept by
// parity, since two blinks leave the indicator as it was. So a window
// millions of intervals wide gives the picture of drawing every line, fast.
void DrawGridLines(bool meridians, float start, float end, float interval, bool dotted, bool blink) {
  // A straight meridian's screen x is its longitude's alone.
  const bool straight = meridians && (Projection.Projection == None || Projection.Projection == Mercator);
  Polyline polyline;
  ScreenLine line;
  ScreenLine drawn{};
  bool built = false;
  bool haveDrawn = false;
  bool blinkDue = false;
  for (float value = FirstMultiple(start, interval); value < end;) {
    blinkDue = !blinkDue;
    if (straight && built) {
      polyline.X[1] = value;
      polyline.X[2] = value;
    } else if (meridians) {
      BuildMeridian(value, polyline);
    } else {
      BuildParallel(value, polyline);
    }
    built = true;
    if (ToScreen(polyline, line) && !(haveDrawn && SameLine(line, drawn) && !ReachesIndicator(line))) {
      if (blinkDue) Blink(blink);
      blinkDue = false;
      DrawPolyline(polyline, dotted);
      drawn = line;
      haveDrawn = true;
    }
    const float next = float(value + double(interval));
    if (!(next > value)) break;
    value = next;
  }
  if (blinkDue) Blink(blink);
}

}  // namespace

void BuildMeridian(float lon, Polyline& polyline) {
  const MapWindow& w = Projection.Window;
  if (Projection.Projection != Orthographic) {
    SetTwoPoints(polyline, lon, w.South, lon, w.North);
    return;
  }
  const float step = float((double(w.North) - w.South) / 99);
  float lat = w.South;
  for (int i = 1; i <= CurvedPoints; i++) {
    ProjectPoint(lon, lat, polyline.X[i], polyline.Y[i]);
    polyline.Visible[i] = VisiblePoint(polyline, i, Projection.Depth > VisibleDepth);
    lat = float(lat + double(step));
  }
  polyline.Count = CurvedPoints;
}

void BuildParallel(float lat, Polyline& polyline) {
  const MapWindow& w = Projection.Window;
  if (Projection.Projection == None || Projection.Projection == Mercator) {
    SetTwoPoints(polyline, w.West, lat, w.East, lat);
    return;
  }
  Projection.Depth = 1.0f;
  float lon = w.West;
  float step = float((double(w.East) - w.West) / 99);
  if (std::fabs(lat) >= PoleCircleLatitude) {
    lon = float(Projection.MidLongitude - 180.0);
    step = float(360.0 / 99);
  }
  for (int i = 1; i <= CurvedPoints; i++) {
    ProjectPoint(lon, lat, polyline.X[i], polyline.Y[i]);
    polyline.Visible[i] = VisiblePoint(polyline, i, Projection.Depth > VisibleDepth);
    lon = float(lon + double(step));
  }
  polyline.Count = CurvedPoints;
}

void DrawPolylineSolid(const Polyline& polyline) {
  if (polyline.Count < 2) return;
  int count = polyline.Count < PolylineCapacity ? polyline.Count : PolylineCapacity;
  int prevX = ScreenX(polyline.X[1]);
  int prevY = ScreenY(polyline.Y[1]);
  for (int i = 2; i <= count; i++) {
    int x = ScreenX(polyline.X[i]);
    int y = ScreenY(polyline.Y[i]);
    if (polyline.Visible[i - 1] && polyline.Visible[i]) {
      if (FineLinesWanted())
        HandFineEnds(FineScreenX(polyline.X[i - 1]), FineScreenY(polyline.Y[i - 1]),
                     FineScreenX(polyline.X[i]), FineScreenY(polyline.Y[i]));
      Line(prevX, prevY, x, y);
    }
    prevX = x;
    prevY = y;
  }
}

void DrawPolylineDotted(const Polyline& polyline) {
  if (polyline.Count < 2) return;
  int count = polyline.Count < PolylineCapacity ? polyline.Count : PolylineCapacity;
  bool phase = true;
  int prevX = ScreenX(polyline.X[1]);
  int prevY = ScreenY(polyline.Y[1]);
  for (int i = 2; i <= count; i++) {
    int x = ScreenX(polyline.X[i]);
    int y = ScreenY(polyline.Y[i]);
    if (polyline.Visible[i - 1] && polyline.Visible[i]) DrawDottedLine(prevX, prevY, x, y, phase);
    prevX = x;
    prevY = y;
  }
}

void DrawGrid(float lonInterval, float latInterval, int16_t colour, bool blink) {
  const MapWindow& w = Projection.Window;
  SetColor(SolidColour(colour));
  const bool dotted = colour < 0;
  if (lonInterval > 0) DrawGridLines(true, w.West, w.East, lonInterval, dotted, blink);
  if (latInterval > 0) DrawGridLines(false, w.South, w.North, latInterval, dotted, blink);
  SetColor(Screen.DrawColour);
}

void ComputeProjectedBounds(Polyline& firstEdge, Polyline& secondEdge, bool blink) {
  const MapWindow& w = Projection.Window;
  Projection.XMin = 1e30f;
  Projection.XMax = -1e30f;
  Projection.YMin = 1e30f;
  Projection.YMax = -1e30f;
  if (Projection.Projection == Orthographic) {
    BuildMeridian(w.West, firstEdge);
    BuildMeridian(w.East, secondEdge);
    AccumulateBounds(firstEdge);
    AccumulateBounds(secondEdge);
    Blink(blink);
    BuildParallel(w.South, firstEdge);
    BuildParallel(w.North, secondEdge);
    Blink(blink);
    AccumulateBounds(firstEdge);
    AccumulateBounds(secondEdge);
    TraceLimb(firstEdge, secondEdge);
    Blink(blink);
  } else {
    BuildParallel(w.South, firstEdge);
    BuildParallel(w.North, secondEdge);
  }
  AccumulateBounds(firstEdge);
  AccumulateBounds(secondEdge);
  if (double(Projection.XMax) - Projection.XMin < Tolerance) Projection.XMax = float(Projection.XMax + 1.0);
  if (double(Projection.YMax) - Projection.YMin < Tolerance) Projection.YMax = float(Projection.YMax + 1.0);
  Blink(blink);
}

void DrawBorder(Polyline& firstEdge, Polyline& secondEdge, int16_t colour, bool blink) {
  const MapWindow& w = Projection.Window;
  SetColor(SolidColour(colour));
  const bool dotted = colour < 0;
  DrawPolyline(firstEdge, dotted);
  DrawPolyline(secondEdge, dotted);
  Blink(blink);
  Polyline meridian;
  const ProjectionKind kind = Projection.Projection;
  const bool roundThePole = kind == Orthographic || kind == AzimuthalNorth || kind == AzimuthalSouth;
  if (!roundThePole || !SpansWholeCircle()) {
    BuildMeridian(w.West, meridian);
    DrawPolyline(meridian, dotted);
    BuildMeridian(w.East, meridian);
    DrawPolyline(meridian, dotted);
  }
  if (roundThePole) {
    Blink(blink);
    BuildParallel(w.South, firstEdge);
    BuildParallel(w.North, secondEdge);
    DrawPolyline(firstEdge, dotted);
    DrawPolyline(secondEdge, dotted);
  }
  SetColor(Screen.DrawColour);
}

void ScaleAndDrawBorder(int16_t colour, bool blink) {
  Polyline firstEdge;
  Polyline secondEdge;
  ComputeProjectedBounds(firstEdge, secondEdge, blink);
  ProjectionState& p = Projection;
  p.XScale = float(Screen.MaxX / (double(p.XMax) - p.XMin));
  p.YScale = float(Screen.MaxY / (double(p.YMax) - p.YMin));
  // One projected unit as long across as down; Mercator's x is in degrees
  // and its y in radian units.
  double aspect = Screen.Aspect;
  if (p.Projection == Mercator) aspect *= p.DegToRad;
  p.XScale = MinSingle(p.XScale, float(p.YScale * aspect));
  p.YScale = MinSingle(p.YScale, float(p.XScale / aspect));
  DrawBorder(firstEdge, secondEdge, colour, blink);
}
