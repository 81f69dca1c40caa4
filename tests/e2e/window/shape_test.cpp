// The picture's shape in the window, read back from the X server's screen:
// every adapter's screen fills the 4:3 picture of its monitor (or keeps
// square pixels), as large as the window allows and centred, and every
// screen row is a band of equal height to within one window pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/options.h"
#include "platform/text_screen.h"
#include "x_session.h"

namespace {

constexpr int Scale = 2;

struct Box {
  int Left = -1, Top = -1, Width = 0, Height = 0;  // in window pixels, from the window's corner
};

class WindowShape : public xsession::XTest {
 protected:
  void SetUp() override {
    XTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", DisplayName.c_str(), 1);
  }
  void TearDown() override {
    Close();
    Options = MachineOptions();
    SelectAdapter(VGA);
    XTest::TearDown();
  }

  void Close() {
    if (Graphics) CloseGraph();
    if (Opened) StopDisplay();
    Graphics = Opened = false;
  }

  // Opens the window and graphics on adapter driver and draws the pattern:
  // the first and last column lit, and every even row, so that the edges of
  // the picture and each row's band can be found.
  void OpenWithPattern(int16_t driver, bool square, int scale = Scale) {
    Close();
    Options.SquarePixels = square;
    SelectAdapter(driver);
    ASSERT_TRUE(StartDisplay(WindowDisplay, scale));
    Opened = true;
    int16_t detect = Detect, mode = 0;
    InitGraph(detect, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    Graphics = true;
    ScreenWidth = GetMaxX() + 1;
    ScreenHeight = GetMaxY() + 1;
    uint16_t lit = GetMaxColor();
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x)
        if (x == 0 || x == ScreenWidth - 1 || y % 2 == 0) PutPixel(int16_t(x), int16_t(y), lit);
    uint32_t rgb[16];
    GraphColours(rgb);
    LitColour = rgb[lit];
    DarkColour = rgb[0];
    Threshold = (Brightness(LitColour) + Brightness(DarkColour)) / 2;
    Present();
    Id = FindWindow();
    ASSERT_FALSE(Id.empty());
  }

  static int Brightness(uint32_t rgb) {
    return int((rgb >> 16) & 255) + int((rgb >> 8) & 255) + int(rgb & 255);
  }

  // Takes the window's events and shows the picture, as a program waiting
  // for a key does.
  static void Present() {
    Display().Pump();
    Display().Present();
  }

  // Where the window lies and what the X screen shows, once the window
  // has the size asked for (0 x 0: any) and ready() holds for what it shows.
  void Look(int width, int height, const std::function<bool()>& ready) {
    bool seen = xsession::WaitUntil([&] {
      Present();
      return Locate(Id, X, Y, Width, Height) && (width == 0 || (Width == width && Height == height)) &&
             Screenshot(Shot) && Shot.Width >= X + Width && Shot.Height >= Y + Height && ready();
    });
    ASSERT_TRUE(Locate(Id, X, Y, Width, Height)) << "window " << Id;
    ASSERT_TRUE(Screenshot(Shot));
    ASSERT_GE(Shot.Width, X + Width);
    ASSERT_GE(Shot.Height, Y + Height);
    if (!seen) ADD_FAILURE() << "the window never showed what was wanted; it is " << Width << "x" << Height;
  }

  // Look once the picture fills the window as its shape allows.
  void LookFilled(bool square, int width = 0, int height = 0) {
    Look(width, height, [&] { return Filled(square); });
  }

  // The picture fills the window as far as its shape allows, one band a
  // screen row: what ExpectFilled checks in detail.
  bool Filled(bool square) const {
    Box box = Picture();
    if (box.Width <= 0) return false;
    int across = square ? ScreenWidth : 4, down = square ? ScreenHeight : 3;
    return std::abs(double(box.Width) * down / across - box.Height) <= 1.0 &&
           (box.Width == Width || box.Height == Height) && int(Bands(box).size()) == ScreenHeight;
  }

  // True when the window shows text in the text screen's grey.
  bool ShowsText() const {
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (Shot.At(X + x, Y + y) == 0xAAAAAAu) return true;
    return false;
  }

  bool Lit(int x, int y) const { return Brightness(Shot.At(X + x, Y + y)) > Threshold; }

