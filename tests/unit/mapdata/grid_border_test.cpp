// Border, grid and the screen scales.
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "control/settings.h"
#include "mapdata/grid_border.h"
#include "mapdata_fixture.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "projection/fast_trig.h"
#include "projection/window.h"
#include "screen/graphics_setup.h"

namespace {

// Checks the border, the grid and the screen scales by drawing them and then reading pixels back.
// A test picks a projection and window, lets the drawing code set the scales, and probes points it
// projects itself, so the expected places come from the same ScreenX and ScreenY mapping as the
// drawing. That mapping has to be set before a helper is asked about a pixel. Other tests skip the
// screen and look at the built polylines or the projected bounds, and one compares a whole grid
// with a plain reference drawing.
class GridBorderTest : public MapdataTest {
 protected:
  // Both limits are inclusive: MaxX and MaxY are the last column and row, not the size.
  static bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x <= Screen.MaxX && y <= Screen.MaxY; }

  // A lit pixel at the projected point or next to it.
  static bool LitNear(float lon, float lat, int reach = 1) {
    float x = 0, y = 0;
    ProjectPoint(lon, lat, x, y);
    return LitNearPlane(x, y, reach);
  }
  // Takes projected coordinates, not degrees, and searches a square of 2 * reach + 1 pixels a
  // side: 9 pixels for reach 1, 121 for reach 5. Pixels off the screen are skipped, so a point
  // well outside it gives false just as a dark one does.
  static bool LitNearPlane(float x, float y, int reach = 1) {
    int sx = ScreenX(x), sy = ScreenY(y);
    for (int dy = -reach; dy <= reach; dy++) {
      for (int dx = -reach; dx <= reach; dx++) {
        if (OnScreen(sx + dx, sy + dy) && GetPixel(sx + dx, sy + dy) != 0) return true;
      }
    }
    return false;
  }

  // Columns of a screen row that are lit, as runs counted once.
  static int LitRunsInRow(int y) {
    // A line several pixels wide counts once, but two lines without a dark pixel between them also
    // merge into one run. Callers need lines that are spaced apart.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x <= Screen.MaxX; x++) {
      bool lit = GetPixel(x, y) != 0;
      if (lit && !inRun) runs++;
      inRun = lit;
    }
    return runs;
  }
  static int LitRunsInColumn(int x) {
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y <= Screen.MaxY; y++) {
      bool lit = GetPixel(x, y) != 0;
      if (lit && !inRun) runs++;
      inRun = lit;
    }
    return runs;
  }
};

// West itself is included when it is a multiple and East is not: -200 is in the first list, 200 is
// missing. A West between multiples starts at the next one up, so -45 with interval 30 begins at
// -30.
TEST_F(GridBorderTest, MeridiansAreTheMultiplesFromWestToBeforeEast) {
  struct Case {
    float West, East, Interval;
    std::vector<float> Meridians;
  };
  const Case cases[] = {
      {-200, 200, 20, {-200, -180, -160, -140, -120, -100, -80, -60, -40, -20,
                       0,    20,   40,   60,   80,   100,  120, 140, 160, 180}},
      {10, 100, 20, {20, 40, 60, 80}},
      {-10, 100, 20, {0, 20, 40, 60, 80}},
      {-45, 45, 30, {-30, 0, 30}},
  };
  for (const Case& c : cases) {
    // Parallels far apart, so that a row at latitude 45 crosses meridians only.
    Frame(None, {c.West, c.East, -80, 80});
    // The one multiple of 1000 between -80 and 80 is 0, which leaves the row at latitude 45 free
    // of parallels.
    DrawGrid(c.Interval, 1000, 7);
    const int row = ScreenY(45);
    // The run count catches surplus lines, and the probes after it catch lines in the wrong place.
    // With projection None the plane coordinates are degrees, so a longitude goes straight into
    // ScreenX.
    EXPECT_EQ(LitRunsInRow(row), int(c.Meridians.size())) << c.West << ".." << c.East;
    for (float lon : c.Meridians) EXPECT_NE(GetPixel(ScreenX(lon), row), 0) << lon;
    ClearScreen();
  }
}

