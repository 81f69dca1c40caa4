// The window: normalisation, adaptive scaling on a 640x350 EGA screen,
// the pixel mapping with its 16-bit saturation, and the projected bounds.
#include <cmath>
#include <limits>

#include "projection/projection.h"
#include "projection/window.h"
#include "screen/screen_state.h"
#include "trapped.h"

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

class WindowTest : public Trapped {
 protected:
  void SetUp() override {
    Trapped::SetUp();
    SavedScreen = Screen;
    Screen.MaxX = 639;  // EGA 640x350, Xasp 7750, Yasp 10000
    Screen.MaxY = 349;
    Screen.Aspect = 10000.0f / 7750.0f;
  }
  void TearDown() override {
    Screen = SavedScreen;
    Trapped::TearDown();
  }
  static void SetWindow(float west, float east, float south, float north) {
    Projection.Window = MapWindow{west, east, south, north};
  }
  static void ExpectWindow(float west, float east, float south, float north, double tolerance,
                           const std::string& what) {
    const MapWindow& w = Projection.Window;
    ExpectClose(w.West, west, tolerance, what + " West");
    ExpectClose(w.East, east, tolerance, what + " East");
    ExpectClose(w.South, south, tolerance, what + " South");
    ExpectClose(w.North, north, tolerance, what + " North");
  }
  ScreenState SavedScreen{};
};

TEST_F(WindowTest, AdaptWindowFigures) {
  struct Row {
    const char* What;
    ProjectionKind Kind;
    MapWindow Given, Adapted;
    double Tolerance;
  } rows[] = {
      {"None wide", None, {-200, 200, -80, 80}, {-200, 200, -140.946f, 140.946f}, 1e-3},
      {"None tall", None, {-10, 10, -80, 80}, {-113.519f, 113.519f, -80, 80}, 1e-3},
      {"None reversed", None, {10, -10, 80, -80}, {-113.519f, 113.519f, -80, 80}, 1e-3},
      // normalised to 4..6 x 29..31 first, then widened: r = 1 < q
      {"None empty", None, {5, 5, 30, 30}, {3.58103f, 6.41897f, 29, 31}, 1e-4},
      {"Mercator wide", Mercator, {-200, 200, -80, 80}, {-200, 200, -80.2333f, 80.2333f}, 1e-3},
      // the ordinate of 89 is 89 itself, so the window is far too tall
      {"Mercator 89", Mercator, {-180, 180, -89, 89}, {-7235.85f, 7235.85f, -89, 89}, 0.01},
      {"Mercator 85", Mercator, {-180, 180, -85, 85}, {-254.580f, 254.580f, -85, 85}, 1e-3},
      {"Orthographic", Orthographic, {-200, 200, -80, 80}, {-200, 200, -80, 80}, 0},
      {"Lambert", Lambert, {10, -10, 80, -80}, {10, -10, 80, -80}, 0},
      {"AzimuthalNorth", AzimuthalNorth, {-180, 180, 0, 90}, {-180, 180, 0, 90}, 0},
  };
  for (const Row& r : rows) {
    InitProjectionState();
    Projection.MidLatitude = 45;
    SetWindow(r.Given.West, r.Given.East, r.Given.South, r.Given.North);
    SetProjection(r.Kind);
    AdaptWindow();
    ExpectWindow(r.Adapted.West, r.Adapted.East, r.Adapted.South, r.Adapted.North, r.Tolerance, r.What);
  }
}

// The adapted window has the screen's physical shape: its projected extent
// fills the screen in both directions once the scales are fitted.
TEST_F(WindowTest, AdaptedWindowFillsTheScreen) {
  for (ProjectionKind kind : {None, Mercator}) {
    SetProjection(kind);
    SetWindow(-30, 50, 10, 20);
    AdaptWindow();
    float x0, y0, x1, y1;
    ProjectPoint(Projection.Window.West, Projection.Window.South, x0, y0);
    ProjectPoint(Projection.Window.East, Projection.Window.North, x1, y1);
    const double unit = kind == Mercator ? Projection.DegToRad : 1.0;
    const double screenShape = Screen.MaxX / (Screen.MaxY * double(Screen.Aspect) * unit);
    ExpectClose((x1 - x0) / (y1 - y0), screenShape, 1e-3 * screenShape, "shape");
    ExpectClose(Projection.Window.West, -30, 1e-4, "longitudes kept");
  }
}

