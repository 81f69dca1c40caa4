// A window many grid intervals wide gets the grid of every multiple of the
// interval, up to its east and north edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct Box {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};

// The lit pixels' bounding box: the border.
Box LitBox(const testkit::Image& shot) {
  Box box;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.At(x, y) != 0) {
        box.Left = std::min(box.Left, x);
        box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y);
        box.Bottom = std::max(box.Bottom, y);
      }
  return box;
}

// Unlit pixels of a square of side 24 at a corner inside the border.
int DarkInCorner(const testkit::Image& shot, const Box& box, bool east, bool north) {
  const int x0 = east ? box.Right - 25 : box.Left + 2;
  const int y0 = north ? box.Top + 2 : box.Bottom - 25;
  int dark = 0;
  for (int y = y0; y < y0 + 24; ++y)
    for (int x = x0; x < x0 + 24; ++x) dark += shot.At(x, y) == 0;
  return dark;
}

// Columns inside the border that two rows leave unlit (a dotted line lights
// every second pixel).
int DarkColumns(const testkit::Image& shot, const Box& box, int y) {
  int dark = 0;
  for (int x = box.Left + 1; x < box.Right; ++x) dark += shot.At(x, y) == 0 && shot.At(x, y + 1) == 0;
  return dark;
}

TEST(WideGrid, EveryMultipleIsDrawnUpToTheEdges) {
  struct Case {
    const char* What;
    const char* Commands;
    bool DenseParallels;  // so dense that every row is lit as well
  } cases[] = {
      {"plain, 5333 lines each way", "P N\r\nZ -4000 -4000 4000 4000\r\nG 1.5 1.5\r\n", true},
      {"plain, a million lines each way", "P N\r\nZ -1e6 -1e6 9000 9000\r\nG 1 1\r\n", true},
      {"Mercator, adapted to the screen", "Z -89 -180 89 180\r\nA\r\nG 100 1.5\r\n", false},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("widegrid");
    testkit::WriteFile(dir + "/EMPTY.LST", "END\r\n");  // no message is left on the picture
    testkit::WriteFile(dir + "/RUN.CMD", std::string(c.Commands) + "E\r\nD\r\nQ\r\n");
    testkit::RunResult run = testkit::RunGlobrix({"--screenshot", "shot.png", "RUN.CMD"}, dir);
    ASSERT_FALSE(run.TimedOut) << c.What;
    ASSERT_EQ(run.ExitCode, 0) << c.What;
    testkit::Image shot;
    ASSERT_TRUE(testkit::ReadPng(dir + "/shot.png", shot)) << c.What;
    const Box box = LitBox(shot);
    ASSERT_GT(box.Right - box.Left, 100) << c.What;
    ASSERT_GT(box.Bottom - box.Top, 8) << c.What;  // the adapted Mercator window is flat
    // The meridians run across the whole width: a row between parallels is
    // lit in every column, east as well as west.
    for (int y : {box.Top + (box.Bottom - box.Top) / 4, box.Top + (box.Bottom - box.Top) * 3 / 4})
      EXPECT_EQ(DarkColumns(shot, box, y), 0) << c.What << ", row " << y;
    // Where the parallels are as dense, every corner is lit alike: the dots
    // of both directions leave a quarter of the pixels dark.
    if (c.DenseParallels) {
      for (bool east : {false, true})
        for (bool north : {false, true})
          EXPECT_EQ(DarkInCorner(shot, box, east, north), 24 * 24 / 4)
              << c.What << (north ? ", north" : ", south") << (east ? " east" : " west");
    }
  }
}

}  // namespace

// A key typed ahead stops a grid of a great many lines as it stops a
// drawing, leaving part of the whole grid; declined, or held back until the
// prompt, it leaves the whole grid.
TEST(WideGrid, QuitKeyTypedAheadStopsAGreatGrid) {
  const char* keys[] = {"{Idle}D{Idle}Qy", "{Idle}DQn", "{Idle}DQy"};
  std::vector<testkit::Image> shots;
  for (const char* k : keys) {
    const std::string dir = testkit::MakeTempDir("widegridstop");
    testkit::WriteFile(dir + "/EMPTY.LST", "END\r\n");
    testkit::WriteFile(dir + "/SET.CMD", "P N\r\nZ -1e6 -1e6 9000 9000\r\nG 1 1\r\nE\r\n");
    testkit::RunResult run = testkit::RunGlobrix({"--screenshot", "shot.png", "--keys", k, "SET.CMD"}, dir);
    ASSERT_FALSE(run.TimedOut) << k;
    ASSERT_EQ(run.ExitCode, 0) << k;
    shots.emplace_back();
    ASSERT_TRUE(testkit::ReadPng(dir + "/shot.png", shots.back())) << k;
  }
  const testkit::Image& whole = shots[0];
  int declinedDiffers = 0, missing = 0, extra = 0;
  for (int y = 0; y < whole.Height; ++y)
    for (int x = 0; x < whole.Width; ++x) {
      declinedDiffers += shots[1].At(x, y) != whole.At(x, y);
      missing += whole.At(x, y) != 0 && shots[2].At(x, y) == 0;
      extra += shots[2].At(x, y) != whole.At(x, y) && shots[2].At(x, y) != 0;
    }
  EXPECT_EQ(declinedDiffers, 0) << "a declined stop leaves the whole grid";
  EXPECT_GT(missing, 1000) << "the stopped grid leaves lines out";
  EXPECT_EQ(extra, 0) << "the stopped grid is part of the whole";
}
