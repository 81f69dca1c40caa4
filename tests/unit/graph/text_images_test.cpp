// Text in the built-in font, image blocks, the fonts themselves and PNG output.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "graph_test_util.h"
#include "testkit/testkit.h"

using graphtest::At;
using graphtest::CountSet;
using graphtest::CountSetAll;
using graphtest::Snapshot;
using graphtest::StartMode;

namespace {

TEST(GraphText, WidthAndHeight) {
  StartMode(VGA, 2);
  EXPECT_EQ(TextWidth("M"), 8);
  EXPECT_EQ(TextHeight("Ap"), 8);
  EXPECT_EQ(TextWidth(""), 0);
  SetTextStyle(0, 0, 7);
  // 11 characters, each 8 * 7 = 56 pixels wide.
  EXPECT_EQ(TextWidth("GLOBRIX 2.0"), 11 * 56);
  EXPECT_EQ(TextHeight("GLOBRIX 2.0"), 56);
  SetTextStyle(3, 1, 2);  // another font and direction: the 8x8 font across
  // Three characters of 8 * 2 pixels give 48 across and 16 high, so the direction 1 does not swap
  // width and height.
  EXPECT_EQ(TextWidth("abc"), 48);
  EXPECT_EQ(TextHeight("abc"), 16);
}

TEST(GraphText, TheFaceSetsPixelsAndABlankNone) {
  StartMode(VGA, 2);
  SetColor(14);
  OutTextXY(0, 0, " ");
  EXPECT_EQ(CountSetAll(), 0);
  OutTextXY(0, 0, "\x02");
  // The pixels are counted in the character's own 8x8 cell first; the equal count over the whole
  // screen then shows that nothing fell outside it.
  int face = CountSet(0, 0, 7, 7);
  EXPECT_GT(face, 20);
  EXPECT_EQ(CountSetAll(), face);
  int inColour = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) inColour += At(x, y) == 14;
  EXPECT_EQ(inColour, face) << "drawn in the current colour";
  // Size 7: each font pixel is a 7x7 block.
  ClearDevice();
  SetTextStyle(0, 0, 7);
  OutTextXY(100, 100, "\x02");
  // Each of the face's pixels becomes 7 * 7 = 49, and the cell grows to 56 pixels, columns and
  // rows 100 to 155.
  EXPECT_EQ(CountSet(100, 100, 155, 155), 49 * face);
  EXPECT_EQ(CountSetAll(), 49 * face);
}

TEST(GraphText, TransparentAndAdvancing) {
  StartMode(VGA, 2);
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 63, 7);
  SetColor(15);
  MoveTo(0, 0);
  OutText("AB");
  EXPECT_EQ(GetX(), 16);
  OutText("C");
  EXPECT_EQ(GetX(), 24);
  // CountSet takes anything but 0, so bar and letters count alike. A glyph that painted its clear
  // pixels with 0 would bring the sum below 512.
  EXPECT_EQ(CountSet(0, 0, 63, 7), 64 * 8) << "the background stays where the glyphs are clear";
  int lit = 0;
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 8; ++y) lit += At(x, y) == 15;
  EXPECT_GT(lit, 0);
  // Three letters end at column 23; from 24 on the bar's colour 4 must be intact.
  for (int x = 24; x < 64; ++x) EXPECT_EQ(At(x, 3), 4);
}

TEST(GraphText, ClippedToTheViewport) {
  StartMode(VGA, 2);
  SetViewPort(4, 4, 11, 11, true);
  SetTextStyle(0, 0, 3);
  OutTextXY(-2, -2, "\xdb\xdb");  // full blocks, 24 pixels each way
  // The two blocks cover relative columns -2 to 45 and rows -2 to 21, which is more than the 8x8
  // viewport, so all 64 of its pixels are set and none beyond.
  EXPECT_EQ(CountSet(4, 4, 11, 11), 64);
  EXPECT_EQ(CountSetAll(), 64);
  ClearViewPort();
  // Adding the viewport's origin or the text's width to such positions goes past the range of int.
  // A sum that wrapped round could land in the viewport and set pixels there.
  const int far[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, 0}, {INT_MAX, INT_MIN}};
  for (const auto& p : far) OutTextXY(p[0], p[1], "\xdb\xdb\xdb");
  EXPECT_EQ(CountSetAll(), 0);
  OutTextXY(-20, 5, "\xdb");  // relative columns -20..3, rows 5..28
  // Relative columns 0 to 3 are left of the block, absolute 4 to 7. Its rows begin at absolute 9
  // and the viewport ends at 11, which leaves 4 * 3 pixels.
  EXPECT_EQ(CountSet(4, 9, 7, 11), 4 * 3);
  EXPECT_EQ(CountSetAll(), 4 * 3);
  // Two characters of size 3 would advance by 48, but there is room for 10 only.
  MoveTo(INT_MAX - 10, 0);
  OutText("\xdb\xdb");
  EXPECT_EQ(GetX(), INT_MAX) << "the position saturates";
}