// The same rule turned on its side. From -10 to 45 by 15 the parallels are 0, 15 and 30: -15 lies
// below South, and 45 equals North and is left out.
TEST_F(GridBorderTest, ParallelsAreTheMultiplesFromSouthToBeforeNorth) {
  struct Case {
    float South, North, Interval;
    std::vector<float> Parallels;
  };
  const Case cases[] = {
      {-80, 80, 20, {-80, -60, -40, -20, 0, 20, 40, 60}},
      {10, 80, 20, {20, 40, 60}},
      {-10, 45, 15, {0, 15, 30}},
  };
  for (const Case& c : cases) {
    Frame(None, {-100, 100, c.South, c.North});
    DrawGrid(1000, c.Interval, 7);
    // Longitude 55 keeps the probed column away from the single meridian at 0.
    const int column = ScreenX(55);
    EXPECT_EQ(LitRunsInColumn(column), int(c.Parallels.size())) << c.South << ".." << c.North;
    for (float lat : c.Parallels) EXPECT_NE(GetPixel(column, ScreenY(lat)), 0) << lat;
    ClearScreen();
  }
}

TEST_F(GridBorderTest, NegativeGridColourDrawsDotsInDrawColour) {
  Frame(None, {-100, 100, -80, 80});
  Screen.DrawColour = 12;
  DrawGrid(1000, 1000, -3);  // one meridian and one parallel, at 0
  const int column = ScreenX(0);
  // Screen rows grow downwards, so latitude 70 is the smaller row. Stopping at latitude 10 keeps
  // the parallel at 0 out of the span, where it could break the alternation of dots.
  const int top = ScreenY(70), bottom = ScreenY(10);
  int lit = 0;
  for (int y = top; y < bottom; y++) {
    uint16_t p = GetPixel(column, y);
    // The dots take the draw colour 12. The 3 in the grid colour -3 must not show up.
    EXPECT_TRUE(p == 0 || p == 12) << y;
    lit += p != 0;
    if (y > top) {
      EXPECT_NE(p != 0, GetPixel(column, y - 1) != 0) << "every second pixel, at " << y;
    }
  }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(GetColor(), 12);

  ClearScreen();
  DrawGrid(1000, 1000, 3);
  for (int y = top; y < bottom; y++) EXPECT_EQ(GetPixel(column, y), 3) << y;
  // DrawGrid has to put the draw colour back even after drawing solid lines in another colour.
  EXPECT_EQ(GetColor(), 12);
}

TEST_F(GridBorderTest, StraightLinesHaveTwoPointsAndCurvedOnesAHundred) {
  struct Case {
    ProjectionKind Kind;
    int MeridianPoints, ParallelPoints;
  };
  // Two points suffice where the projected line is straight. Lambert and azimuthal meridians are
  // radial lines, while their parallels are arcs and need the hundred points.
  const Case cases[] = {
      {None, 2, 2}, {Mercator, 2, 2}, {Orthographic, 100, 100}, {Lambert, 2, 100}, {AzimuthalNorth, 2, 100}};
  for (const Case& c : cases) {
    Select(c.Kind, {-30, 40, 10, 60}, 5, 35);
    Polyline meridian, parallel;
    BuildMeridian(20, meridian);
    BuildParallel(30, parallel);
    ASSERT_EQ(meridian.Count, c.MeridianPoints) << int(c.Kind);
    ASSERT_EQ(parallel.Count, c.ParallelPoints) << int(c.Kind);
    float x = 0, y = 0;
    ProjectPoint(20, 10, x, y);
    // Polylines are indexed from 1 to Count. A meridian starts at the window's South, here 10, and
    // a parallel at its West, here -30.
    EXPECT_FLOAT_EQ(meridian.X[1], x);
    EXPECT_FLOAT_EQ(meridian.Y[1], y);
    ProjectPoint(-30, 30, x, y);
    EXPECT_FLOAT_EQ(parallel.X[1], x);
    EXPECT_FLOAT_EQ(parallel.Y[1], y);
    ProjectPoint(40, 30, x, y);
    EXPECT_NEAR(parallel.X[parallel.Count], x, 1e-4);
    EXPECT_NEAR(parallel.Y[parallel.Count], y, 1e-4);
  }
}

