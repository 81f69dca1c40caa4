// Lines, bars, pixels, the viewport and clipping.
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

#include "graph_test_util.h"

using graphtest::At;
using graphtest::CountSet;
using graphtest::CountSetAll;
using graphtest::StartMode;

namespace {

using Pixel = std::pair<long long, long long>;

// Every pixel of the line, unclipped: one pixel per step along the longer
// axis, the other coordinate the ideal line's value rounded, halves onwards.
std::set<Pixel> IdealLine(long long x1, long long y1, long long x2, long long y2, long long left = LLONG_MIN,
                          long long top = LLONG_MIN, long long right = LLONG_MAX,
                          long long bottom = LLONG_MAX) {
  std::set<Pixel> pixels;
  long long dx = x2 - x1, dy = y2 - y1;
  // The longer axis sets the number of steps, so a line has steps + 1 pixels, and a line of a
  // single point has 0 steps and one pixel.
  long long steps = std::max(std::llabs(dx), std::llabs(dy));
  for (long long i = 0; i <= steps; ++i) {
    // Rounded i * d / steps with halves away from the start, in exact integers.
    auto along = [&](long long d) {
      long long num = 2 * i * std::llabs(d) + steps;
      long long v = steps == 0 ? 0 : num / (2 * steps);
      // The sign is put back after rounding the absolute value, so halves go away from the start
      // in both directions.
      return d < 0 ? -v : v;
    };
    long long x = x1 + along(dx), y = y1 + along(dy);
    // The bounds are inclusive, and their defaults cut nothing off. Clipping the finished pixels
    // keeps the slope of the whole line, which is what the clipped drawing is measured against.
    if (x >= left && x <= right && y >= top && y <= bottom) pixels.insert({x, y});
  }
  return pixels;
}

// Collects the pixels that are not colour 0 from the whole framebuffer, in screen coordinates.
// Anything drawn outside a viewport is therefore caught as well, but a line in colour 0 would go
// unseen.
std::set<Pixel> SetPixels() {
  std::set<Pixel> pixels;
  FramebufferView fb = GraphFramebuffer();
  for (int y = 0; y < fb.Height; ++y)
    for (int x = 0; x < fb.Width; ++x)
      if (At(x, y) != 0) pixels.insert({x, y});
  return pixels;
}

TEST(GraphLine, KnownPixelSets) {
  StartMode(VGA, 2);
  Line(0, 0, 5, 2);
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  ClearDevice();
  Line(10, 10, 8, 16);  // steep, leftwards
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{10, 10}, {10, 11}, {9, 12}, {9, 13}, {9, 14}, {8, 15}, {8, 16}}));
  ClearDevice();
  Line(3, 3, 3, 3);
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{3, 3}}));
}