TEST(GraphFonts, PcCodePageOrder) {
  const uint8_t* small = Font8x8();
  const uint8_t* tall = Font8x16();
  for (int row = 0; row < 8; ++row) {
    // A glyph takes 8 bytes, one per row, so character c begins at c * 8; the tall font uses 16.
    // Space has to be empty and character 219 completely filled.
    EXPECT_EQ(small[32 * 8 + row], 0);
    EXPECT_EQ(small[219 * 8 + row], 0xFF);
  }
  for (int row = 0; row < 16; ++row) EXPECT_EQ(tall[219 * 16 + row], 0xFF);
  // The solid face is the outlined face's inverse inside the head.
  int outline = 0, solid = 0;
  for (int row = 0; row < 8; ++row) {
    outline += __builtin_popcount(small[1 * 8 + row]);
    solid += __builtin_popcount(small[2 * 8 + row]);
  }
  EXPECT_GT(solid, outline);
  EXPECT_NE(std::memcmp(small + 'A' * 8, small + 'B' * 8, 8), 0);
}

// Strip count of the screen-keeping rule: n until a strip of MaxX div n fits.
int StripCount() {
  for (int n = 1; n <= 64; ++n) {
    // ImageSize answers 0 when a block is too large, which the test for at least 1 turns into
    // another round. In 640x480, n = 1 and n = 2 give 0, and n = 3 gives columns 0 to 213 with
    // 51844 bytes.
    uint16_t size = ImageSize(0, 0, GetMaxX() / n, GetMaxY());
    if (size >= 1 && size <= 65521) return n;
  }
  return -1;
}

TEST(GraphImages, SizesAndStrips) {
  StartMode(VGA, 2);
  // 4 bytes of header, then 214 pixels rounded up to 27 bytes, times 4 planes, times 480 rows. The
  // next case has 40 bytes per plane, 76804 in all, and no longer fits 16 bits.
  EXPECT_EQ(ImageSize(0, 0, 213, 479), 4 + 27 * 4 * 480);
  EXPECT_EQ(ImageSize(0, 0, 319, 479), 0);
  EXPECT_EQ(ImageSize(5, 5, 5, 5), 4 + 4);
  // Corners in reverse order are accepted: 0 to 9 is 10 pixels, so 2 bytes per plane and 10 rows.
  EXPECT_EQ(ImageSize(9, 9, 0, 0), 4 + 2 * 4 * 10);
  // The width of this range does not fit an int, so it must be caught before it can wrap to a
  // small size.
  EXPECT_EQ(ImageSize(INT_MIN, 0, INT_MAX, 0), 0);
  EXPECT_EQ(ImageSize(0, 0, 0, 65535), 0);
  EXPECT_EQ(StripCount(), 3);
  StartMode(VGA, 1);
  EXPECT_EQ(StripCount(), 2);
  StartMode(EGA, 1);
  EXPECT_EQ(StripCount(), 2);
  StartMode(CGA, 0);
  // Four colours take 2 bits a pixel, so 320 pixels make 80 bytes; the mono mode below packs 720
  // pixels into 90.
  EXPECT_EQ(ImageSize(0, 0, 319, 199), 4 + 80 * 200);
  EXPECT_EQ(StripCount(), 1);
  StartMode(HercMono, 0);
  EXPECT_EQ(ImageSize(0, 0, 719, 347), 4 + 90 * 348);
  // A 1-pixel-high mono row of 500000 pixels would fit in bytes but not in the size word.
  EXPECT_EQ(ImageSize(0, 0, 499999, 0), 0);
}

