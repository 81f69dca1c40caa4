// --screenshot-size WxH: the screenshot as the window shows the screen in an
// area of that size, in the monitor's 4:3 shape or with square pixels,
// centred on black, each screen pixel repeated by the largest whole factors
// and the rest of the way filtered smoothly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct Box {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;  // the pixels not black
};

Box LitBox(const testkit::Image& image) {
  Box box;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.At(x, y) != 0) {
        box.Left = std::min(box.Left, x);
        box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y);
        box.Bottom = std::max(box.Bottom, y);
      }
  return box;
}

class ScreenshotSize : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("shot-size");
    ASSERT_FALSE(Dir.empty());
    testkit::WriteFile(Dir + "/WORLD.MP1", "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n60 40\r\n20 120\r\n");
    testkit::WriteFile(Dir + "/WORLD.LST", "WORLD.MP1 14\r\n");
    testkit::WriteFile(Dir + "/MAP.CMD", testkit::CrlfLines({"E", "G 10 10", "L WORLD", "D"}));
  }
  // The screenshot of MAP.CMD with the options given.
  bool Shot(std::vector<std::string> args, testkit::Image& image) {
    std::string path = Dir + "/shot.png";
    std::remove(path.c_str());
    args.insert(args.end(), {"--screenshot", path, "MAP.CMD"});
    testkit::RunResult r = testkit::RunGlobrix(args, Dir, 60);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    return testkit::ReadPng(path, image);
  }
  std::string Dir;
};

TEST_F(ScreenshotSize, ShowsTheScreenAsTheWindowDoesAtThatSize) {
  struct Case {
    const char* Adapter;
    const char* Aspect;
    int Width, Height;             // the size asked for
    int X, Y, PictureW, PictureH;  // where the picture lies in it
    bool Exact;                    // whole factors alone fill the picture
  } cases[] = {
      {"vga", "monitor", 1280, 960, 0, 0, 1280, 960, true},
      {"ega", "monitor", 1280, 960, 0, 0, 1280, 960, false},     // 350 rows: 2 each, then smooth to 960
      {"herc", "monitor", 1440, 1080, 0, 0, 1440, 1080, false},  // 348 rows: 3 each, then smooth
      {"cga", "monitor", 640, 480, 0, 0, 640, 480, false},       // 200 rows: 2 each, then smooth
      {"ega", "square", 1280, 960, 0, 130, 1280, 700, true},     // square pixels: bars above and below
      {"vga", "monitor", 1000, 600, 100, 0, 800, 600, false},    // a wide area: bars left and right
      {"vga", "monitor", 320, 240, 0, 0, 320, 240, false},       // smaller than the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Adapter) + " " + c.Aspect + " " + std::to_string(c.Width) + "x" +
                 std::to_string(c.Height));
    testkit::Image plain, shown;
    ASSERT_TRUE(Shot({"--adapter", c.Adapter, "--aspect", c.Aspect}, plain));
    std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    ASSERT_TRUE(Shot({"--adapter", c.Adapter, "--aspect", c.Aspect, "--screenshot-size", size}, shown));
    ASSERT_EQ(shown.Width, c.Width);
    ASSERT_EQ(shown.Height, c.Height);
    std::set<uint32_t> palette(plain.Pixels.begin(), plain.Pixels.end());
    ASSERT_GE(palette.size(), 2u) << "nothing was drawn";
    // Black around the picture, and what the screen shows at the same
    // place inside it: the lit box of each, the screen's scaled to the picture.
    int outside = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        bool in = x >= c.X && x < c.X + c.PictureW && y >= c.Y && y < c.Y + c.PictureH;
        if (!in) outside += shown.At(x, y) != 0;
      }
    EXPECT_EQ(outside, 0);
    Box screenBox = LitBox(plain), shownBox = LitBox(shown);
    const double fx = double(c.PictureW) / plain.Width, fy = double(c.PictureH) / plain.Height;
    EXPECT_NEAR(shownBox.Left, c.X + screenBox.Left * fx, fx + 1);
    EXPECT_NEAR(shownBox.Right, c.X + (screenBox.Right + 1) * fx - 1, fx + 1);
    EXPECT_NEAR(shownBox.Top, c.Y + screenBox.Top * fy, fy + 1);
    EXPECT_NEAR(shownBox.Bottom, c.Y + (screenBox.Bottom + 1) * fy - 1, fy + 1);
    const int acrossWhole = std::max(1, c.PictureW / plain.Width),
              downWhole = std::max(1, c.PictureH / plain.Height);
    int mismatched = 0, blended = 0;
    if (c.Exact) {
      // Each screen pixel is a block of the whole factors.
      for (int y = 0; y < c.PictureH; ++y)
        for (int x = 0; x < c.PictureW; ++x)
          mismatched += shown.At(c.X + x, c.Y + y) != plain.At(x / acrossWhole, y / downWhole);
    } else if (acrossWhole >= 2 && downWhole >= 2) {
      // At the middle of its band every screen pixel keeps its colour.
      for (int sy = 0; sy < plain.Height; ++sy)
        for (int sx = 0; sx < plain.Width; ++sx) {
          int x = int(std::lround((sx + 0.5) * c.PictureW / plain.Width - 0.5));
          int y = int(std::lround((sy + 0.5) * c.PictureH / plain.Height - 0.5));
          mismatched += shown.At(c.X + x, c.Y + y) != plain.At(sx, sy);
        }
    }
    EXPECT_EQ(mismatched, 0);
    for (uint32_t p : shown.Pixels) blended += palette.count(p) == 0;
    if (c.Exact)
      EXPECT_EQ(blended, 0) << "whole factors alone make no new colours";
    else
      EXPECT_GT(blended, 0) << "the last step is smooth";
  }
}

TEST_F(ScreenshotSize, WithoutItTheScreenshotIsThePlainScreen) {
  testkit::Image image;
  ASSERT_TRUE(Shot({"--adapter", "ega"}, image));
  EXPECT_EQ(image.Width, 640);
  EXPECT_EQ(image.Height, 350);
}

TEST_F(ScreenshotSize, WantsTwoWholeNumbersInRange) {
  for (const char* bad :
       {"", "640", "640x", "x480", "0x480", "640x0", "8193x10", "-640x480", "640x480x2", "a x b"}) {
    testkit::RunResult r = testkit::RunGlobrix({"--screenshot-size", bad, "--screenshot", "s.png"}, Dir, 30);
    EXPECT_EQ(r.ExitCode, 2) << "'" << bad << "'";
    EXPECT_NE(r.Stderr.find("--screenshot-size wants WIDTHxHEIGHT"), std::string::npos) << r.Stderr;
    EXPECT_FALSE(testkit::FileExists(Dir + "/s.png"));
  }
  testkit::Image image;
  ASSERT_TRUE(Shot({"--screenshot-size", "8192X1"}, image));
  EXPECT_EQ(image.Width, 8192);
}

}  // namespace