// Somewhere between latitude 88.9 and 89.5 a parallel stops following the window. The circle at
// 89.5 starts opposite the midpoint, at 25 - 180 = -155, and runs through 360 degrees, while the
// arc at 88.9 still goes from West -30 to East 40.
TEST_F(GridBorderTest, ParallelNearThePoleGoesAllTheWayRound) {
  Select(Orthographic, {-30, 40, 10, 89.9f}, 25, 60);
  Polyline circle, arc;
  BuildParallel(89.5f, circle);
  BuildParallel(88.9f, arc);
  float x = 0, y = 0;
  ProjectPoint(25 - 180, 89.5f, x, y);
  EXPECT_FLOAT_EQ(circle.X[1], x);
  EXPECT_FLOAT_EQ(circle.Y[1], y);
  // A hundred points have 99 gaps, so one step is 360 / 99, about 3.64 degrees, and the second
  // point lies near longitude -151.36.
  ProjectPoint(25 - 180 + 360 / 99.0f, 89.5f, x, y);
  EXPECT_NEAR(circle.X[2], x, 1e-6);
  ProjectPoint(-30, 88.9f, x, y);
  EXPECT_FLOAT_EQ(arc.X[1], x);
  ProjectPoint(40, 88.9f, x, y);
  EXPECT_NEAR(arc.X[100], x, 1e-5);
  EXPECT_NEAR(arc.Y[100], y, 1e-5);
}

// With the midpoint at 0, 0 the sign of cos(lat) * cos(lon) tells near from far. Along a whole
// meridian between -80 and 80 it keeps one sign: negative at longitude 150, positive at 30.
TEST_F(GridBorderTest, OrthographicVisibilityFollowsDepth) {
  Select(Orthographic, {-180, 180, -80, 80}, 0, 0);
  Polyline far, near;
  BuildMeridian(150, far);
  BuildMeridian(30, near);
  int farVisible = 0, nearVisible = 0;
  for (int i = 1; i <= 100; i++) {
    farVisible += far.Visible[i] != 0;
    nearVisible += near.Visible[i] != 0;
  }
  EXPECT_EQ(farVisible, 0);
  EXPECT_EQ(nearVisible, 100);
  // Parallels on the far side are hidden too, the near side shown.
  Polyline parallel;
  BuildParallel(0, parallel);
  // Point 50 is 49 steps of 360 / 99 from -180, which is about longitude -1.8.
  EXPECT_NE(parallel.Visible[50], 0);  // near longitude 0
  EXPECT_EQ(parallel.Visible[1], 0);   // longitude -180
}

TEST_F(GridBorderTest, ScalesGiveOneProjectedUnitTheSameLengthAcrossAndDown) {
  const ProjectionKind kinds[] = {None, Mercator, Orthographic, Lambert, AzimuthalNorth};
  for (ProjectionKind kind : kinds) {
    Select(kind, {-60, 80, 10, 70}, 10, 40);
    // Called for the scales it sets; the border colour does not matter here.
    ScaleAndDrawBorder(0);
    // Mercator keeps x in degrees while its ordinate is in radians, so the ratio of the scales
    // carries DegToRad as well.
    double aspect = Screen.Aspect * (kind == Mercator ? double(Projection.DegToRad) : 1.0);
    EXPECT_NEAR(Projection.XScale / Projection.YScale, aspect, 1e-5 * aspect) << int(kind);
    // The outline fills the screen in one direction and fits in the other.
    EXPECT_EQ(ScreenX(Projection.XMin), 0);
    // Plane y grows upwards and screen rows grow downwards, so the top of the outline, YMax,
    // belongs on row 0.
    EXPECT_EQ(ScreenY(Projection.YMax), 0);
    EXPECT_LE(ScreenX(Projection.XMax), Screen.MaxX);
    EXPECT_LE(ScreenY(Projection.YMin), Screen.MaxY);
    // One of the two directions must reach the last pixel or the one before it, which leaves room
    // for rounding.
    EXPECT_TRUE(ScreenX(Projection.XMax) >= Screen.MaxX - 1 || ScreenY(Projection.YMin) >= Screen.MaxY - 1)
        << int(kind);
  }
}