TEST(GraphLine, BothEndPointsInTheCurrentColour) {
  StartMode(VGA, 2);
  const int lines[][4] = {{0, 0, 639, 479}, {639, 0, 0, 479},     {17, 400, 600, 3}, {5, 5, 5, 300},
                          {620, 30, 2, 30}, {100, 100, 101, 300}, {300, 200, 1, 199}};
  uint16_t colour = 1;
  for (const auto& l : lines) {
    ClearDevice();
    SetColor(colour);
    Line(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(At(l[0], l[1]), colour);
    EXPECT_EQ(At(l[2], l[3]), colour);
    EXPECT_EQ(SetPixels(), IdealLine(l[0], l[1], l[2], l[3]));
    // Steps through 1 to 15 and skips 0, which SetPixels could not tell from the background.
    colour = uint16_t(colour % 15 + 1);
  }
}

TEST(GraphLine, ClippedLinesKeepTheirPixels) {
  StartMode(VGA, 2);
  // The whole screen, a part of it, and single pixels in two opposite corners.
  const int viewports[][4] = {{0, 0, 639, 479}, {100, 50, 300, 250}, {0, 0, 0, 0}, {639, 479, 639, 479}};
  const int lines[][4] = {{-1000, -500, 2000, 900},
                          {-100000, 5, 100000, 300},
                          {50, -70000, 60, 70000},
                          {700, 20, -30, 460},
                          {-3, -3, 900, 900},
                          {320, 240, 320, -5000},
                          {-32768, 32767, 32767, -32768},
                          {250, 100, 150, 200}};
  for (const auto& v : viewports) {
    for (const auto& l : lines) {
      SCOPED_TRACE(testing::Message() << "viewport " << v[0] << "," << v[1] << " line " << l[0] << "," << l[1]
                                      << " " << l[2] << "," << l[3]);
      SetViewPort(0, 0, 639, 479, true);
      ClearDevice();
      SetViewPort(v[0], v[1], v[2], v[3], true);
      Line(l[0], l[1], l[2], l[3]);
      // Line takes coordinates relative to the viewport while SetPixels reports screen positions,
      // so the viewport's origin is added to both ends.
      EXPECT_EQ(SetPixels(),
                IdealLine(l[0] + v[0], l[1] + v[1], l[2] + v[0], l[3] + v[1], v[0], v[1], v[2], v[3]));
    }
  }
}

// Every line between points of a grid around a small viewport: entering and
// leaving through every edge and corner, at every slope the grid gives.
TEST(GraphLine, ClipAgreesWithTheWholeLineEverywhere) {
  StartMode(CGA, 0);
  const int vl = 10, vt = 12, vr = 25, vb = 23;
  SetViewPort(vl, vt, vr, vb, true);
  // The values lie outside, next to, on and inside the edges 10 and 25 across and 12 and 23 down;
  // -7 is off the screen as well. The 12 values give 144 points and 20736 pairs, with both
  // directions of each line and lines of one point.
  const int coords[] = {-7, 0, 3, 10, 11, 12, 17, 23, 25, 26, 31, 40};
  std::vector<Pixel> ends;
  for (int x : coords)
    for (int y : coords) ends.push_back({x, y});
  for (const Pixel& a : ends) {
    for (const Pixel& b : ends) {
      ClearViewPort();
      Line(int(a.first) - vl, int(a.second) - vt, int(b.first) - vl, int(b.second) - vt);
      // Only the viewport is compared for each line. Stray pixels outside it are not cleared
      // between lines, so they pile up until the count after the loops.
      std::set<Pixel> got;
      for (int y = vt; y <= vb; ++y)
        for (int x = vl; x <= vr; ++x)
          if (At(x, y) != 0) got.insert({x, y});
      ASSERT_EQ(got, IdealLine(a.first, a.second, b.first, b.second, vl, vt, vr, vb))
          << a.first << "," << a.second << " to " << b.first << "," << b.second;
    }
  }
  ClearViewPort();
  EXPECT_EQ(CountSetAll(), 0) << "nothing outside the viewport";
}

TEST(GraphLine, ExtremeCoordinatesStayOnTheScreen) {
  StartMode(VGA, 2);
  // Such lines are checked by counting pixels. IdealLine would have to walk about four thousand
  // million steps, and its products would not fit a long long.
  Line(INT_MIN, 10, INT_MAX, 10);
  EXPECT_EQ(CountSet(0, 10, 639, 10), 640);
  EXPECT_EQ(CountSetAll(), 640);
  ClearDevice();
  Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the main diagonal
  for (int i = 0; i < 480; ++i) EXPECT_EQ(At(i, i), 15) << i;
  EXPECT_EQ(CountSetAll(), 480);
  ClearDevice();
  const int far[][4] = {{INT_MAX, INT_MAX, INT_MAX, INT_MIN},
                        {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
                        {INT_MAX, 0, INT_MIN, 1},
                        {0, INT_MIN, 1, INT_MAX},
                        {INT_MIN, INT_MIN, INT_MIN, INT_MIN}};
  // The line from INT_MAX, 0 reaches row 1 only at x = -1, so it covers all of row 0. The one from
  // 0, INT_MIN moves to column 1 at y = 0. The falling diagonal has x + y = -1 throughout and
  // misses the screen.
  for (const auto& l : far) Line(l[0], l[1], l[2], l[3]);
  // Of these only two cross the screen: along row 0 and down column 1.
  EXPECT_EQ(CountSet(0, 0, 639, 0), 640);
  // Counted from row 1, because the pixel at 1, 0 already belongs to the line along row 0.
  EXPECT_EQ(CountSet(1, 1, 1, 479), 479);
  EXPECT_EQ(CountSetAll(), 640 + 479);
  SetViewPort(600, 400, 639, 479, true);
  ClearDevice();
  // With the viewport's origin of 600 added, INT_MAX - 5 no longer fits an int, so this also tries
  // the shift to screen coordinates.
  Line(INT_MAX - 5, INT_MAX, INT_MIN, INT_MIN + 7);
  EXPECT_EQ(CountSet(0, 0, 599, 479) + CountSet(600, 0, 639, 399), 0);
}

TEST(GraphBar, FillStylesAndCorners) {
  StartMode(VGA, 2);
  SetFillStyle(SolidFill, 9);
  Bar(30, 20, 10, 5);  // corners in any order
  // Both corners belong to the bar: columns 10 to 30 are 21 and rows 5 to 20 are 16.
  EXPECT_EQ(CountSet(10, 5, 30, 20), 21 * 16);
  EXPECT_EQ(CountSetAll(), 21 * 16);
  EXPECT_EQ(At(10, 5), 9);
  EXPECT_EQ(At(30, 20), 9);
  // EmptyFill paints colour 0 whatever colour is given with it, so the bar wipes the screen.
  SetFillStyle(EmptyFill, 9);
  Bar(0, 0, 639, 479);
  EXPECT_EQ(CountSetAll(), 0);

  SetFillStyle(CloseDotFill, 15);
  Bar(0, 0, 63, 63);
  int dots = CountSet(0, 0, 63, 63);
  EXPECT_GT(dots, 0);
  EXPECT_LT(dots, 64 * 64 / 4) << "close dots are sparse";
  // Stops at 56 so that x + 8 and y + 8 stay inside the bar of 64 by 64.
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 56; ++x) ASSERT_EQ(At(x, y), At(x + 8, y + 8)) << "an 8x8 pattern";
  // The pattern's clear pixels are drawn in colour 0, over what was there.
  SetFillStyle(SolidFill, 3);
  Bar(100, 100, 115, 115);
  SetFillStyle(CloseDotFill, 15);
  Bar(100, 100, 115, 115);
  // Both areas are 16 by 16, two whole periods of the pattern each way, so the counts agree
  // wherever the pattern starts. Pixels of colour 3 showing through would raise the first count.
  EXPECT_EQ(CountSet(100, 100, 115, 115), CountSet(0, 0, 15, 15));
  SetFillStyle(99, 1);
  EXPECT_EQ(GraphResult(), grError);
}

TEST(GraphBar, ClippedToTheViewport) {
  StartMode(VGA, 2);
  SetViewPort(100, 50, 199, 149, true);
  Bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(CountSet(100, 50, 199, 149), 100 * 100);
  EXPECT_EQ(CountSetAll(), 100 * 100);
  ClearViewPort();
  Bar(-10, 90, 5, 200);  // relative: columns 90..105, rows 140..149
  // Column -10 is cut to 0, which leaves 0 to 5, six columns. Row 200 is cut to 99, which leaves
  // 90 to 99, ten rows.
  EXPECT_EQ(CountSetAll(), 6 * 10);
  EXPECT_EQ(At(100, 140), 15);
  EXPECT_EQ(At(105, 149), 15);
  SetViewPort(0, 0, 639, 479, true);
  ClearDevice();
  // Both bars lie wholly outside, one past the far corner and one ending at column -1. Cutting
  // them to the screen must not leave a strip along its edge.
  Bar(INT_MAX, INT_MAX, INT_MAX - 1, INT_MAX);
  Bar(INT_MIN, 0, -1, 479);
  EXPECT_EQ(CountSetAll(), 0);
}

TEST(GraphViewport, ClearViewPortAndPositions) {
  StartMode(VGA, 2);
  Bar(0, 0, 639, 479);
  SetViewPort(10, 20, 29, 39, true);
  // Moves away from the origin first, so that the zeros below show that ClearViewPort resets the
  // position.
  MoveTo(3, 4);
  ClearViewPort();
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
  EXPECT_EQ(CountSet(10, 20, 29, 39), 0);
  EXPECT_EQ(CountSetAll(), 640 * 480 - 400);
  // Drawing is relative to the viewport.
  PutPixel(0, 0, 2);
  EXPECT_EQ(GetPixel(0, 0), 2);
  EXPECT_EQ(At(10, 20), 2);
  EXPECT_EQ(GetPixel(-10, -20), 15) << "GetPixel reads the whole screen";
  PutPixel(-1, 0, 0);
  EXPECT_EQ(At(9, 20), 15) << "PutPixel is clipped";
  ClearDevice();
  EXPECT_EQ(CountSetAll(), 0);
}

TEST(GraphViewport, ReachingBeyondTheScreenIsCutToIt) {
  StartMode(VGA, 2);
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 479);
  SetViewPort(600, 0, 5000, 7, true);
  ClearViewPort();
  EXPECT_EQ(CountSet(600, 0, 639, 7), 0);
  // The right edge 5000 is cut to 639, so the viewport is 40 columns by 8 rows.
  EXPECT_EQ(CountSetAll(), 640 * 480 - 40 * 8);
  // The left edge lies to the right of the right one, so the call is refused. Clearing again must
  // hit the same 320 pixels as before and leave the count unchanged.
  SetViewPort(5, 5, 4, 5, true);
  EXPECT_EQ(GraphResult(), grError);
  ClearViewPort();  // still the viewport before
  EXPECT_EQ(CountSetAll(), 640 * 480 - 40 * 8);
}