TEST_F(WindowTest, AdaptWindowWithoutScreenOrHeight) {
  // Before the graphics start the screen has no shape: only normalised.
  Screen.MaxY = 0;
  SetProjection(None);
  SetWindow(10, -10, 5, 5);
  AdaptWindow();
  ExpectWindow(-10, 10, 4, 6, 1e-6, "no screen");
  Screen.MaxY = 349;
  // With the fast table both latitudes read the same entry: the window has
  // no projected height and is widened north and south.
  LoadTrigTable(BuiltTrigTable());
  ASSERT_TRUE(Projection.FastTrig);
  SetProjection(Mercator);
  SetWindow(-20, 20, 30.001f, 30.004f);
  AdaptWindow();
  EXPECT_LT(Projection.Window.South, 30.0f);
  EXPECT_GT(Projection.Window.North, 30.005f);
  ExpectWindow(-20, 20, Projection.Window.South, Projection.Window.North, 0, "longitudes kept");
}

TEST_F(WindowTest, NormaliseWindowTable) {
  struct Row {
    MapWindow Given, Normal;
  } rows[] = {
      {{-200, 200, -80, 80}, {-200, 200, -80, 80}},
      {{200, -200, 80, -80}, {-200, 200, -80, 80}},
      {{5, 5, 30, 30}, {4, 6, 29, 31}},
      {{5, 5.000001f, 30, 30.000001f}, {4, 6, 29, 31}},
      {{5, 5.00002f, 30.00002f, 30}, {5, 5.00002f, 30, 30.00002f}},  // not empty
      {{-Infinity, Infinity, 0, 10}, {-3.4028235e38f, 3.4028235e38f, 0, 10}},
  };
  for (const Row& r : rows) {
    Projection.Window = r.Given;
    NormaliseWindow();
    ExpectWindow(r.Normal.West, r.Normal.East, r.Normal.South, r.Normal.North,
                 2e-6 * std::fabs(r.Normal.East) + 2e-6,
                 std::to_string(r.Given.West) + ".." + std::to_string(r.Given.East));
  }
}

TEST_F(WindowTest, PixelMapping) {
  Projection.XMin = -200;
  Projection.XMax = 200;
  Projection.YMin = -80;
  Projection.YMax = 80;
  Projection.XScale = 639.0f / 400;
  Projection.YScale = 349.0f / 160;
  EXPECT_EQ(ScreenX(-200), 0);
  EXPECT_EQ(ScreenY(80), 0);
  // The far edges land on the last pixel up to truncation of the single scales.
  EXPECT_GE(ScreenX(200), 638);
  EXPECT_LE(ScreenX(200), 639);
  EXPECT_GE(ScreenY(-80), 348);
  EXPECT_LE(ScreenY(-80), 349);
  EXPECT_EQ(ScreenX(0), 319);      // 319.5 truncated
  EXPECT_EQ(ScreenX(-200.5f), 0);  // -0.8 truncated toward zero
  EXPECT_EQ(ScreenX(-201), -1);
  EXPECT_EQ(ScreenY(0), 174);
  struct Row {
    float Value;
    int16_t X, Y;
  } rows[] = {
      {1e6f, 32767, -32768},      {-1e6f, -32768, 32767}, {3.4e38f, 32767, -32768}, {Infinity, 32767, -32768},
      {-Infinity, -32768, 32767}, {NaN, -32768, -32768},  {20600, 32767, -32768},   {20000, 32269, -32768},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ScreenX(r.Value), r.X) << r.Value;
    EXPECT_EQ(ScreenY(r.Value), r.Y) << r.Value;
  }
  // A zero or infinite scale or bound still gives a pixel and no fault.
  Projection.XScale = 0;
  EXPECT_EQ(ScreenX(Infinity), 0);
  Projection.XScale = Infinity;
  EXPECT_EQ(ScreenX(-100), 32767);
  Projection.XMin = -Infinity;
  Projection.XScale = 1;
  EXPECT_EQ(ScreenX(-Infinity), 0);
}

// The conversion written out the long way: each operand held within the
// single range, the product truncated, then saturated, a NaN to -32768.
int16_t ReferencePixel(float to, float from, float scale) {
  auto held = [](float v) -> double {
    if (std::isgreater(v, std::numeric_limits<float>::max())) return std::numeric_limits<float>::max();
    if (std::isless(v, -std::numeric_limits<float>::max())) return -std::numeric_limits<float>::max();
    return v;
  };
  const double pixel = std::trunc((held(to) - held(from)) * held(scale));
  if (std::isnan(pixel) || pixel < -32768) return -32768;
  if (pixel > 32767) return 32767;
  return int16_t(pixel);
}

