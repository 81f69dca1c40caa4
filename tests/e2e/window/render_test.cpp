// What the window shows, read back from the X server's screen: the graphics
// framebuffer in its monitor colours at a whole scale, square crisp pixels;
// the text screen (with square pixels) as 80x25 cells of the 8x16 font with
// the underline cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/options.h"
#include "platform/text_screen.h"
#include "platform/text_screen_internal.h"
#include "x_session.h"

namespace {

constexpr int Scale = 2;
constexpr uint32_t Grey = 0xAAAAAA;

class WindowPicture : public xsession::XTest {
 protected:
  void SetUp() override {
    XTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", DisplayName.c_str(), 1);
    // Square pixels: each screen pixel, a font's too, is one whole block.
    Options.SquarePixels = true;
    ASSERT_TRUE(StartDisplay(WindowDisplay, Scale));
    Opened = true;
  }
  void TearDown() override {
    if (Graphics) CloseGraph();
    if (Opened) StopDisplay();
    Options = MachineOptions();
    XTest::TearDown();
  }

  // Finds the window and its place on the X screen, then presents the
  // picture and reads the screen until wrong() finds nothing amiss there
  // (the window may still be appearing). Each picture is presented at the
  // start of the cursor's lit phase and stays as it is while the screenshot
  // is taken.
  void ShowAndLocate(const std::function<int()>& wrong) {
    Display().Present();
    Id = FindWindow();
    ASSERT_FALSE(Id.empty());
    std::string shell = XDo({"getwindowgeometry", "--shell", Id});
    X = Field(shell, "X");
    Y = Field(shell, "Y");
    Width = Field(shell, "WIDTH");
    Height = Field(shell, "HEIGHT");
    xsession::WaitUntil([&] {
      while (MonotonicMilliseconds() % (2 * TextCursorBlinkMs) > 20) xsession::Pause(1);
      Display().Pump();
      Display().Present();
      return Screenshot(Shot) && Shot.Width >= X + Width && Shot.Height >= Y + Height && wrong() == 0;
    });
    ASSERT_GT(Shot.Width, 0);
  }

  static int Field(const std::string& shell, const std::string& name) {
    size_t at = shell.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
  }

  // Colour of screen pixel (x, y) of the picture; a pixel whose whole
  // Scale x Scale block in the window does not have the one colour counts
  // in Unblocked.
  uint32_t PictureAt(int x, int y) {
    if (Shot.Width < X + (x + 1) * Scale || Shot.Height < Y + (y + 1) * Scale) {
      ++Unblocked;
      return 0xFFFFFFFFu;
    }
    uint32_t first = Shot.At(X + x * Scale, Y + y * Scale);
    for (int dy = 0; dy < Scale; ++dy)
      for (int dx = 0; dx < Scale; ++dx)
        if (Shot.At(X + x * Scale + dx, Y + y * Scale + dy) != first) {
          ++Unblocked;
          return 0xFFFFFFFFu;
        }
    return first;
  }

  int Unblocked = 0;
  bool Opened = false, Graphics = false;
  std::string Id;
  int X = -1, Y = -1, Width = 0, Height = 0;
  testkit::Image Shot;
};

TEST_F(WindowPicture, GraphicsScreenIsShownScaledInItsColours) {
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_EQ(GraphResult(), 0);
  Graphics = true;
  // Sixteen bars of the sixteen colours, and single pixels between them.
  for (int c = 0; c < 16; ++c) {
    SetFillStyle(1, uint16_t(c));
    Bar(c * 40, 100, c * 40 + 39, 300);
    PutPixel(c * 40 + 20, 50, uint16_t(15 - c));
  }
  uint32_t rgb[16];
  GraphColours(rgb);
  // The bars' colours, the single pixels and the black between them; the
  // first wrong one reported when asked.
  auto wrongIn = [&](bool report) {
    Unblocked = 0;
    int wrong = 0;
    auto expect = [&](int x, int y, uint32_t want) {
      uint32_t got = PictureAt(x, y);
      if (got != want && wrong++ == 0 && report)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
    };
    for (int c = 0; c < 16; ++c) {
      expect(c * 40 + 5, 200, rgb[c]);
      expect(c * 40 + 20, 50, rgb[15 - c]);
      expect(c * 40 + 19, 50, rgb[0]);
      expect(c * 40 + 21, 50, rgb[0]);
    }
    expect(639, 479, rgb[0]);
    return wrong + Unblocked;
  };
  ASSERT_NO_FATAL_FAILURE(ShowAndLocate([&] { return wrongIn(false); }));
  EXPECT_EQ(Width, 640 * Scale);
  EXPECT_EQ(Height, 480 * Scale);
  EXPECT_EQ(wrongIn(true), 0);
  EXPECT_EQ(Unblocked, 0) << "pixels that are not one square block";
}

TEST_F(WindowPicture, TextScreenIsDrawnWithTheFontAndTheCursor) {
  ClrScr();
  TextWriteLn("GLOBRIX 2.0 text screen: ?!: 0123456789 abc XYZ");
  TextWriteLn();
  GotoXY(50, 25);
  TextWrite("Hit any key to continue... ");
  const TextCell* cells = TextScreenCells();
  const uint8_t* font = Font8x16();
  int cursorX = WhereX() - 1, cursorY = WhereY() - 1;
  ASSERT_EQ(cursorX, 76);
  // Every font pixel of every cell, the cursor lit; the first few wrong
  // ones reported when asked.
  int lit = 0;
  auto wrongIn = [&](bool report) {
    Unblocked = 0;
    int wrong = 0;
    lit = 0;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const uint8_t* glyph = font + cells[row * 80 + col].Char * 16;
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 8; ++x) {
            bool on = (glyph[y] & (0x80 >> x)) != 0;
            if (row == cursorY && col == cursorX && y >= 14) on = true;
            uint32_t want = on ? Grey : 0x000000;
            uint32_t got = PictureAt(col * 8 + x, row * 16 + y);
            if (got != want && ++wrong <= 5 && report)
              ADD_FAILURE() << "cell " << col + 1 << "," << row + 1 << " pixel " << x << "," << y;
            if (got == Grey) ++lit;
          }
      }
    return wrong + Unblocked;
  };
  ASSERT_NO_FATAL_FAILURE(ShowAndLocate([&] { return wrongIn(false); }));
  EXPECT_EQ(Width, 640 * Scale);
  EXPECT_EQ(Height, 400 * Scale);
  EXPECT_EQ(wrongIn(true), 0);
  EXPECT_EQ(Unblocked, 0) << "pixels that are not one square block";
  EXPECT_GT(lit, 500);  // the text is there at all
}

}  // namespace
