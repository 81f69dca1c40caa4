// Drawing one map file: window test, projection, line breaks, the quit key
// and the busy indicator, on the framebuffer.
#include <fenv.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "control/settings.h"
#include "mapdata/grid_border.h"
#include "mapdata/map_drawing.h"
#include "mapdata/map_reader.h"
#include "mapdata_fixture.h"
#include "platform/keyboard_internal.h"
#include "projection/fast_trig.h"
#include "projection/window.h"

namespace {

using testkit::FixturePoint;

using testkit::LitPixels;
using testkit::Snapshot;

uint16_t PixelAt(int x, int y) { return GetPixel(x, y); }

class MapDrawingTest : public MapdataTest {
 protected:
  // What the drawing must show, worked out point by point with the full
  // forward projection.
  std::vector<uint8_t> ExpectedPicture(const std::vector<FixturePoint>& points, int& segments) {
    ClearScreen();
    SetColor(Screen.DrawColour);
    const MapWindow& w = Projection.Window;
    bool prevVisible = false;
    int prevX = 0, prevY = 0;
    segments = 0;
    for (const FixturePoint& p : points) {
      float lon = float(p.Lon), lat = float(p.Lat);
      bool visible = w.West < lon && lon < w.East && w.South < lat && lat < w.North;
      int x = prevX, y = prevY;
      if (visible) {
        float px = 0, py = 0;
        ProjectPoint(lon, lat, px, py);
        if (Projection.Projection == Mercator && std::fabs(lat) > 85) visible = false;
        if (Projection.Projection == Orthographic && !(Projection.Depth > -0.00001f)) visible = false;
        x = ScreenX(px);
        y = ScreenY(py);
        if (!p.StartsLine && prevVisible && visible) {
          Line(prevX, prevY, x, y);
          segments++;
        }
      }
      prevX = x;
      prevY = y;
      prevVisible = visible;
    }
    std::vector<uint8_t> picture = Snapshot();
    ClearScreen();
    return picture;
  }

