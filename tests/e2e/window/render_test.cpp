// What the window shows, read back from the X server's screen: the graphics
// framebuffer in its monitor colours at a whole scale, square crisp pixels;
// the text screen (with square pixels) as 80x25 cells of the 8x16 font with
// the underline cursor.
#include <gtest/gtest.h>

#include <cstdlib>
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

  // Keeps the window going for a while as a program waiting for a key does,
  // then finds the window and its place on the X screen.
  // The last picture is presented at the start of the cursor's lit phase
  // and stays as it is while the screenshot is taken.
  void ShowAndLocate() {
    for (int i = 0; i < 20; ++i) {
      Display().Present();
      xsession::Pause(15);
    }
    while (MonotonicMilliseconds() % (2 * TextCursorBlinkMs) > 20) xsession::Pause(1);
    Display().Present();
    Id = FindWindow();
    ASSERT_FALSE(Id.empty());
    std::string shell = XDo({"getwindowgeometry", "--shell", Id});
    X = Field(shell, "X");
    Y = Field(shell, "Y");
    Width = Field(shell, "WIDTH");
    Height = Field(shell, "HEIGHT");
    ASSERT_TRUE(Screenshot(Shot));
  }

  static int Field(const std::string& shell, const std::string& name) {
    size_t at = shell.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
  }

  // Colour of screen pixel (x, y) of the picture; checks that its whole
  // Scale x Scale block in the window has the one colour.
  uint32_t PictureAt(int x, int y) {
    uint32_t first = Shot.At(X + x * Scale, Y + y * Scale);
    for (int dy = 0; dy < Scale; ++dy)
      for (int dx = 0; dx < Scale; ++dx)
        if (Shot.At(X + x * Scale + dx, Y + y * Scale + dy) != first) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is not one square block";
          return 0xFFFFFFFFu;
        }
    return first;
  }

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
  ASSERT_NO_FATAL_FAILURE(ShowAndLocate());
  EXPECT_EQ(Width, 640 * Scale);
  EXPECT_EQ(Height, 480 * Scale);
  uint32_t rgb[16];
  GraphColours(rgb);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(PictureAt(c * 40 + 5, 200), rgb[c]) << "colour " << c;
    EXPECT_EQ(PictureAt(c * 40 + 20, 50), rgb[15 - c]) << "pixel of colour " << 15 - c;
    EXPECT_EQ(PictureAt(c * 40 + 19, 50), rgb[0]);
    EXPECT_EQ(PictureAt(c * 40 + 21, 50), rgb[0]);
  }
  EXPECT_EQ(PictureAt(639, 479), rgb[0]);
}

TEST_F(WindowPicture, TextScreenIsDrawnWithTheFontAndTheCursor) {
  ClrScr();
  TextWriteLn("GLOBRIX 2.0 text screen: ?!: 0123456789 abc XYZ");
  TextWriteLn();
  GotoXY(50, 25);
  TextWrite("Hit any key to continue... ");
  ASSERT_NO_FATAL_FAILURE(ShowAndLocate());
  EXPECT_EQ(Width, 640 * Scale);
  EXPECT_EQ(Height, 400 * Scale);
  const TextCell* cells = TextScreenCells();
  const uint8_t* font = Font8x16();
  int cursorX = WhereX() - 1, cursorY = WhereY() - 1;
  ASSERT_EQ(cursorX, 76);
  int wrong = 0, lit = 0;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint8_t* glyph = font + cells[row * 80 + col].Char * 16;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = (glyph[y] & (0x80 >> x)) != 0;
          if (row == cursorY && col == cursorX && y >= 14) on = true;
          uint32_t want = on ? Grey : 0x000000;
          uint32_t got = PictureAt(col * 8 + x, row * 16 + y);
          if (got != want && ++wrong <= 5)
            ADD_FAILURE() << "cell " << col + 1 << "," << row + 1 << " pixel " << x << "," << y;
          if (got == Grey) ++lit;
        }
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lit, 500);  // the text is there at all
}

}  // namespace
