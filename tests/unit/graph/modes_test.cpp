// Drivers and modes, start and reset, palettes and colours.
#include <cstring>

#include "graph_test_util.h"

using graphtest::CountSetAll;
using graphtest::StartMode;

namespace {

// One row holds what a start in that driver and mode must answer. XAsp is the horizontal aspect
// figure, read against a vertical figure of 10000 in each mode, so 10000 means square pixels.
struct ModeRow {
  int16_t Driver, Mode;
  int Width, Height;
  uint16_t MaxColor, XAsp;
};

// Most aspect figures follow from a picture 4 wide and 3 high: 320x200 gives (4/320) / (3/200) =
// 0.8333, hence 8333. The 640x350 rows hold 7750 where that sum would give 7292, so the column
// can't be replaced by a formula.
const ModeRow ModeTable[] = {
    {CGA, 0, 320, 200, 3, 8333},    {CGA, 3, 320, 200, 3, 8333},    {CGA, 4, 640, 200, 1, 4167},
    {EGA, 0, 640, 200, 15, 4167},   {EGA, 1, 640, 350, 15, 7750},   {VGA, 0, 640, 200, 15, 4167},
    {VGA, 1, 640, 350, 15, 7750},   {VGA, 2, 640, 480, 15, 10000},  {HercMono, 0, 720, 348, 1, 6444},
    {ATT400, 0, 320, 200, 3, 8333}, {ATT400, 4, 640, 200, 1, 4167}, {ATT400, 5, 640, 400, 1, 8333},
    {PC3270, 0, 720, 350, 1, 6481},
};

TEST(GraphModes, EveryModeHasItsSizeColoursAndAspect) {
  for (const ModeRow& row : ModeTable) {
    SCOPED_TRACE(testing::Message() << "driver " << row.Driver << " mode " << row.Mode);
    StartMode(row.Driver, row.Mode);
    EXPECT_EQ(GetMaxX(), row.Width - 1);
    EXPECT_EQ(GetMaxY(), row.Height - 1);
    EXPECT_EQ(GetMaxColor(), row.MaxColor);
    uint16_t xAsp = 0, yAsp = 0;
    GetAspectRatio(xAsp, yAsp);
    EXPECT_EQ(xAsp, row.XAsp);
    EXPECT_EQ(yAsp, 10000);
    int w = 0, h = 0;
    // The size is asked for in three ways, through the largest coordinates, ModeSize and the
    // framebuffer, because each must agree with the row.
    EXPECT_TRUE(ModeSize(row.Driver, row.Mode, w, h));
    EXPECT_EQ(w, row.Width);
    EXPECT_EQ(h, row.Height);
    FramebufferView fb = GraphFramebuffer();
    EXPECT_EQ(fb.Width, row.Width);
    EXPECT_EQ(fb.Height, row.Height);
    EXPECT_TRUE(fb.GraphicsOn);
  }
}

TEST(GraphModes, ModeRangesOfEveryDriver) {
  const struct {
    int16_t Driver, Lo, Hi;
  } rows[] = {{CGA, 0, 4},    {EGA, 0, 1},    {VGA, 0, 2}, {HercMono, 0, 0},
              {ATT400, 0, 5}, {PC3270, 0, 0}, {2, -1, -1}, {Detect, -1, -1}};
  for (const auto& row : rows) {
    // 99 is in none of the expected ranges, so an output that GetModeRange left untouched shows up
    // as a mismatch.
    int16_t lo = 99, hi = 99;
    GetModeRange(row.Driver, lo, hi);
    EXPECT_EQ(lo, row.Lo) << "driver " << row.Driver;
    EXPECT_EQ(hi, row.Hi) << "driver " << row.Driver;
  }
  // The value is dropped on purpose: reading clears the code, so nothing the lookups above may
  // have set is carried further.
  GraphResult();
  int w, h;
  // One step past each end of a range: VGA stops at mode 2 and EGA begins at 0.
  EXPECT_FALSE(ModeSize(VGA, 3, w, h));
  EXPECT_FALSE(ModeSize(EGA, -1, w, h));
}

TEST(GraphModes, DetectionPicksTheSelectedAdapterAndItsHighestMode) {
  const struct {
    int16_t Adapter, Mode;
  } rows[] = {{VGA, 2}, {EGA, 1}, {CGA, 4}, {HercMono, 0}, {ATT400, 5}, {PC3270, 0}};
  for (const auto& row : rows) {
    SelectAdapter(row.Adapter);
    // Both variables go in and come out: Detect is replaced by the adapter found, and mode by its
    // highest mode. For the rows expecting mode 0 the variable already holds the answer, so
    // GetGraphMode is asked as well.
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, row.Adapter);
    EXPECT_EQ(mode, row.Mode);
    EXPECT_EQ(GetGraphMode(), row.Mode);
  }
  // Puts VGA back, so that a later start with Detect does not meet the last row's adapter.
  SelectAdapter(VGA);
}