// A 10x2 test pattern in colours 0..mask, its block in each layout.
struct LayoutRow {
  int16_t Driver, Mode;
  std::vector<uint8_t> Block;
};

// A block opens with width - 1 and height - 1 as 16-bit words, low byte first, so 10x2 gives 9, 0,
// 1, 0. The leftmost pixel sits in the highest bits of its byte. On VGA each row holds its planes
// one after another: plane 0 of the colours 0 to 9 is 0101010101, which padded to 2 bytes is 0x55,
// 0x40.
TEST(GraphImages, ExactByteLayout) {
  // Row 0: colours 0,1,2,...,9 (masked); row 1: all the largest colour.
  const LayoutRow rows[] = {
      {VGA,
       2,
       {9, 0, 1, 0,
        // row 0, planes 0..3, 2 bytes each: colours 0..9
        0x55, 0x40, 0x33, 0x00, 0x0F, 0x00, 0x00, 0xC0,
        // row 1: colour 15 everywhere
        0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0}},
      {CGA,
       1,
       {9, 0, 1, 0,
        // colours 0,1,2,3,0,1,2,3,0,1 at 2 bits each
        0x1B, 0x1B, 0x10, 0xFF, 0xFF, 0xF0}},
      {HercMono, 0, {9, 0, 1, 0, 0x55, 0x40, 0xFF, 0xC0}},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "driver " << row.Driver);
    StartMode(row.Driver, row.Mode);
    SetViewPort(50, 60, 400, 300, true);
    for (int x = 0; x < 10; ++x) {
      // Numbers beyond the mode's colours wrap by their low bits: on CGA 4 is stored as 0, and in
      // mono 9 is stored as 1.
      PutPixel(x, 0, uint16_t(x));
      PutPixel(x, 1, GetMaxColor());
    }
    ASSERT_EQ(ImageSize(0, 0, 9, 1), row.Block.size());
    // The 8 extra bytes keep 0xEE unless GetImage writes past the size that ImageSize promised.
    std::vector<uint8_t> block(row.Block.size() + 8, 0xEE);
    GetImage(0, 0, 9, 1, block.data());
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + long(row.Block.size())), row.Block);
    EXPECT_EQ(block[row.Block.size()], 0xEE) << "nothing written beyond the block";

    // Back in at another place, and decoded for the tools.
    PutImage(20, 5, row.Block.data(), NormalPut);
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(GetPixel(20 + x, 5), GetPixel(x, 0));
      EXPECT_EQ(GetPixel(20 + x, 6), GetMaxColor());
    }
    uint8_t pixels[20];
    int w = 0, h = 0;
    ASSERT_TRUE(DecodeImageBlock(row.Block.data(), row.Block.size(), GetMaxColor() + 1, pixels, 20, w, h));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(pixels[x], GetPixel(x, 0));
    // One byte too few in the block, then room for 19 pixels where 10 * 2 are needed: both must be
    // refused.
    EXPECT_FALSE(
        DecodeImageBlock(row.Block.data(), row.Block.size() - 1, GetMaxColor() + 1, pixels, 20, w, h));
    EXPECT_FALSE(DecodeImageBlock(row.Block.data(), row.Block.size(), GetMaxColor() + 1, pixels, 19, w, h));
  }
}

// The same calls serve each mode, so on the lower screens some of the drawing runs off the edge
// and is clipped.
void DrawSomething() {
  for (int i = 0; i < 40; ++i) {
    SetColor(uint16_t(i % 16));
    Line(i * 13 % 640, i * 7 % 480, (i * 101) % 640, (i * 53) % 480);
  }
  SetFillStyle(CloseDotFill, 12);
  Bar(200, 150, 330, 260);
  OutTextXY(5, 300, "Hello, world");
}

