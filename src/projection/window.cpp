// The window, the projected bounds and the mapping of projected points to
// screen pixels.
#include "projection/window.h"

#include <cmath>
#include <cstdint>

#include "projection/mercator.h"
#include "projection/projection_state.h"
#include "projection/single.h"
#include "screen/screen_state.h"

namespace {

constexpr double EmptyExtent = 1e-5;  // a window narrower than this is empty

void Swap(float& a, float& b) {
  const float t = a;
  a = b;
  b = t;
}

// q, the screen's physical width over its height, with heightUnit the length
// of one projected y unit in x units; 0 when the screen has no shape yet.
double ScreenShape(double heightUnit) {
  const double height = double(Screen.MaxY) * Screen.Aspect * heightUnit;
  if (Screen.MaxX <= 0 || !std::isgreater(height, 0.0)) return 0;
  return float(double(Screen.MaxX) / height);
}

// Whether a window of this projected width and height is relatively wider
// than the screen; a window of no height is.
bool WiderThanScreen(double width, double height, double q) {
  if (!std::isgreater(height, 0.0)) return true;
  return Single(width / height) > q;
}

void AdaptPlain() {
  MapWindow& w = Projection.Window;
  NormaliseWindow();
  const double q = ScreenShape(1);
  if (q <= 0) return;
  if (WiderThanScreen(double(w.East) - w.West, double(w.North) - w.South, q)) {
    const float m = Single((double(w.South) + w.North) * 0.5);
    const float h = Single(0.5 * (double(w.East) - w.West) / q);
    w.South = Single(double(m) - h);
    w.North = Single(double(m) + h);
  } else {
    const float m = Single((double(w.West) + w.East) * 0.5);
    const float half = Single(0.5 * (double(w.North) - w.South) * q);
    w.West = Single(double(m) - half);
    w.East = Single(double(m) + half);
  }
}

// A fast table's ordinate that is no finite number (that of 90 degrees is
// infinite) counts as the latitude itself, as the exact one beyond 85.
float FiniteOrdinate(float lat) {
  const float y = MercatorOrdinate(lat);
  return std::isfinite(y) ? y : lat;
}

void AdaptMercator() {
  MapWindow& w = Projection.Window;
  NormaliseWindow();
  const double q = ScreenShape(Projection.DegToRad);
  if (q <= 0) return;
  const float yNorth = FiniteOrdinate(w.North);
  const float ySouth = FiniteOrdinate(w.South);
  if (WiderThanScreen(double(w.East) - w.West, double(yNorth) - ySouth, q)) {
    const float m = Single((double(ySouth) + yNorth) * 0.5);
    const float h = Single(0.5 * (double(w.East) - w.West) / q);
    w.South = MercatorLatitude(Single(double(m) - h));
    w.North = MercatorLatitude(Single(double(m) + h));
    NormaliseWindow();
  } else {
    const float m = Single((double(w.West) + w.East) * 0.5);
    const float half = Single(0.5 * (double(yNorth) - ySouth) * q);
    w.West = Single(double(m) - half);
    w.East = Single(double(m) + half);
  }
}

}  // namespace

void NormaliseWindow() {
  MapWindow& w = Projection.Window;
  // An infinite corner becomes the largest single so that the extents below
  // stay numbers.
  w.West = Single(w.West);
  w.East = Single(w.East);
  w.South = Single(w.South);
  w.North = Single(w.North);
  if (std::isgreater(w.South, w.North)) Swap(w.South, w.North);
  if (std::isgreater(w.West, w.East)) Swap(w.West, w.East);
  if (std::isless(std::fabs(double(w.North) - w.South), EmptyExtent)) {
    w.North = Single(w.North + 1.0);
    w.South = Single(w.South - 1.0);
  }
  if (std::isless(std::fabs(double(w.East) - w.West), EmptyExtent)) {
    w.East = Single(w.East + 1.0);
    w.West = Single(w.West - 1.0);
  }
}

void AdaptWindow() {
  switch (Projection.Projection) {
    case None: AdaptPlain(); break;
    case Mercator: AdaptMercator(); break;
    default: break;  // the scales alone fit the other projections to the screen
  }
}

// The operands are held within the single range before they meet, so no
// infinity meets a zero scale or another infinity; a NaN has no pixel and
// goes off the screen.
ScreenMapping CurrentScreenMapping() {
  const ProjectionState& p = Projection;
  return ScreenMapping{Single(p.XMin), Single(p.XScale), Single(p.YMax), Single(p.YScale)};
}

int16_t ScreenX(float x) { return MappedX(CurrentScreenMapping(), x); }

// Rows grow downwards while y grows upwards: (YMax - y) * YScale.
int16_t ScreenY(float y) { return MappedY(CurrentScreenMapping(), y); }

void AccumulateBounds(const Polyline& line) {
  ProjectionState& p = Projection;
  const int count = line.Count < PolylineCapacity ? line.Count : PolylineCapacity;
  for (int i = 1; i <= count; ++i) {
    if (!line.Visible[i]) continue;
    const float x = line.X[i], y = line.Y[i];
    if (std::isless(x, p.XMin)) p.XMin = x;
    if (std::isgreater(x, p.XMax)) p.XMax = x;
    if (std::isless(y, p.YMin)) p.YMin = y;
    if (std::isgreater(y, p.YMax)) p.YMax = y;
  }
}

float MinSingle(float a, float b) { return std::isless(a, b) ? a : b; }
float MaxSingle(float a, float b) { return std::isgreater(a, b) ? a : b; }

// Truncated toward zero these are ScreenX and ScreenY.
double FineScreenX(float x) {
  return (double(Single(x)) - Single(Projection.XMin)) * Single(Projection.XScale);
}
double FineScreenY(float y) {
  return (double(Single(Projection.YMax)) - Single(y)) * Single(Projection.YScale);
}