TEST(GraphModes, FailedStartsReportTheirError) {
  // With -1 selected there is no adapter for Detect to find.
  SelectAdapter(-1);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GraphResult(), grOk) << "reading clears the code";
  SelectAdapter(VGA);

  // InitGraph can write to both arguments, so they are set afresh where a case depends on them.
  // Mode 2 is one above EGA's range of 0 to 1.
  driver = 5;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grInvalidDriver);
  driver = EGA;
  mode = 2;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grInvalidMode);
  // -99 stands for a code outside the named ones, which must still get a text.
  for (int16_t code :
       {grOk, grNoInitGraph, grNotDetected, grInvalidDriver, grInvalidMode, grError, int16_t(-99)})
    EXPECT_GT(std::strlen(GraphErrorMsg(code)), 0u);
  EXPECT_STRNE(GraphErrorMsg(grNotDetected), GraphErrorMsg(grInvalidMode));
}

TEST(GraphModes, AdapterNames) {
  EXPECT_EQ(AdapterFromName("vga"), VGA);
  EXPECT_EQ(AdapterFromName("ega"), EGA);
  EXPECT_EQ(AdapterFromName("cga"), CGA);
  EXPECT_EQ(AdapterFromName("herc"), HercMono);
  EXPECT_EQ(AdapterFromName("att"), ATT400);
  EXPECT_EQ(AdapterFromName("pc3270"), PC3270);
  // The name has to match as a whole: "svga" ends in a known name and is still refused.
  EXPECT_EQ(AdapterFromName("svga"), -1);
  EXPECT_EQ(AdapterFromName(""), -1);
}

// Each setting is first moved away from its starting value, since a reset of something untouched
// would prove nothing.
TEST(GraphModes, SetGraphModeResetsEverything) {
  StartMode(VGA, 2);
  SetColor(3);
  SetPalette(2, 40);
  SetBkColor(4);
  SetFillStyle(CloseDotFill, 5);
  SetTextStyle(0, 0, 4);
  SetViewPort(100, 100, 200, 200, true);
  Bar(0, 0, 50, 50);
  MoveTo(7, 9);
  SetGraphMode(1);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(GetGraphMode(), 1);
  EXPECT_EQ(GetMaxY(), 349);
  EXPECT_EQ(CountSetAll(), 0);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetBkColor(), 0);
  // Height 8 means text size 1 again; the size 4 set above would give 32.
  EXPECT_EQ(TextHeight("Ap"), 8);
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
  PaletteType now, defaults;
  GetPalette(now);
  GetDefaultPalette(defaults);
  EXPECT_EQ(std::memcmp(&now, &defaults, sizeof now), 0);
  // Full viewport, solid fill in the largest colour.
  Bar(-5, -5, 10000, 10000);
  // The bar is larger than the screen and gets clipped. 640 * 350 pixels can be set only if the
  // old viewport is gone, as its 101x101 area would hold just 10201.
  EXPECT_EQ(CountSetAll(), 640 * 350);
  EXPECT_EQ(graphtest::At(639, 349), 15);
}

TEST(GraphModes, InvalidModeChangesNothing) {
  StartMode(VGA, 2);
  SetColor(5);
  Line(0, 0, 100, 0);
  // Snapshot copies the pixels, so the comparison below is with the picture as it was before the
  // refused calls.
  std::vector<uint8_t> before = graphtest::Snapshot();
  for (int16_t mode : {int16_t(3), int16_t(-1), int16_t(100)}) {
    SetGraphMode(mode);
    EXPECT_EQ(GraphResult(), grInvalidMode);
    EXPECT_EQ(GetGraphMode(), 2);
    EXPECT_EQ(GetColor(), 5);
    EXPECT_EQ(graphtest::Snapshot(), before);
  }
}