TEST(GraphImages, RoundTripAndXorTwice) {
  for (int16_t driver : {VGA, CGA, HercMono}) {
    SCOPED_TRACE(testing::Message() << "driver " << driver);
    int16_t lo, hi;
    GetModeRange(driver, lo, hi);
    StartMode(driver, hi);
    DrawSomething();
    std::vector<uint8_t> picture = Snapshot();
    int strip = GetMaxX() / 3;
    std::vector<uint8_t> block(ImageSize(0, 0, strip, GetMaxY()));
    // A size of 0 would mean the strip does not fit a block, and GetImage would then have no
    // memory to write to.
    ASSERT_FALSE(block.empty());
    // Both edge columns belong to the block: strip to 2 * strip is strip + 1 columns, the same as
    // the 0 to strip measured above.
    GetImage(strip, 0, 2 * strip, GetMaxY(), block.data());

    // XOR twice, at a place where the block reaches off the screen.
    PutImage(GetMaxX() - 40, 17, block.data(), XorPut);
    // Without this check an XorPut that did nothing would pass the comparison after the second
    // one.
    EXPECT_NE(Snapshot(), picture);
    PutImage(GetMaxX() - 40, 17, block.data(), XorPut);
    EXPECT_EQ(Snapshot(), picture);

    // Copy back over a cleared screen gives the middle strip again.
    ClearDevice();
    PutImage(strip, 0, block.data(), NormalPut);
    std::vector<uint8_t> now = Snapshot();
    int width = GetMaxX() + 1;
    for (int y = 0; y <= GetMaxY(); ++y)
      for (int x = 0; x <= GetMaxX(); ++x) {
        size_t at = size_t(y) * size_t(width) + size_t(x);
        // In 640x480 strip is 213, so columns 213 to 426 must equal the old picture and all others
        // stay 0 after the clear.
        ASSERT_EQ(now[at], x >= strip && x <= 2 * strip ? picture[at] : 0) << x << "," << y;
      }
  }
}

TEST(GraphImages, PutImageIsClippedAndGetImageReadsZeroOffScreen) {
  StartMode(VGA, 2);
  SetFillStyle(SolidFill, 7);
  Bar(0, 0, 31, 31);
  std::vector<uint8_t> block(ImageSize(0, 0, 31, 31));
  GetImage(0, 0, 31, 31, block.data());
  ClearDevice();
  SetViewPort(100, 100, 119, 119, true);
  PutImage(-16, 8, block.data(), NormalPut);  // covers relative -16..15, 8..39
  // The viewport is 20 pixels square, so relative columns 0 to 15 and rows 8 to 19 of the block
  // remain: 16 * 12.
  EXPECT_EQ(CountSet(100, 108, 115, 119), 16 * 12);
  EXPECT_EQ(CountSetAll(), 16 * 12);
  const int far[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, -5}, {-5, INT_MIN}};
  // XorPut is used because any pixel hit by a wrapped position would flip and change the count.
  for (const auto& p : far) PutImage(p[0], p[1], block.data(), XorPut);
  EXPECT_EQ(CountSetAll(), 16 * 12);

  // Half off the screen: what is outside reads as 0.
  SetViewPort(0, 0, 639, 479, true);
  Bar(0, 0, 639, 479);
  std::vector<uint8_t> edge(ImageSize(0, 0, 31, 31));
  // Columns 624 to 639 and rows 464 to 479 are on the screen, a 16x16 corner of the 32x32 block;
  // hence the 256 pixels below.
  GetImage(624, 464, 655, 495, edge.data());
  ClearDevice();
  PutImage(0, 0, edge.data(), NormalPut);
  EXPECT_EQ(CountSet(0, 0, 15, 15), 256);
  EXPECT_EQ(CountSetAll(), 256);
}

