// Meridians and parallels as polylines: the grid, the border, and the
// projected extent of the window from which the screen scales follow.
#include "mapdata/grid_border.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "control/settings.h"

#include "platform/graph.h"
#include "projection/azimuthal.h"
#include "projection/fast_trig.h"
#include "projection/lambert.h"
#include "projection/mercator.h"
#include "projection/projection.h"
#include "projection/projection_state.h"
#include "projection/window.h"
#include "screen/console.h"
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

uint64_t LineHash(const ScreenLine& line) {
  uint64_t h = 1469598103934665603ull ^ uint64_t(line.Count);
  for (int i = 1; i <= line.Count; i++) {
    const uint64_t point =
        uint64_t(uint16_t(line.X[i])) | uint64_t(uint16_t(line.Y[i])) << 16 | uint64_t(line.Visible[i]) << 32;
    h = (h ^ point) * 1099511628211ull;
    h ^= h >> 29;
  }
  return h;
}

// The screen forms drawn so far in one direction of the grid, in a table of
// fixed size; once it is full, only the line drawn last is compared.
class DrawnLines {
 public:
  bool Contains(const ScreenLine& line, uint64_t hash) const {
    if (slots_.empty()) return false;
    for (size_t i = hash & Mask;; i = (i + 1) & Mask) {
      const int32_t slot = slots_[i];
      if (slot < 0) return false;
      if (hashes_[size_t(slot)] == hash && SameLine(forms_[size_t(slot)], line)) return true;
    }
  }
  void Add(const ScreenLine& line, uint64_t hash) {
    if (forms_.size() >= Capacity) return;
    if (slots_.empty()) slots_.assign(Slots, -1);
    size_t i = hash & Mask;
    while (slots_[i] >= 0) i = (i + 1) & Mask;
    slots_[i] = int32_t(forms_.size());
    forms_.push_back(line);
    hashes_.push_back(hash);
  }

 private:
  static constexpr size_t Slots = 4096;
  static constexpr size_t Mask = Slots - 1;
  static constexpr size_t Capacity = Slots / 2;
  std::vector<int32_t> slots_;
  std::vector<ScreenLine> forms_;
  std::vector<uint64_t> hashes_;
};

// The lines known to add nothing, by a key that fixes every point of the
// line: those that light nothing and those that repeat a drawn line away
// from the busy indicator. A table that doubles as it fills, up to a fixed
// size; once that is full, no key is added. (Keys spread over the whole
// table, so one of the full size from the start would keep a page of
// memory for almost every key of a grid of a few lines.)
class QuietKeys {
 public:
  bool Contains(uint64_t key) const {
    if (!keys_) return false;
    const size_t mask = slots_ - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
      if (!used_[i]) return false;
      if (keys_[i] == key) return true;
    }
  }
  void Add(uint64_t key) {
    if (count_ >= Capacity || Contains(key)) return;
    if (2 * (count_ + 1) > slots_ && !Grow()) return;  // no room: the line is drawn each time
    Place(key);
    count_++;
  }

 private:
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  using Keys = std::unique_ptr<uint64_t[], Free>;
  using Used = std::unique_ptr<uint8_t[], Free>;

  static uint64_t Mix(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    return key ^ (key >> 33);
  }
  void Place(uint64_t key) {
    const size_t mask = slots_ - 1;
    size_t i = Mix(key) & mask;
    while (used_[i]) i = (i + 1) & mask;
    used_[i] = 1;
    keys_[i] = key;
  }
  bool Grow() {
    const size_t slots = slots_ == 0 ? FirstSlots : 2 * slots_;
    Keys keys(static_cast<uint64_t*>(std::calloc(slots, sizeof(uint64_t))));
    Used used(static_cast<uint8_t*>(std::calloc(slots, sizeof(uint8_t))));
    if (!keys || !used) return false;
    Keys oldKeys = std::move(keys_);
    Used oldUsed = std::move(used_);
    const size_t oldSlots = slots_;
    keys_ = std::move(keys);
    used_ = std::move(used);
    slots_ = slots;
    for (size_t i = 0; i < oldSlots; i++)
      if (oldUsed[i]) Place(oldKeys[i]);
    return true;
  }
  static constexpr size_t FirstSlots = 256;
  static constexpr size_t MaxSlots = size_t(1) << 17;
  static constexpr size_t Capacity = MaxSlots / 2;
  Keys keys_;
  Used used_;
  size_t slots_ = 0;
  size_t count_ = 0;
};