TEST_F(GridBorderTest, RectangleBorderForNoneAndMercator) {
  for (ProjectionKind kind : {None, Mercator}) {
    Select(kind, {-120, 150, -60, 75});
    ClearScreen();
    ScaleAndDrawBorder(5);
    // Steps of 0.125 are exact in binary, so t reaches 1 exactly and the last samples are the
    // corners at 150 and 75.
    for (float t = 0; t <= 1.0f; t += 0.125f) {
      float lon = -120 + 270 * t, lat = -60 + 135 * t;
      EXPECT_TRUE(LitNear(lon, -60)) << lon;
      EXPECT_TRUE(LitNear(lon, 75)) << lon;
      EXPECT_TRUE(LitNear(-120, lat)) << lat;
      EXPECT_TRUE(LitNear(150, lat)) << lat;
    }
    // A point by the middle of the window: no stray line may cross the inside.
    EXPECT_FALSE(LitNear(15, 7, 5));
    float x = 0, y = 0;
    ProjectPoint(-120, 75, x, y);
    EXPECT_EQ(GetPixel(ScreenX(x), ScreenY(y)), 5);
    EXPECT_EQ(GetColor(), Screen.DrawColour);
  }
}

// Samples run along all four sides. The longitude step of 12.5 is exact and gets from -40 to 60 in
// eight steps, so both ends of the arcs are included.
TEST_F(GridBorderTest, LambertBorderIsTwoArcsAndTwoRadialEdges) {
  Select(Lambert, {-40, 60, 20, 70}, 10, 45);
  ClearScreen();
  ScaleAndDrawBorder(5);
  for (float lon = -40; lon <= 60; lon += 12.5f) {
    EXPECT_TRUE(LitNear(lon, 20)) << lon;
    EXPECT_TRUE(LitNear(lon, 70)) << lon;
  }
  for (float lat = 20; lat <= 70; lat += 10) {
    EXPECT_TRUE(LitNear(-40, lat)) << lat;
    EXPECT_TRUE(LitNear(60, lat)) << lat;
  }
  EXPECT_FALSE(LitNear(10, 45, 5));
}

// From -180 to 180 the window is a full turn and its west and east edges coincide, so no radial
// edge may appear. From -179.9 it covers 359.9 degrees, and the edges must be drawn. The circles
// at 10 and 80 are expected in both cases.
TEST_F(GridBorderTest, AzimuthalBorderHasRadialEdgesOnlyWhenTheWindowIsNotRound) {
  struct Case {
    float West;
    bool Radial;
  };
  for (const Case& c : {Case{-180, false}, Case{-179.9f, true}}) {
    Select(AzimuthalNorth, {c.West, 180, 10, 80});
    ClearScreen();
    ScaleAndDrawBorder(5);
    for (float lon = -170; lon <= 170; lon += 20) {
      EXPECT_TRUE(LitNear(lon, 10)) << lon;
      EXPECT_TRUE(LitNear(lon, 80)) << lon;
    }
    // The edge at 180 degrees runs straight up from the circle at 80 to the one at 10.
    EXPECT_EQ(LitNear(180, 45), c.Radial) << c.West;
    EXPECT_EQ(LitNear(180, 30), c.Radial) << c.West;
  }
}

TEST_F(GridBorderTest, OrthographicBorderIsTheLimbInsideTheWindow) {
  // The whole globe: the outline is the unit circle.
  Select(Orthographic, {-180, 180, -90, 90}, 0, 0);
  ClearScreen();
  ScaleAndDrawBorder(5);
  EXPECT_NEAR(Projection.XMin, -1, 1e-3);
  EXPECT_NEAR(Projection.XMax, 1, 1e-3);
  EXPECT_NEAR(Projection.YMin, -1, 1e-3);
  EXPECT_NEAR(Projection.YMax, 1, 1e-3);
  // Radius 0.999 stays just inside the limb, and a reach of 2 makes up for the difference in
  // pixels.
  for (double a = 0; a < 6.28; a += 0.3) {
    EXPECT_TRUE(LitNearPlane(float(0.999 * std::cos(a)), float(0.999 * std::sin(a)), 2)) << a;
  }
  EXPECT_FALSE(LitNearPlane(0.3f, 0.2f, 5));

  // A window across the limb: its extent is set by its visible edges and the
  // part of the limb inside it.
  Select(Orthographic, {40, 130, -30, 30}, 0, 0);
  ClearScreen();
  ScaleAndDrawBorder(5);
  float x = 0, y = 0;
  // On the west edge x is cos(lat) * sin(40): about 0.557 at latitude 30 but 0.643 at the equator,
  // so the minimum is at the corners.
  ProjectPoint(40, 30, x, y);  // the west edge is nearest the centre at its ends
  EXPECT_NEAR(Projection.XMin, x, 1e-3);
  EXPECT_NEAR(Projection.XMax, 1, 1e-3);
  // With the midpoint on the equator y is sin(lat), so the parallel at 30 gives a top of 0.5.
  EXPECT_NEAR(Projection.YMax, std::sin(30 * M_PI / 180), 1e-3);
  EXPECT_TRUE(LitNearPlane(0.9999f, 0, 2));  // the limb at longitude 90
  EXPECT_TRUE(LitNear(40, 0));
  EXPECT_TRUE(LitNear(60, 30));
}