// Every operation in every colour depth, the block cut by viewport edges
// that fall inside a byte of its rows: each screen pixel against the value
// worked out from the two known patterns.
TEST(GraphImages, EachOperationCutAtAnyColumn) {
  struct Case {
    int16_t Driver, Mode;
  };
  // Three ways of packing pixels: four planes, 2 bits per pixel and 1 bit per pixel.
  const Case depths[] = {{VGA, 2}, {CGA, 1}, {HercMono, 0}};
  const int ops[] = {NormalPut, XorPut, OrPut, AndPut, NotPut};
  const int cuts[][4] = {{0, 0, 319, 199},            // whole block inside
                         {103, 41, 118, 48},          // cut on both sides, mid-byte
                         {109, 37, 109, 60},          // one column
                         {90, 50, 101, 52}};          // the left part only
  // Neither the position nor the width is a multiple of 8: 97 begins one pixel into a byte, and 21
  // pixels leave part of the last byte unused. The block covers columns 97 to 117 and rows 40 to
  // 48.
  constexpr int W = 21, H = 9, PutX = 97, PutY = 40;  // the block's top left, absolute
  for (const Case& depth : depths) {
    StartMode(depth.Driver, depth.Mode);
    const int colours = GetMaxColor() + 1;
    auto source = [&](int x, int y) { return uint8_t((x * 7 + y * 3 + 1) % colours); };
    auto background = [&](int x, int y) { return uint8_t((x * 5 + y * 11) % colours); };
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) PutPixel(x, y, source(x, y));
    std::vector<uint8_t> block(ImageSize(0, 0, W - 1, H - 1));
    GetImage(0, 0, W - 1, H - 1, block.data());
    for (int op : ops)
      for (const auto& cut : cuts) {
        SCOPED_TRACE(testing::Message()
                     << "driver " << depth.Driver << " op " << op << " cut " << cut[0] << "," << cut[1]);
        // The viewport is opened fully before the background is painted, since the last cut would
        // otherwise clip it and shift its coordinates.
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        for (int y = 30; y < 70; ++y)
          for (int x = 80; x < 130; ++x) PutPixel(x, y, background(x, y));
        SetViewPort(cut[0], cut[1], cut[2], cut[3], true);
        // PutImage takes viewport coordinates, so the origin is subtracted to keep the block at
        // one absolute place. For the second cut that is -6, -1.
        PutImage(PutX - cut[0], PutY - cut[1], block.data(), op);
        // The area checked is wider than the block on all four sides, which also catches pixels
        // written outside it or outside the cut.
        for (int y = 30; y < 70; ++y)
          for (int x = 80; x < 130; ++x) {
            const uint8_t was = background(x, y);
            uint8_t want = was;
            const bool covered = x >= PutX && x < PutX + W && y >= PutY && y < PutY + H && x >= cut[0] &&
                                 x <= cut[2] && y >= cut[1] && y <= cut[3];
            if (covered) {
              const uint8_t v = source(x - PutX, y - PutY);
              // The inverse is cut down to the bits of the colour depth: with 16 colours 5 becomes
              // 10, and in mono 0 becomes 1.
              want = op == NormalPut ? v
                     : op == XorPut  ? uint8_t(was ^ v)
                     : op == OrPut   ? uint8_t(was | v)
                     : op == AndPut  ? uint8_t(was & v)
                                     : uint8_t(~v & (colours - 1));
            }
            ASSERT_EQ(At(x, y), want) << "at " << x << "," << y;
          }
      }
  }
}

TEST(GraphPng, IndexedAndRgbFilesReadBack) {
  std::string dir = testkit::MakeTempDir("graph-png");
  // Two rows of three: 0, 1, 2 and 3, 1, 9. The palette has four entries, so the 9 has none of its
  // own.
  const uint8_t pixels[6] = {0, 1, 2, 3, 1, 9};
  const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_TRUE(WritePngIndexed(dir + "/a.png", pixels, 3, 2, rgb, 4));
  testkit::Image image;
  ASSERT_TRUE(testkit::ReadPng(dir + "/a.png", image));
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.At(1, 0), 0xFF0000u);
  EXPECT_EQ(image.At(0, 1), 0x0000FFu);
  EXPECT_EQ(image.At(2, 1), 0x000000u) << "a number beyond the palette shows as entry 0";

  const uint32_t direct[4] = {0x123456, 0xABCDEF, 0x000001, 0xFFFFFF};
  ASSERT_TRUE(WritePngRgb(dir + "/b.png", direct, 2, 2));
  ASSERT_TRUE(testkit::ReadPng(dir + "/b.png", image));
  EXPECT_EQ(image.At(1, 0), 0xABCDEFu);
  EXPECT_EQ(image.At(0, 1), 0x000001u);
  // The folder does not exist and is not created; the call reports that by returning false. A
  // width of 0 is refused in the same way.
  EXPECT_FALSE(WritePngRgb(dir + "/no/such/dir/c.png", direct, 2, 2));
  EXPECT_FALSE(WritePngIndexed(dir + "/d.png", pixels, 0, 2, rgb, 4));
}

}  // namespace