TEST_F(WindowTest, PixelMappingAgreesWithTheLongWayForEveryKindOfValue) {
  const float values[] = {0.0f,     -0.0f,    0.5f,      -0.5f,     1.0f,      -1.0f,     0.99999994f,
                          32767.0f, 32767.5f, 32768.0f,  -32768.0f, -32768.5f, -32769.0f, 65535.5f,
                          1e-40f,   1e-30f,   123.456f,  -98.7654f, 1e10f,     -1e10f,    3.4e38f,
                          -3.4e38f, Infinity, -Infinity, NaN,       -NaN};
  const float scales[] = {0.0f, 1.0f, 1.5977499f, 2.18125f, 1e-20f, 1e20f, 3.4e38f, Infinity, -1.0f, NaN};
  for (float scale : scales) {
    for (float bound : values) {
      Projection.XMin = bound;
      Projection.YMax = bound;
      Projection.XScale = scale;
      Projection.YScale = scale;
      const ScreenMapping mapping = CurrentScreenMapping();
      for (float v : values) {
        const int16_t x = ReferencePixel(v, bound, scale), y = ReferencePixel(bound, v, scale);
        ASSERT_EQ(ScreenX(v), x) << v << " from " << bound << " scale " << scale;
        ASSERT_EQ(ScreenY(v), y) << v << " from " << bound << " scale " << scale;
        ASSERT_EQ(MappedX(mapping, v), x) << v << " from " << bound << " scale " << scale;
        ASSERT_EQ(MappedY(mapping, v), y) << v << " from " << bound << " scale " << scale;
      }
    }
  }
  // Every value a map point can take near the screen, in steps of a sixteenth.
  Projection.XMin = -200;
  Projection.XScale = 639.0f / 400;
  for (int i = -4000000; i <= 4000000; i += 37) {
    const float v = float(i) / 16.0f;
    ASSERT_EQ(ScreenX(v), ReferencePixel(v, -200, 639.0f / 400)) << v;
  }
}

TEST_F(WindowTest, AccumulateBounds) {
  Polyline line{};
  const float xs[] = {5, -3, 8, 100, NaN, 2};
  const float ys[] = {1, 7, -4, -100, NaN, 3};
  const uint8_t visible[] = {1, 1, 2, 0, 1, 1};
  for (int i = 0; i < 6; ++i) {
    line.X[i + 1] = xs[i];
    line.Y[i + 1] = ys[i];
    line.Visible[i + 1] = visible[i];
  }
  line.Count = 6;
  Projection.XMin = Projection.YMin = 1e30f;
  Projection.XMax = Projection.YMax = -1e30f;
  AccumulateBounds(line);
  EXPECT_EQ(Projection.XMin, -3.0f);
  EXPECT_EQ(Projection.XMax, 8.0f);
  EXPECT_EQ(Projection.YMin, -4.0f);
  EXPECT_EQ(Projection.YMax, 7.0f);
  // Element 0 is no point, and counts of 0 or less change nothing.
  line.X[0] = -1000;
  line.Visible[0] = 1;
  for (int16_t count : {int16_t(0), int16_t(-5)}) {
    line.Count = count;
    AccumulateBounds(line);
  }
  line.Count = 6;
  AccumulateBounds(line);
  EXPECT_EQ(Projection.XMin, -3.0f);
  // A count beyond the capacity reads no further than point 100.
  Polyline full{};
  for (int i = 1; i <= PolylineCapacity; ++i) {
    full.X[i] = float(i);
    full.Y[i] = 0;
    full.Visible[i] = 1;
  }
  full.Count = 32000;
  AccumulateBounds(full);
  EXPECT_EQ(Projection.XMax, 100.0f);
}

TEST(MinMaxSingleTest, Table) {
  struct Row {
    float A, B, Min, Max;
  } rows[] = {{1, 2, 1, 2}, {2, 1, 1, 2}, {-3, -3, -3, -3}, {-1e30f, 1e30f, -1e30f, 1e30f}};
  for (const Row& r : rows) {
    EXPECT_EQ(MinSingle(r.A, r.B), r.Min);
    EXPECT_EQ(MaxSingle(r.A, r.B), r.Max);
  }
  // On a tie both give b: visible through the sign of zero.
  EXPECT_TRUE(std::signbit(MinSingle(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(MaxSingle(-0.0f, 0.0f)));
}

}  // namespace