TEST(GraphModes, TextModeKeepsThePictureAndCloseGraphStopsDrawing) {
  StartMode(EGA, 1);
  Line(0, 5, 639, 5);
  RestoreCrtMode();
  EXPECT_FALSE(GraphFramebuffer().GraphicsOn);
  EXPECT_EQ(graphtest::CountSet(0, 5, 639, 5), 640);
  // GetGraphMode still gives the mode after RestoreCrtMode, which makes this call the way back to
  // graphics. Coming back clears the screen, unlike leaving it.
  SetGraphMode(GetGraphMode());
  EXPECT_TRUE(GraphFramebuffer().GraphicsOn);
  EXPECT_EQ(CountSetAll(), 0);

  Line(0, 7, 639, 7);
  CloseGraph();
  FramebufferView fb = GraphFramebuffer();
  EXPECT_FALSE(fb.GraphicsOn);
  EXPECT_EQ(fb.Width, 640);
  EXPECT_EQ(graphtest::CountSet(0, 7, 639, 7), 640) << "the last picture stays for a screenshot";
  // The count stays at the 640 pixels of row 7, so this line reached nothing, and the refusal is
  // left as an error code.
  Line(0, 9, 639, 9);
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  EXPECT_EQ(CountSetAll(), 640);
}

TEST(GraphModes, DefaultPalettes) {
  const struct {
    int16_t Driver, Mode;
    uint8_t Size;
    int8_t Colors[16];
  } rows[] = {
      {VGA, 2, 16, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
      {EGA, 0, 16, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
      {CGA, 0, 4, {0, 2, 4, 6}},
      {CGA, 1, 4, {0, 3, 5, 7}},
      {CGA, 2, 4, {0, 10, 12, 14}},
      {ATT400, 3, 4, {0, 11, 13, 15}},
      {HercMono, 0, 2, {0, 15}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "driver " << row.Driver << " mode " << row.Mode);
    StartMode(row.Driver, row.Mode);
    PaletteType palette;
    GetPalette(palette);
    ASSERT_EQ(palette.Size, row.Size);
    // Just the first Size entries are compared; in the shorter rows the rest of Colors is zero
    // filler.
    for (int i = 0; i < row.Size; ++i) EXPECT_EQ(palette.Colors[i], row.Colors[i]) << "entry " << i;
  }
}

TEST(GraphModes, MonitorColours) {
  uint32_t rgb[16];
  DefaultModeColours(VGA, 2, rgb);
  // Entry 6 is brown because its default palette value is 20, binary 010100: full red (AA) with
  // the weak green bit (55) gives AA5500.
  const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], vga[i]) << "colour " << i;
  // The four colours are the mode's palette 0, 3, 5, 7 looked up as RGB; mode 0 ends in 6 instead
  // of 7, hence the brown below.
  DefaultModeColours(CGA, 1, rgb);
  EXPECT_EQ(rgb[0], 0x000000u);
  EXPECT_EQ(rgb[1], 0x00AAAAu);
  EXPECT_EQ(rgb[2], 0xAA00AAu);
  EXPECT_EQ(rgb[3], 0xAAAAAAu);
  DefaultModeColours(CGA, 0, rgb);
  EXPECT_EQ(rgb[3], 0xAA5500u);
  DefaultModeColours(HercMono, 0, rgb);
  EXPECT_EQ(rgb[0], 0x000000u);
  EXPECT_EQ(rgb[1], 0xFFFFFFu);
}

TEST(GraphModes, BackgroundAndPaletteChangeLooksNotPixels) {
  StartMode(VGA, 2);
  Line(0, 0, 9, 0);
  std::vector<uint8_t> before = graphtest::Snapshot();
  // Generation has to move even though no pixel does, so that a change of looks alone can be
  // noticed from the number.
  uint32_t gen = GraphFramebuffer().Generation;
  SetBkColor(1);
  EXPECT_EQ(GetBkColor(), 1);
  uint32_t rgb[16];
  GraphColours(rgb);
  EXPECT_EQ(rgb[0], 0x0000AAu);
  SetPalette(15, 4);
  GraphColours(rgb);
  EXPECT_EQ(rgb[15], 0xAA0000u);
  EXPECT_EQ(graphtest::Snapshot(), before);
  EXPECT_NE(GraphFramebuffer().Generation, gen);
  SetBkColor(0);
  GraphColours(rgb);
  EXPECT_EQ(rgb[0], 0x000000u);

  // Out of range entries and colours are refused.
  SetPalette(16, 1);
  // Entries end at 15 and colour values at 63, so 16 and 64 are the first ones refused. Entry 0
  // must still be 0 afterwards.
  EXPECT_EQ(GraphResult(), grError);
  SetPalette(0, 64);
  EXPECT_EQ(GraphResult(), grError);
  PaletteType palette;
  GetPalette(palette);
  EXPECT_EQ(palette.Colors[0], 0);

  StartMode(CGA, 0);
  SetBkColor(1);
  GraphColours(rgb);
  EXPECT_EQ(rgb[0], 0x0000AAu) << "any of the 16 colours as CGA background";
  SetPalette(2, 3);
  EXPECT_EQ(GraphResult(), grError) << "the CGA's foreground colours are fixed";
}

}  // namespace