// The limb is traced at t = -1, -1 + 2/99, ... with each sum held as a
// single, s = sqrt(1 - t^2) (0 where that is not positive), in two halves.
TEST_F(GridBorderTest, LimbPointsStepThroughSingles) {
  Select(Orthographic, {-180, 180, -90, 90}, 0, 0);
  Polyline upper, lower;
  ComputeProjectedBounds(upper, lower, false);
  ASSERT_EQ(upper.Count, 100);
  ASSERT_EQ(lower.Count, 100);
  float t = -1;
  for (int i = 1; i <= 100; i++) {
    // The square is taken in double precision from the single t, and the root is then rounded to a
    // single. The comparisons below are exact, so this order of rounding matters. At the first
    // point t is -1 and the root is 0; the lower half's -0 compares equal to it.
    const double s = 1 - double(t) * t;
    const float root = s > 0 ? float(std::sqrt(s)) : 0.0f;
    EXPECT_EQ(upper.X[i], t) << i;
    EXPECT_EQ(upper.Y[i], root) << i;
    EXPECT_EQ(lower.X[i], t) << i;
    EXPECT_EQ(lower.Y[i], -root) << i;
    EXPECT_TRUE(upper.Visible[i] && lower.Visible[i]) << i;
    // The sum is rounded to a single at each step, and the rounding errors carry on to the next.
    // Computing t from i directly would give slightly different values.
    t = float(t + 2.0 / 99);
  }
}

TEST_F(GridBorderTest, OrthographicWindowOnTheHiddenSideDrawsNothing) {
  Select(Orthographic, {160, 200, -20, 20}, 0, 0);
  ClearScreen();
  ScaleAndDrawBorder(5);
  DrawGrid(5, 5, 5);
  // With no visible point the bounds keep their starting values of 1e30 and -1e30. The extent is
  // then negative, and so is the scale; drawing with it must still leave the screen dark.
  EXPECT_FLOAT_EQ(Projection.XMin, 1e30f);
  EXPECT_FLOAT_EQ(Projection.XMax, -1e30f);
  EXPECT_LT(Projection.XScale, 0);
  EXPECT_EQ(testkit::LitPixels(testkit::Snapshot()), 0);
}

TEST_F(GridBorderTest, EmptyExtentIsWidenedSoTheScaleStaysFinite) {
  Select(None, {5, 5, 10, 20});
  Polyline first, second;
  ComputeProjectedBounds(first, second, false);
  EXPECT_FLOAT_EQ(Projection.XMin, 5);
  // West equals East, so the width would be 0 and the scale a division by it. XMax is moved one
  // unit up, from 5 to 6, while the height of 10 stays as it is.
  EXPECT_FLOAT_EQ(Projection.XMax, 6);
  EXPECT_FLOAT_EQ(Projection.YMin, 10);
  EXPECT_FLOAT_EQ(Projection.YMax, 20);
}

