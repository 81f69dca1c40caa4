// Dotted lines far off the screen: the dots that land on the screen and the
// phase carried to the next piece are those of the plain one-pixel walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"
#include "testkit/screen.h"

namespace {

// The walk as written: one pixel in x or y per step, every other one plotted.
void ReferenceWalk(std::vector<uint8_t>& pixels, int width, int height, int x1, int y1, int x2, int y2,
                   bool& phase, uint8_t colour) {
  int sx = x1 <= x2 ? 1 : -1, sy = y1 <= y2 ? 1 : -1;
  int64_t dx = x2 >= x1 ? int64_t(x2) - x1 : int64_t(x1) - x2;
  int64_t dy = y2 >= y1 ? int64_t(y2) - y1 : int64_t(y1) - y2;
  int64_t err = dx == 0 ? -1 : 0;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    if (phase && x >= 0 && y >= 0 && x < width && y < height)
      pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    phase = !phase;
    if (err < 0) {
      y += sy;
      err += dx;
    } else {
      x += sx;
      err -= dy;
    }
  }
}

TEST(DottedLineWalk, OffScreenPiecesKeepDotsAndPhase) {
  testkit::StartScreen(VGA);
  ClearDevice();
  Screen.DrawColour = 14;
  FramebufferView view = GraphFramebuffer();
  std::vector<uint8_t> expected(size_t(view.Width) * size_t(view.Height), 0);
  // A polyline that wanders far off every side and back across the screen.
  const int points[][2] = {{-32768, 200},   {-5000, 200}, {-1, 201},    {700, 300},
                           {32767, -32768}, {32000, -5},  {-20000, -7}, {320, 479},
                           {320, 32767},    {-9, 32767},  {5, -1},      {639, 0}};
  bool phase = true, expectedPhase = true;
  for (size_t i = 0; i + 1 < std::size(points); ++i) {
    DrawDottedLine(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], phase);
    ReferenceWalk(expected, view.Width, view.Height, points[i][0], points[i][1], points[i + 1][0],
                  points[i + 1][1], expectedPhase, 14);
    EXPECT_EQ(phase, expectedPhase) << "after piece " << i;
  }
  std::vector<uint8_t> got = testkit::Snapshot();
  EXPECT_EQ(got, expected);
  EXPECT_GT(testkit::LitPixels(got), 500);
  StopGraphics();
}

}  // namespace