uint64_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A key that fixes every point of the grid line at value, where the
// projection takes the value through one quantity that a few lines share:
// the table's sine and cosine on the globe, the arc's radius in Lambert's
// and the azimuthal projection. A parallel's points also depend on whether
// it goes all the way round, which picks the table of its keys. Meridians
// of two points and the exact globe have none.
bool LineKey(bool meridians, float value, uint64_t& key) {
  const ProjectionState& p = Projection;
  if (!std::isfinite(value)) return false;
  switch (p.Projection) {
    case Orthographic:
      if (!p.FastTrig) return false;
      key = FloatBits(FastCos(value)) << 32 | FloatBits(FastSin(value));
      return true;
    case Lambert:
      if (meridians) return false;
      key = FloatBits(LambertRadius(MercatorOrdinate(value)));
      return true;
    case AzimuthalNorth:
    case AzimuthalSouth:
      if (meridians) return false;
      key = FloatBits(AzimuthalRadius(p.Projection == AzimuthalSouth ? -value : value));
      return true;
    default: return false;
  }
}

// The meridians or parallels at every multiple of interval from start
// (included) to end (excluded). A value that no longer grows when the
// interval is added ends the loop, so a tiny interval cannot hang it. A line
// that lights no pixel, or whose screen points repeat those of a line drawn
// before in the same colour, changes nothing and is not drawn, unless it
// reaches the busy indicator, which may have blinked over it since; its
// blink is kept by parity, since two blinks leave the indicator as it was.
// So a window millions of intervals wide gives the picture of drawing every
// line. Past MaxQuietLines lines the keyboard is asked for a stop now and
// then; false when the user stopped the grid.
constexpr int64_t MaxQuietLines = 100000;
constexpr int64_t QuitCheckLines = 1024;

bool DrawGridLines(bool meridians, float start, float end, float interval, bool dotted, bool blink) {
  // A straight meridian's screen x is its longitude's alone.
  const bool straight = meridians && (Projection.Projection == None || Projection.Projection == Mercator);
  Polyline polyline;
  ScreenLine line;
  ScreenLine drawn{};  // none yet: no line that ToScreen draws has no points
  DrawnLines drawnLines;
  QuietKeys quietKeys[2];  // parallels that go all the way round in the second
  bool built = false;
  bool blinkDue = false;
  int64_t lines = 0;
  for (float value = FirstMultiple(start, interval); value < end;) {
    blinkDue = !blinkDue;
    if (++lines > MaxQuietLines && lines % QuitCheckLines == 0 && CheckQuitKey()) {
      if (blinkDue) Blink(blink);
      return false;
    }
    uint64_t key = 0;
    const bool keyed = !straight && LineKey(meridians, value, key);
    QuietKeys& keys = quietKeys[!meridians && std::fabs(value) >= PoleCircleLatitude ? 1 : 0];
    if (!keyed || !keys.Contains(key)) {
      if (straight && built) {
        polyline.X[1] = value;
        polyline.X[2] = value;
      } else if (meridians) {
        BuildMeridian(value, polyline);
      } else {
        BuildParallel(value, polyline);
      }
      built = true;
      bool quiet = true;
      if (ToScreen(polyline, line)) {
        const bool reaches = ReachesIndicator(line);
        // A repeat of the line drawn last needs no hash; the table is asked
        // for the others.
        bool repeat = false;
        uint64_t hash = 0;
        if (!reaches) {
          repeat = SameLine(line, drawn);
          if (!repeat) {
            hash = LineHash(line);
            repeat = drawnLines.Contains(line, hash);
          }
        }
        if (!repeat) {
          if (blinkDue) Blink(blink);
          blinkDue = false;
          DrawPolyline(polyline, dotted);
          drawn = line;
          if (!reaches) drawnLines.Add(line, hash);
        }
        quiet = !reaches;
      }
      if (keyed && quiet) keys.Add(key);
    }
    const float next = float(value + double(interval));
    if (!(next > value)) break;
    value = next;
  }
  if (blinkDue) Blink(blink);
  return true;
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
  bool going = true;
  if (lonInterval > 0) going = DrawGridLines(true, w.West, w.East, lonInterval, dotted, blink);
  if (going && latInterval > 0) going = DrawGridLines(false, w.South, w.North, latInterval, dotted, blink);
  if (!going) Settings.Interrupted = true;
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