// Every multiple of the interval, drawn one after the other with a blink
// before each, as the grid is defined.
void DrawEveryGridLine(float lonInterval, float latInterval, int16_t colour, bool blink) {
  const MapWindow& w = Projection.Window;
  // Widened to int before abs, since the most negative 16-bit value has no positive counterpart in
  // 16 bits.
  SetColor(uint16_t(std::abs(int(colour))));
  Polyline line;
  for (int direction = 0; direction < 2; direction++) {
    const float interval = direction == 0 ? lonInterval : latInterval;
    const float start = direction == 0 ? w.West : w.South;
    const float end = direction == 0 ? w.East : w.North;
    // Truncation goes towards zero. A negative start lands on or above itself: -45 by 30 gives
    // -30. A positive one can land below: 10 by 20 gives 0, and the next line lifts it to 20.
    float value = float(std::trunc(double(start) / interval) * interval);
    if (value < start) value = float(value + double(interval));
    // The value is rounded to a single after each step, which fixes exactly where lines fall. The
    // interval must be positive and large enough to change the value at that size, or the loop
    // does not end.
    for (; value < end; value = float(value + double(interval))) {
      // Toggling before each line makes the indicator's final state depend on whether the number
      // of lines is odd or even.
      if (blink) BusyIndicator(IndicatorToggle);
      if (direction == 0) {
        BuildMeridian(value, line);
      } else {
        BuildParallel(value, line);
      }
      if (colour < 0) {
        DrawPolylineDotted(line);
      } else {
        DrawPolylineSolid(line);
      }
    }
  }
  SetColor(Screen.DrawColour);
}

TEST_F(GridBorderTest, WideWindowsGetTheGridOfEveryMultiple) {
  struct Case {
    const char* Name;
    ProjectionKind Kind;
    MapWindow Window;
    float MidLon, MidLat, LonInterval, LatInterval;
    int16_t Colour;
    bool Blink;
    bool Table = false;  // the fast trig table
  };
  // Windows reaching far south and west, as numbers that count as not
  // given leave them: many lines share a table entry or a radius, and the
  // parallels beyond the pole go all the way round.
  const MapWindow far = {-4000, 80, -4000, 80};
  const Case cases[] = {
      {"plain, 5333 lines each way", None, {-4000, 4000, -4000, 4000}, 0, 0, 1.5f, 1.5f, 7, false},
      {"plain, dotted, blinking", None, {-4000, 4000, -4000, 4000}, 0, 0, 1.5f, 1.5f, -7, true},
      {"Mercator, adapted world", Mercator, {-6800, 6800, -85, 85}, 0, 0, 1.5f, 100, 7, true},
      {"plain, a million meridians", None, {-1e6f, 1e6f, -80, 80}, 0, 0, 1, 1, 7, true},
      {"orthographic, many turns", Orthographic, {-4000, 4000, -80, 80}, 10, 20, 1.5f, 10, 7, true},
      {"Lambert, many turns", Lambert, {-4000, 4000, 10, 80}, 0, 45, 1.5f, 10, -7, true},
      {"azimuthal, many turns", AzimuthalNorth, {-4000, 4000, 0, 90}, 0, 0, 1.5f, 10, 7, false},
      {"orthographic, far, table", Orthographic, far, 10, 20, 1, 1, 7, true, true},
      {"orthographic, far, dotted, another midpoint, table", Orthographic, far, -30, -50, 1, 1, -7, true,
       true},
      {"orthographic, far, dotted", Orthographic, {-3000, 80, -3000, 80}, 10, 20, 1, 1, -7, true},
      {"Lambert, far", Lambert, far, 0, 45, 1, 1, 7, true},
      {"Lambert, far, dotted, table", Lambert, far, 0, -45, 1, 1, -7, false, true},
      {"azimuthal south, far", AzimuthalSouth, far, 0, 0, 1, 1, 7, true},
      {"azimuthal south, far, dotted, table", AzimuthalSouth, far, 0, 0, 1, 1, -7, true, true},
      {"azimuthal north, far north, table",
       AzimuthalNorth,
       {-4000, 80, -80, 4000},
       0,
       0,
       1,
       1,
       7,
       true,
       true},
  };
  const std::string table = std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN";
  for (const Case& c : cases) {
    // The table is loaded before Frame, so the scales and both drawings are worked out with the
    // same trig values.
    if (c.Table) {
      LoadTrigTable(table);
      ASSERT_TRUE(Projection.FastTrig) << "the build writes TRIG3.BIN";
    }
    Frame(c.Kind, c.Window, c.MidLon, c.MidLat);
    BusyIndicator(IndicatorShow);
    DrawEveryGridLine(c.LonInterval, c.LatInterval, c.Colour, c.Blink);
    const std::vector<uint8_t> expected = testkit::Snapshot();
    ClearScreen();
    // The indicator is shown again so that both drawings start from the same state; otherwise the
    // toggles could end differently.
    BusyIndicator(IndicatorShow);
    DrawGrid(c.LonInterval, c.LatInterval, c.Colour, c.Blink);
    // Compared inside EXPECT_TRUE, so a failure prints the case name and not two whole screens of
    // bytes.
    EXPECT_TRUE(testkit::Snapshot() == expected) << c.Name;
    BusyIndicator(IndicatorRemove);
    // The table must not stay loaded, as the next case may want the ordinary trig functions.
    FreeTrigTable();
    ClearScreen();
  }
}

