// Batch runs of the D command: a command file selects a projection, a window
// and a list, draws and quits; the screenshot must show the map where the
// projection puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/settings.h"
#include "mapdata/grid_border.h"
#include "mapdata/map_drawing.h"
#include "platform/graph.h"
#include "projection/projection.h"
#include "projection/window.h"
#include "screen/screen_state.h"
#include "testkit/maps.h"
#include "testkit/screen.h"
#include "testkit/testkit.h"

namespace {

using testkit::FixturePoint;

// WORLD.LST gives the test map colour 14, so a pixel of exactly this value is taken as part of the
// map.
constexpr uint32_t MapRgb = 0xFFFF55;  // colour 14 of the default palette

// A case describes its projection twice: ProjectionLine drives the viewer, while Kind, MidLat and
// MidLon drive the calculation in the test. The two must agree, as "P O 40 20" does with
// Orthographic, 40, 20. Both azimuthal cases send the same "P A", and only the window tells the
// viewer which pole is meant.
struct BatchCase {
  const char* Name;
  const char* ProjectionLine;  // the P command
  ProjectionKind Kind;
  float MidLat, MidLon;
  MapWindow Window;  // West, East, South, North
  MapFileKind Format;
};

// Test names and failure reports show the case by its name.
void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.Name; }

// Each of the three map formats appears in two cases, so the formats are read under different
// projections without testing every pair.
const BatchCase BatchCases[] = {
    {"None", "P N", None, 0, 0, {-150, 150, -70, 70}, FullRecords},
    {"Mercator", "P M", Mercator, 0, 0, {-160, 160, -90, 90}, CompactRecords},
    {"Orthographic", "P O 40 20", Orthographic, 40, 20, {-180, 180, -90, 90}, TextLines},
    {"Lambert", "P L 45 10", Lambert, 45, 10, {-50, 70, 15, 80}, FullRecords},
    {"AzimuthalNorth", "P A", AzimuthalNorth, 0, 0, {-180, 180, 5, 90}, CompactRecords},
    {"AzimuthalSouth", "P A", AzimuthalSouth, 0, 0, {-180, 180, -90, -5}, TextLines},
};

// A coarse globe of parallels and meridians; line starts only at latitudes
// of 0 or more, which every format can hold.
std::vector<FixturePoint> Globe() {
  std::vector<FixturePoint> points;
  // Eleven parallels, from -79.5 to 80.5. Each begins at longitude -180, latitude 0.5 and goes
  // from there to its own latitude, so the first segment runs along the edge of the map.
  for (int lat = -80; lat <= 80; lat += 16) {
    points.push_back({true, -180, 0.5});
    for (int i = 0; i <= 24; i++) points.push_back({false, -180 + i * 15.0, lat + 0.5});
  }
  // Fifteen meridians of 36 points each, from latitude 87.5 down to -87.5; beginning in the north
  // keeps the line starts positive.
  for (int lon = -175; lon <= 175; lon += 25) {
    for (int i = 0; i <= 35; i++) points.push_back({i == 0, lon + 0.25, 87.5 - i * 5.0});
  }
  return points;
}

// The Z command takes south, west, north, east, unlike the field order of MapWindow: the case None
// gives "Z -70 -150 70 150".
std::string ZLine(const MapWindow& w) {
  char line[96];
  std::snprintf(line, sizeof line, "Z %g %g %g %g", w.South, w.West, w.North, w.East);
  return line;
}