  std::vector<uint8_t> Drawn(const std::string& name, bool blink = false) {
    ClearScreen();
    DrawMapFile(String255(name), blink);
    return Snapshot();
  }
};

// Lines of latitude and of longitude over the whole globe, with line starts
// inside them; all coordinates are exact in hundredths. Compact records
// start lines only at latitudes of 0 or more, so every line starts there.
std::vector<FixturePoint> TestLines() {
  std::vector<FixturePoint> points;
  for (int lat = -88; lat <= 88; lat += 11) {
    if (lat < 0) points.push_back({true, -195, 0.25});
    for (int i = 0; i <= 52; i++)
      points.push_back({lat >= 0 && (i == 0 || i == 30), -195 + i * 7.5, lat + 0.25});
  }
  for (int lon = -190; lon <= 190; lon += 23) {
    for (int i = 0; i <= 44; i++) points.push_back({i == 0, lon + 0.5, 86.5 - i * 4.0});
  }
  return points;
}

struct ProjectionCase {
  ProjectionKind Kind;
  MapWindow Window;
  float MidLon, MidLat;
};

const ProjectionCase ProjectionCases[] = {
    {None, {-200, 200, -80, 80}, 0, 0},           {Mercator, {-150, 170, -85, 85}, 0, 0},
    {Orthographic, {-180, 180, -90, 90}, 20, 40}, {Lambert, {-60, 90, 10, 80}, 15, 45},
    {AzimuthalNorth, {-180, 180, 0, 90}, 0, 0},   {AzimuthalSouth, {-120, 150, -90, -5}, 0, 0},
};

TEST_F(MapDrawingTest, EachProjectionAndFormatDrawsExactlyTheVisibleSegments) {
  const std::vector<FixturePoint> points = TestLines();
  const MapFileKind kinds[] = {FullRecords, CompactRecords, TextLines};
  for (MapFileKind kind : kinds) testkit::WriteMapFile(Dir, "LINES", kind, points);
  for (const ProjectionCase& c : ProjectionCases) {
    Frame(c.Kind, c.Window, c.MidLon, c.MidLat);
    int segments = 0;
    std::vector<uint8_t> expected = ExpectedPicture(points, segments);
    // Some segments are drawn and some are not, so both rules are tested.
    EXPECT_GT(segments, 50) << int(c.Kind);
    EXPECT_LT(segments, int(points.size()) - 40) << int(c.Kind);
    for (const char* name : {"LINES.MP3", "LINES.MP0", "LINES.MP1"}) {
      std::vector<uint8_t> drawn = Drawn(name);
      EXPECT_GT(LitPixels(drawn), 500) << name << " projection " << int(c.Kind);
      EXPECT_TRUE(drawn == expected) << name << " projection " << int(c.Kind);
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MapDrawingTest, WindowLimitsAreStrictAndLineStartsBreakTheLine) {
  Frame(None, {-10, 10, -10, 10});
  testkit::WriteMapFile(Dir, "EDGE", FullRecords,
                        {{true, -5, -5},
                         {false, 5, 5},   // drawn
                         {false, 10, 0},  // on East: not visible
                         {false, 6, -6},  // after an invisible point
                         {true, -6, 6},   // line start, both visible
                         {false, -3, 3},
                         {false, 0, 10}});  // on North
  std::vector<uint8_t> drawn = Drawn("EDGE.MP3");
  // A lit pixel at the point or next to it (lines and truncation may differ by one).
  auto lit = [&](float lon, float lat) {
    for (int dy = -1; dy <= 1; dy++) {
      for (int dx = -1; dx <= 1; dx++) {
        int x = ScreenX(lon) + dx, y = ScreenY(lat) + dy;
        if (x >= 0 && y >= 0 && x <= Screen.MaxX && y <= Screen.MaxY &&
            drawn[size_t(y) * size_t(Screen.MaxX + 1) + size_t(x)] != 0)
          return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(lit(-5, -5));
  EXPECT_TRUE(lit(0, 0));
  EXPECT_TRUE(lit(5, 5));
  EXPECT_FALSE(lit(7.5f, 2.5f));  // the way to the point on East
  EXPECT_FALSE(lit(8, -3));       // the way from it to (6, -6)
  EXPECT_FALSE(lit(6, -6));
  EXPECT_FALSE(lit(3, -3));        // (6, -6) to the line start (-6, 6)
  EXPECT_TRUE(lit(-4.5f, 4.5f));   // (-6, 6) to (-3, 3)
  EXPECT_FALSE(lit(-1.5f, 6.5f));  // toward the point on North
  EXPECT_EQ(GetColor(), 15);
}

TEST_F(MapDrawingTest, MercatorDrawsUpTo85DegreesOnly) {
  // A window beyond 85 degrees (as without LimitMercatorWindow), with
  // scales that show Mercator ordinates of -3.2 to 3.2.
  Frame(Mercator, {-180, 180, -89, 89});
  Projection.XMin = -180;
  Projection.XMax = 180;
  Projection.XScale = Screen.MaxX / 360.0f;
  Projection.YMin = -3.2f;
  Projection.YMax = 3.2f;
  Projection.YScale = Screen.MaxY / 6.4f;
  testkit::WriteMapFile(Dir, "NEAR", CompactRecords, {{true, 0, 80}, {false, 10, 85}});
  EXPECT_GT(LitPixels(Drawn("NEAR.MP0")), 5);
  testkit::WriteMapFile(Dir, "OVER", CompactRecords, {{true, 0, 80}, {false, 10, 85.01}, {false, 20, 80}});
  EXPECT_EQ(LitPixels(Drawn("OVER.MP0")), 0);
}

TEST_F(MapDrawingTest, OrthographicDrawsTheLimbButNotBeyond) {
  Frame(Orthographic, {-180, 180, -90, 90});
  testkit::WriteMapFile(Dir, "LIMB", FullRecords, {{true, 60, 0}, {false, 90, 0}});
  EXPECT_GT(LitPixels(Drawn("LIMB.MP3")), 5);
  // Longitude 90.0012 lies at depth -0.00002.
  testkit::WriteMapFile(Dir, "BEHIND", FullRecords, {{true, 60, 0}, {false, 90.0012, 0}, {false, 60, 10}});
  EXPECT_EQ(LitPixels(Drawn("BEHIND.MP3")), 0);
}

TEST_F(MapDrawingTest, FileWhoseBoundsMissTheWindowIsNotRead) {
  Frame(None, {-50, 50, -50, 50});
  std::vector<FixturePoint> inside = {{true, -10, 10}, {false, 10, -10}};
  struct Case {
    testkit::FixtureBounds Bounds;
    bool Drawn;
  };
  const Case cases[] = {
      {{-80, -10, -50, 10}, true},     // east bound on West: read
      {{-80, -10, -50.5, 10}, false},  // east of the file west of the window
      {{50.5, -10, 80, 10}, false},   {{-10, 50.5, 10, 80}, false},
      {{-10, -80, 10, -50.5}, false}, {{50, 50, 80, 80}, true},  // touching corner
  };
  for (const Case& c : cases) {
    testkit::WriteFile(Dir + "/B.MP0", testkit::Mp0Bytes(c.Bounds, inside));
    EXPECT_EQ(LitPixels(Drawn("B.MP0")) > 0, c.Drawn) << c.Bounds.West << " " << c.Bounds.South;
  }
}

// A damaged full-record file: values that are no numbers or infinite, in
// the coordinates or in the cached fields the projection reads, leave their
// point undrawn, break the line, and raise no floating-point flag.
TEST_F(MapDrawingTest, NonFiniteRecordsAreNotDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Fields by their offset: the record is packed, so no float pointer or
  // reference may point into it.
  struct Damage {
    const char* Name;
    size_t Field;
    float Value;
  };
  const size_t lonAt = offsetof(MapPoint, Lon), latAt = offsetof(MapPoint, Lat),
               mercatorAt = offsetof(MapPoint, MercatorY);
  const Damage damages[] = {
      {"Lon NaN", lonAt, nan},
      {"Lat NaN", latAt, nan},
      {"Lon +Inf", lonAt, inf},
      {"Lat -Inf", latAt, -inf},
      {"MercatorY NaN", mercatorAt, nan},
      {"MercatorY +Inf", mercatorAt, inf},
      {"MercatorY -Inf", mercatorAt, -inf},
      {"SphereX NaN", offsetof(MapPoint, SphereX), nan},
      {"SphereY -Inf", offsetof(MapPoint, SphereY), -inf},
      {"SphereZ +Inf", offsetof(MapPoint, SphereZ), inf},
  };
  const std::vector<FixturePoint> good = {
      {true, -20, -10}, {false, -10, 0}, {false, 0, 0}, {false, 10, 0}, {false, 20, 10}};
  // Which cached fields each projection reads besides Lon and Lat.
  auto reads = [&](ProjectionKind kind, size_t field) {
    if (field == lonAt || field == latAt) return true;
    if (field == mercatorAt) return kind == Mercator || kind == Lambert;
    return kind == Orthographic;
  };
  const ProjectionKind kinds[] = {None, Mercator, Orthographic, Lambert, AzimuthalNorth};
  for (ProjectionKind kind : kinds) {
    Frame(kind, {-60, 60, -40, 70}, 0, kind == Lambert ? 30.0f : 20.0f);
    int segments = 0;
    const std::vector<uint8_t> whole = ExpectedPicture(good, segments);
    ASSERT_EQ(segments, 4) << int(kind);
    // A damaged middle point breaks the line as a point outside the window does.
    std::vector<FixturePoint> broken = good;
    broken[2] = {false, 999, 0};
    const std::vector<uint8_t> split = ExpectedPicture(broken, segments);
    ASSERT_EQ(segments, 2) << int(kind);
    for (const Damage& d : damages) {
      std::string bytes = testkit::Mp3Bytes({-60, -40, 60, 70}, good);
      MapPoint damaged = testkit::FullRecord(good[2]);
      std::memcpy(reinterpret_cast<char*>(&damaged) + d.Field, &d.Value, sizeof d.Value);
      bytes.replace(25 * 3, 25, reinterpret_cast<const char*>(&damaged), 25);
      testkit::WriteFile(Dir + "/BAD.MP3", bytes);
      feclearexcept(FE_ALL_EXCEPT);
      std::vector<uint8_t> drawn = Drawn("BAD.MP3");
      const bool raised = fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO) != 0;
      EXPECT_FALSE(raised) << d.Name << " projection " << int(kind);
      EXPECT_TRUE(drawn == (reads(kind, d.Field) ? split : whole)) << d.Name << " projection " << int(kind);
    }
  }
}

// A fast trig table is used as its file holds it; a looked-up value that is
// no finite number leaves its point undrawn, breaking the line there.
TEST_F(MapDrawingTest, TableValuesThatAreNoNumbersGiveNoPoint) {
  const std::string table = std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* What;
    ProjectionKind Kind;
    bool Sine;  // the sine table, else the Mercator table
    int Entry;
    float Value;
  } cases[] = {
      {"sin 15 NaN, azimuthal", AzimuthalNorth, true, 1500, nan},
      {"sin 15 NaN, orthographic", Orthographic, true, 1500, nan},
      {"sin 15 infinite, azimuthal", AzimuthalNorth, true, 1500, inf},
      {"Mercator ordinate of 10 infinite", Mercator, false, 1000, inf},
      {"Mercator ordinate of 10 NaN, Lambert", Lambert, false, 1000, nan},
  };
  // The point at 15 E, 0 N alone looks up sin 15; the one at 20 E, 10 N
  // alone the Mercator ordinate of 10 degrees.
  const std::vector<FixturePoint> good = {
      {true, -20, -5}, {false, -10, 0}, {false, 15, 0}, {false, 20, 10}, {false, 30, 20}};
  for (const Case& c : cases) {
    LoadTrigTable(table);
    ASSERT_TRUE(Projection.FastTrig) << "the build writes TRIG3.BIN";
    (c.Sine ? Projection.SineTable : Projection.MercatorTable)[c.Entry] = c.Value;
    Frame(c.Kind, {-60, 60, -40, 70}, 0, c.Kind == Lambert ? 30.0f : 20.0f);
    std::vector<FixturePoint> broken = good;
    broken[c.Sine ? 2 : 3] = {false, 999, 0};
    int segments = 0;
    const std::vector<uint8_t> expected = ExpectedPicture(broken, segments);
    ASSERT_EQ(segments, 2) << c.What;
    testkit::WriteMapFile(Dir, "TABLE", TextLines, good);
    feclearexcept(FE_ALL_EXCEPT);
    const std::vector<uint8_t> drawn = Drawn("TABLE.MP1");
    EXPECT_FALSE(fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO) != 0) << c.What;
    EXPECT_TRUE(drawn == expected) << c.What;
    FreeTrigTable();
  }
}

TEST_F(MapDrawingTest, MissingFileIsReportedAndLeavesTheDrawColour) {
  Frame(None, {-50, 50, -50, 50});
  Screen.DrawColour = 9;
  DrawMapFile("ABSENT", false);
  EXPECT_TRUE(SawMessage("Map file ABSENT not found"));
  EXPECT_EQ(GetColor(), 9);
  EXPECT_FALSE(Settings.Interrupted);
}

TEST_F(MapDrawingTest, DrawsInDrawColour) {
  Frame(None, {-50, 50, -50, 50});
  testkit::WriteMapFile(Dir, "C", CompactRecords, {{true, -10, 0}, {false, 10, 0}});
  Screen.DrawColour = 4;
  Drawn("C.MP0");
  EXPECT_EQ(PixelAt(ScreenX(0), ScreenY(0)), 4);
}

TEST_F(MapDrawingTest, QuitKeyAndYesStopTheDrawing) {
  Frame(None, {-50, 50, -50, 50});
  testkit::WriteMapFile(Dir, "Q", CompactRecords, {{true, -10, 0}, {false, 10, 0}, {false, 10, 10}});
  struct Case {
    const char* Keys;
    bool Stopped;
  };
  // Q, Esc or Ctrl-C ask; any other key pauses until the next one.
  const Case cases[] = {{"Qy", true},  {"qY", true},  {"\x1by", true}, {"\x03y", true},
                        {"xQy", true}, {"Qn", false}, {"ab", false},   {"xQn", false}};
  for (const Case& c : cases) {
    ResetKeyboard();
    SetScriptKeys(c.Keys);
    Settings.Interrupted = false;
    std::vector<uint8_t> drawn = Drawn("Q.MP0");
    EXPECT_EQ(Settings.Interrupted, c.Stopped) << c.Keys;
    // A stop after the first point leaves the screen empty.
    EXPECT_EQ(LitPixels(drawn) == 0, c.Stopped) << c.Keys;
  }
  ResetKeyboard();
}

TEST_F(MapDrawingTest, BusyIndicatorBlinksEvery256PointsWhenAllowed) {
  Frame(None, {-50, 50, -50, 50});
  struct Case {
    int Points;
    bool Blink;
    bool ShownAfter;
  };
  const Case cases[] = {{255, true, false}, {256, true, true},   {512, true, false},
                        {600, true, false}, {256, false, false}, {768, true, true}};
  for (const Case& c : cases) {
    std::vector<FixturePoint> points;
    for (int i = 0; i < c.Points; i++) points.push_back({i == 0, (i % 100) * 0.5 - 25, 0});
    testkit::WriteMapFile(Dir, "N", CompactRecords, points);
    Screen.IndicatorShown = false;
    DrawMapFile("N.MP0", c.Blink);
    EXPECT_EQ(Screen.IndicatorShown, c.ShownAfter) << c.Points << " " << c.Blink;
    if (Screen.IndicatorShown) BusyIndicator(IndicatorRemove);
  }
}

TEST_F(MapDrawingTest, LimitMercatorWindowNarrowsOnlyMercator) {
  struct Case {
    ProjectionKind Kind;
    float South, North;
    float LimitedSouth, LimitedNorth;
  };
  const Case cases[] = {
      {Mercator, -90, 90, -85, 85},   {Mercator, -30, 60, -30, 60},
      {None, -90, 90, -90, 90},       {Mercator, 86, 88, 86, 85},  // both beyond 85: clamped as they come
      {Orthographic, 20, 20, 20, 21},
  };
  for (const Case& c : cases) {
    Projection.Projection = c.Kind;
    Projection.Window.South = c.South;
    Projection.Window.North = c.North;
    float savedSouth = 0, savedNorth = 0;
    LimitMercatorWindow(savedSouth, savedNorth);
    EXPECT_FLOAT_EQ(savedSouth, c.South);
    EXPECT_FLOAT_EQ(savedNorth, c.North);
    EXPECT_FLOAT_EQ(Projection.Window.South, c.LimitedSouth) << int(c.Kind) << " " << c.South;
    EXPECT_FLOAT_EQ(Projection.Window.North, c.LimitedNorth) << int(c.Kind) << " " << c.North;
  }
}

}  // namespace