// The quit key stops only a grid of more than a hundred thousand lines one
// way; an ordinary grid leaves the key for later.
TEST_F(GridBorderTest, QuitKeyStopsOnlyAGridOfAGreatManyLines) {
  Frame(None, {-1e5f, 1e5f, -80, 80});
  PushKey(KeyEsc);
  Settings.Interrupted = false;
  // From -100000 by 2 the last meridian is 99998, exactly a hundred thousand lines, which is still
  // within the limit. The waiting Esc must not be read.
  DrawGrid(2, 1, 7);  // a hundred thousand meridians
  EXPECT_FALSE(Settings.Interrupted);
  EXPECT_TRUE(KeyPressed());
  ClearScreen();
  // The Esc is still waiting, so this Y is read after it and confirms the stop. Interval 1 gives
  // two hundred thousand meridians, which is over the limit.
  PushKey('Y');
  DrawGrid(1, 1, 7);
  EXPECT_TRUE(Settings.Interrupted);
  EXPECT_FALSE(KeyPressed());
  // The parallel at 0 would also pass through this point, so a dark spot shows that the stop ended
  // the parallels as well as the meridians.
  EXPECT_FALSE(LitNear(99990, 0)) << "the east of the grid is not drawn";
  EXPECT_TRUE(LitNear(-99990, 0));
  // The flag is global and would otherwise stay set after this test.
  Settings.Interrupted = false;
  ClearScreen();
}

// Grid points whose table values are no numbers are not drawn: the grid
// loses the pieces next to them and gains no pixel.
TEST_F(GridBorderTest, TableValuesThatAreNoNumbersDrawNothing) {
  const std::string table = std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ProjectionKind kinds[] = {AzimuthalNorth, Orthographic, Lambert};
  for (ProjectionKind kind : kinds) {
    // Loaded afresh for each projection, because the round before overwrote part of the table.
    LoadTrigTable(table);
    ASSERT_TRUE(Projection.FastTrig) << "the build writes TRIG3.BIN";
    // The window is framed while the table is still whole, so both grids share the same finite
    // scales and can be compared pixel by pixel.
    Frame(kind, {-180, 180, 10, 80}, 0, 45);
    DrawGrid(15, 10, 7);
    const std::vector<uint8_t> whole = testkit::Snapshot();
    ClearScreen();
    for (int i = 1400; i < 1600; ++i) Projection.SineTable[i] = nan;  // 14 to 16 degrees
    DrawGrid(15, 10, 7);
    const std::vector<uint8_t> damaged = testkit::Snapshot();
    int gained = 0, lost = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      gained += damaged[i] != 0 && whole[i] == 0;
      lost += damaged[i] == 0 && whole[i] != 0;
    }
    EXPECT_EQ(gained, 0) << int(kind);
    // Some loss is required, as it proves that the damaged entries were really used by this
    // projection.
    EXPECT_GT(lost, 0) << int(kind);
    FreeTrigTable();
    ClearScreen();
  }
}

TEST_F(GridBorderTest, TinyOrMissingIntervalsDoNotHang) {
  Frame(None, {-1e7f, 1e7f, -80, 80});
  // Near 1e7 neighbouring singles are 1 apart, so adding 0.1 rounds back to the same longitude and
  // a plain stepping loop would never reach East. The latitude interval of 0 must not be divided
  // by or stepped with either.
  DrawGrid(0.1f, 0, 7);  // the longitudes stop growing long before East
  DrawGrid(-5, -5, 7);
  // Getting here is the whole check: the calls returned.
  SUCCEED();
}

}  // namespace