  // The lit part of the window.
  Box Picture() const {
    int left = Width, right = -1, top = Height, bottom = -1;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (Lit(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    Box box;
    if (right >= 0) box = {left, top, right - left + 1, bottom - top + 1};
    return box;
  }

  // Heights of the alternating lit and dark runs down the picture's middle.
  std::vector<int> Bands(const Box& box) const {
    std::vector<int> runs;
    int x = box.Left + box.Width / 2;
    bool last = !Lit(x, box.Top);
    for (int y = box.Top; y < box.Top + box.Height; ++y) {
      bool now = Lit(x, y);
      if (runs.empty() || now != last) runs.push_back(0);
      ++runs.back();
      last = now;
    }
    return runs;
  }

  // Window pixels down the picture's middle that are blends of a lit and a
  // dark row rather than either colour.
  int BlendedPixels(const Box& box) const {
    int x = box.Left + box.Width / 2, blended = 0;
    for (int y = box.Top; y < box.Top + box.Height; ++y) {
      uint32_t c = Shot.At(X + x, Y + y);
      if (c != LitColour && c != DarkColour) ++blended;
    }
    return blended;
  }

  // The picture fills the window as far as its shape allows, centred, with
  // one band per screen row of heights that differ by at most one pixel.
  void ExpectFilled(bool square, const std::string& name) {
    Box box = Picture();
    ASSERT_GT(box.Width, 0) << name << ": nothing shown";
    // across:down is the picture's shape.
    int across = square ? ScreenWidth : 4, down = square ? ScreenHeight : 3;
    EXPECT_NEAR(double(box.Width) * down / across, box.Height, 1.0)
        << name << ": the picture is " << box.Width << "x" << box.Height;
    EXPECT_TRUE(box.Width == Width || box.Height == Height)
        << name << ": " << box.Width << "x" << box.Height << " in a window of " << Width << "x" << Height;
    EXPECT_LE(std::abs(2 * box.Left + box.Width - Width), 1) << name << ": not centred across";
    EXPECT_LE(std::abs(2 * box.Top + box.Height - Height), 1) << name << ": not centred down";
    std::vector<int> bands = Bands(box);
    EXPECT_EQ(int(bands.size()), ScreenHeight) << name;
    if (bands.empty()) return;
    auto [low, high] = std::minmax_element(bands.begin(), bands.end());
    EXPECT_LE(*high - *low, 1) << name << ": screen rows from " << *low << " to " << *high
                               << " window pixels high";
  }

  bool Opened = false, Graphics = false;
  int ScreenWidth = 0, ScreenHeight = 0, Threshold = 0;
  uint32_t LitColour = 0, DarkColour = 0;
  std::string Id;
  int X = -1, Y = -1, Width = 0, Height = 0;
  testkit::Image Shot;
};

struct AdapterCase {
  const char* Name;
  int16_t Driver;
  int ScreenWidth, ScreenHeight;
};

const AdapterCase Adapters[] = {
    {"cga", CGA, 640, 200},    {"ega", EGA, 640, 350},       {"herc", HercMono, 720, 348},
    {"att", ATT400, 640, 400}, {"pc3270", PC3270, 720, 350}, {"vga", VGA, 640, 480},
};

TEST_F(WindowShape, EveryAdapterFillsTheMonitorsFourByThreePicture) {
  for (const AdapterCase& a : Adapters) {
    ASSERT_NO_FATAL_FAILURE(OpenWithPattern(a.Driver, false));
    ASSERT_EQ(ScreenWidth, a.ScreenWidth) << a.Name;
    ASSERT_EQ(ScreenHeight, a.ScreenHeight) << a.Name;
    ASSERT_NO_FATAL_FAILURE(LookFilled(false, 2 * a.ScreenWidth, 2 * a.ScreenWidth * 3 / 4));
    // --scale 2 opens the window at twice the screen's width, 4:3.
    EXPECT_EQ(Width, 2 * a.ScreenWidth) << a.Name;
    EXPECT_EQ(Height, 2 * a.ScreenWidth * 3 / 4) << a.Name;
    ExpectFilled(false, a.Name);
    // Whole factors first keep the rows crisp: the filter blends at most
    // the two window pixels next to the edge between two screen rows.
    EXPECT_LE(BlendedPixels(Picture()), 2 * (a.ScreenHeight - 1)) << a.Name;
  }
}

TEST_F(WindowShape, SquarePixelsKeepTheScreensOwnShape) {
  for (const AdapterCase& a : {Adapters[0], Adapters[1], Adapters[2]}) {
    ASSERT_NO_FATAL_FAILURE(OpenWithPattern(a.Driver, true));
    ASSERT_NO_FATAL_FAILURE(LookFilled(true, 2 * a.ScreenWidth, 2 * a.ScreenHeight));
    EXPECT_EQ(Width, 2 * a.ScreenWidth) << a.Name;
    EXPECT_EQ(Height, 2 * a.ScreenHeight) << a.Name;
    ExpectFilled(true, a.Name);
    // Whole factors: every row exactly two window pixels.
    for (int band : Bands(Picture())) EXPECT_EQ(band, 2) << a.Name;
  }
}

// Sizes that are no whole multiple of any screen, wider and taller than
// the picture's shape, each large enough to give every screen row a band;
// the window keeps the size it was given.
TEST_F(WindowShape, AHandResizedWindowIsFilledAsItsShapeAllows) {
  struct Case {
    int16_t Driver;
    bool Square;
    int Width, Height;
  };
  const Case cases[] = {
      {CGA, false, 1000, 700}, {EGA, false, 700, 1000}, {HercMono, false, 1111, 777},
      {EGA, true, 1000, 700},  {VGA, true, 900, 1003},
  };
  for (const Case& c : cases) {
    std::string name = std::to_string(c.Driver) + (c.Square ? " square " : " monitor ") +
                       std::to_string(c.Width) + "x" + std::to_string(c.Height);
    ASSERT_NO_FATAL_FAILURE(OpenWithPattern(c.Driver, c.Square));
    ASSERT_NO_FATAL_FAILURE(LookFilled(c.Square));
    // A size the X server reports within a quarter second of the window's
    // own request is taken for that request's answer, so a user resizes
    // after that: here the window is kept going for longer than that.
    uint64_t settled = MonotonicMilliseconds() + 400;
    while (MonotonicMilliseconds() < settled) {
      Present();
      xsession::Pause(10);
    }
    XDo({"windowsize", "--sync", Id, std::to_string(c.Width), std::to_string(c.Height)});
    ASSERT_NO_FATAL_FAILURE(LookFilled(c.Square, c.Width, c.Height));
    ASSERT_EQ(Width, c.Width) << name;
    ASSERT_EQ(Height, c.Height) << name;
    ExpectFilled(c.Square, name);
    // A new picture of another size does not undo the user's choice. The
    // window asks the X server for any new size before it draws the text,
    // so once the text is on the screen, the size is the one that holds.
    CloseGraph();
    Graphics = false;
    ClrScr();
    TextWrite("text");
    ASSERT_NO_FATAL_FAILURE(Look(0, 0, [&] { return ShowsText(); }));
    EXPECT_EQ(Width, c.Width) << name << " after the text screen";
    EXPECT_EQ(Height, c.Height) << name << " after the text screen";
  }
}

class SmallDesktop : public WindowShape {
 protected:
  SmallDesktop() { ScreenGeometry = "800x600x24"; }
};

// Without --scale the window opens at the largest whole factor that leaves
// room for a frame on the desktop, and smaller still when even 1 does not.
TEST_F(SmallDesktop, TheWindowOpensAtASizeThatFitsTheDesktop) {
  struct Case {
    int16_t Driver;
    bool Square;
    int Width, Height;
  };
  const Case cases[] = {
      {VGA, false, 640, 480},
      {CGA, false, 640, 480},
      {CGA, true, 640, 200},
      {HercMono, false, 672, 504},  // 720x540 and a frame do not fit 800x600
  };
  for (const Case& c : cases) {
    std::string name = std::to_string(c.Driver) + (c.Square ? " square" : " monitor");
    ASSERT_NO_FATAL_FAILURE(OpenWithPattern(c.Driver, c.Square, 0));
    ASSERT_NO_FATAL_FAILURE(LookFilled(c.Square, c.Width, c.Height));
    EXPECT_EQ(Width, c.Width) << name;
    EXPECT_EQ(Height, c.Height) << name;
    ExpectFilled(c.Square, name);
  }
}

}  // namespace