TEST(GraphViewport, WithoutClippingDrawingReachesTheWholeScreen) {
  StartMode(EGA, 1);
  SetViewPort(100, 100, 110, 110, false);
  // The origin still counts without clipping: -100 + 100 is 0 and 539 + 100 is 639.
  Line(-100, -100, 539, -100);  // row 0, all of it
  EXPECT_EQ(CountSet(0, 0, 639, 0), 640);
  Line(0, 0, INT_MAX, 0);
  EXPECT_EQ(CountSet(100, 100, 639, 100), 540);
}

TEST(GraphPixels, OutsideTheScreen) {
  StartMode(CGA, 0);
  // The mode is 320 by 200, so 320 and 200 are the first values outside.
  const int points[][2] = {{-1, 0},     {0, -1}, {320, 0}, {0, 200}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
                           {INT_MAX, 0}};
  for (const auto& p : points) {
    PutPixel(p[0], p[1], 3);
    EXPECT_EQ(GetPixel(p[0], p[1]), 0);
  }
  EXPECT_EQ(CountSetAll(), 0);
  PutPixel(319, 199, 7);
  EXPECT_EQ(GetPixel(319, 199), 3) << "colours wrap to the mode's range";
}

TEST(GraphPixels, EveryDrawingCallBumpsTheGeneration) {
  StartMode(VGA, 2);
  // Only a change of the value is asked for, not a step of a certain size.
  uint32_t g = GraphFramebuffer().Generation;
  Line(0, 0, 1, 1);
  EXPECT_NE(GraphFramebuffer().Generation, g);
  g = GraphFramebuffer().Generation;
  Bar(0, 0, 1, 1);
  EXPECT_NE(GraphFramebuffer().Generation, g);
  g = GraphFramebuffer().Generation;
  OutTextXY(0, 0, "A");
  EXPECT_NE(GraphFramebuffer().Generation, g);
  g = GraphFramebuffer().Generation;
  PutPixel(3, 3, 1);
  EXPECT_NE(GraphFramebuffer().Generation, g);
}

}  // namespace