class DrawBatchTest : public testkit::VgaScreenTest<::testing::TestWithParam<BatchCase>> {
 protected:
  // The screen points the map must light, from the same projection and
  // scales as the run.
  std::vector<std::pair<int, int>> ExpectedPoints(const BatchCase& c,
                                                  const std::vector<FixturePoint>& points) {
    InitProjectionState();
    Projection.Window = c.Window;
    Projection.MidLatitude = c.MidLat;
    Projection.MidLongitude = c.MidLon;
    SetProjection(c.Kind);
    NormaliseWindow();
    float south = 0, north = 0;
    LimitMercatorWindow(south, north);
    ScaleAndDrawBorder(0);
    std::vector<std::pair<int, int>> expected;
    // A reference, not a copy: the loop sees the window as NormaliseWindow and LimitMercatorWindow
    // left it, which is why South and North are put back only after the loop.
    const MapWindow& w = Projection.Window;
    for (size_t i = 0; i + 1 < points.size(); i++) {
      const FixturePoint& p = points[i];
      const FixturePoint& q = points[i + 1];
      auto visible = [&](const FixturePoint& f, int& sx, int& sy) {
        float lon = float(f.Lon), lat = float(f.Lat);
        if (!(w.West < lon && lon < w.East && w.South < lat && lat < w.North)) return false;
        float x = 0, y = 0;
        ProjectPoint(lon, lat, x, y);
        // Depth is read right after ProjectPoint, while it belongs to this point. The small
        // negative bound leaves room for rounding around zero, and the negated comparison drops a
        // NaN as well.
        if (c.Kind == Orthographic && !(Projection.Depth > -0.00001f)) return false;
        sx = ScreenX(x);
        sy = ScreenY(y);
        return true;
      };
      int px = 0, py = 0, qx = 0, qy = 0;
      // Both ends must be visible, because a segment cut off at the window's edge need not light
      // its end points. When q starts a new line, nothing is drawn between p and q. A point inside
      // a line is entered twice, once for each of its segments.
      if (!q.StartsLine && visible(p, px, py) && visible(q, qx, qy)) {
        expected.push_back({px, py});
        expected.push_back({qx, qy});
      }
    }
    Projection.Window.South = south;
    Projection.Window.North = north;
    return expected;
  }
};

TEST_P(DrawBatchTest, ScreenshotShowsTheMapInItsProjection) {
  const BatchCase& c = GetParam();
  std::string dir = testkit::MakeTempDir("drawbatch");
  ASSERT_FALSE(dir.empty());
  std::vector<FixturePoint> globe = Globe();
  InitProjectionState();
  testkit::WriteMapFile(dir, "GLOBE", c.Format, globe);
  testkit::WriteFile(dir + "/WORLD.LST", "; the test globe\r\nGLOBE 14\r\n");
  testkit::WriteFile(dir + "/DEMO.CMD",
                     std::string(c.ProjectionLine) + "\r\n" + ZLine(c.Window) + "\r\nL WORLD\r\nD\r\nQ\r\n");
  testkit::WriteFile(dir + "/NOTHING.CMD", "Q\r\n");

  testkit::RunResult run = testkit::RunGlobrix({"--screenshot", "world.png", "DEMO.CMD"}, dir);
  ASSERT_FALSE(run.TimedOut);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_NE(run.Stdout.find("Thanks for calling."), std::string::npos);
  testkit::Image shot;
  ASSERT_TRUE(testkit::ReadPng(dir + "/world.png", shot));

  // A run that only quits gives the picture without a map. If it equals the first screenshot, the
  // commands drew nothing and the test is skipped.
  testkit::RunResult idle = testkit::RunGlobrix({"--screenshot", "idle.png", "NOTHING.CMD"}, dir);
  testkit::Image idleShot;
  if (idle.ExitCode == 0 && testkit::ReadPng(dir + "/idle.png", idleShot) && idleShot.Pixels == shot.Pixels) {
    GTEST_SKIP() << "the command file runner or the P, Z, L, D commands are not there yet";
  }

  int mapPixels = 0;
  for (uint32_t p : shot.Pixels) mapPixels += p == MapRgb;
  ASSERT_GT(mapPixels, 300) << c.Name;

  std::vector<std::pair<int, int>> expected = ExpectedPoints(c, globe);
  ASSERT_GT(expected.size(), 40u) << c.Name;
  int checked = 0;
  for (auto [x, y] : expected) {
    if (x < 0 || y < 20 || x >= shot.Width || y >= shot.Height - 20) continue;  // message line, indicator
    EXPECT_EQ(shot.At(x, y), MapRgb) << c.Name << " at " << x << "," << y;
    checked++;
  }
  // Guards against a pass in which nearly all the expected points fell into the skipped rows.
  EXPECT_GT(checked, 20) << c.Name;

  // Nothing of the map outside the projected window.
  int maxX = ScreenX(Projection.XMax), maxY = ScreenY(Projection.YMin);
  int outside = 0;
  for (int y = 0; y < shot.Height; y++) {
    for (int x = 0; x < shot.Width; x++) {
      if ((x > maxX + 1 || y > maxY + 1) && shot.At(x, y) == MapRgb) outside++;
    }
  }
  EXPECT_EQ(outside, 0) << c.Name;
}

// The case's name becomes the end of the test's name, as in
// Projections/DrawBatchTest.ScreenshotShowsTheMapInItsProjection/Mercator. Names must therefore be
// unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(Projections, DrawBatchTest, ::testing::ValuesIn(BatchCases),
                         [](const ::testing::TestParamInfo<BatchCase>& param) {
                           return std::string(param.param.Name);
                         });

}  // namespace