namespace {

TEST(GraphViewport, NewViewportStartsAtItsOwnOriginInTheBackground) {
  StartMode(EGA, 1);
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, 639, 349);
  MoveTo(30, 40);
  SetViewPort(100, 50, 199, 149, true);
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
  // Text at the current position goes to the new viewport's top left.
  SetBkColor(4);
  // Clearing writes colour 0, and the background colour only changes how that 0 looks. The area
  // therefore still counts as empty although it is now shown in colour 4.
  ClearViewPort();
  SetColor(15);
  OutText("\xdb");  // the full block of the code page
  // The block fills its whole 8 by 8 cell, so 64 pixels at the viewport's corner prove where the
  // text began.
  EXPECT_EQ(CountSet(100, 50, 107, 57), 64);
  for (int y = 50; y <= 57; ++y)
    for (int x = 100; x <= 107; ++x) ASSERT_EQ(At(x, y), 15) << x << "," << y;
  // The rest of the viewport is colour 0, which now looks like colour 4.
  EXPECT_EQ(CountSet(100, 50, 199, 149), 64);
  EXPECT_EQ(At(99, 50), 9);
  uint32_t rgb[16];
  GraphColours(rgb);
  EXPECT_EQ(rgb[0], 0xAA0000u);
}

}  // namespace
