// Where the window puts the screen's picture and how it scales it: the
// shape, the place in areas of every proportion, the whole factors, and
// the smooth last step between two bands.
#include "platform/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(PictureFit, ThePictureTakesItsShapeAsLargeAsFitsAndCentred) {
  struct Case {
    int Width, Height;  // the screen
    bool Square;        // square pixels instead of the monitor's 4:3
    int AreaW, AreaH;
    PictureRect Expected;
  } cases[] = {
      {640, 480, false, 640, 480, {0, 0, 640, 480}},
      {640, 350, false, 1280, 960, {0, 0, 1280, 960}},   // EGA fills a 4:3 area
      {640, 350, true, 1280, 960, {0, 130, 1280, 700}},  // square: bands above and below
      {720, 348, false, 1000, 600, {100, 0, 800, 600}},  // a wide area: bands at the sides
      {640, 480, false, 600, 1000, {0, 275, 600, 450}},  // a tall area
      {320, 200, true, 641, 400, {0, 0, 640, 400}},      // one column left over: stays on the left
      {640, 200, false, 3, 3, {0, 0, 3, 2}},             // rounded to the nearest row
  };
  for (const Case& c : cases) {
    PictureRect r = PlacePicture(c.Width, c.Height, c.Square, c.AreaW, c.AreaH);
    EXPECT_EQ(r.X, c.Expected.X) << c.AreaW << "x" << c.AreaH;
    EXPECT_EQ(r.Y, c.Expected.Y) << c.AreaW << "x" << c.AreaH;
    EXPECT_EQ(r.Width, c.Expected.Width) << c.AreaW << "x" << c.AreaH;
    EXPECT_EQ(r.Height, c.Expected.Height) << c.AreaW << "x" << c.AreaH;
  }
}

TEST(PictureFit, WholeFactorsAreTheLargestThatFitAndAtLeastOne) {
  struct Case {
    int Width, Height;
    PictureRect Rect;
    int Across, Down;
  } cases[] = {
      {640, 350, {0, 0, 1280, 960}, 2, 2},
      {720, 348, {0, 0, 1440, 1080}, 2, 3},
      {640, 480, {0, 0, 320, 240}, 1, 1},
      {320, 200, {0, 0, 1920, 1440}, 6, 7},
  };
  for (const Case& c : cases) {
    int across = 0, down = 0;
    WholeFactors(c.Width, c.Height, c.Rect, across, down);
    EXPECT_EQ(across, c.Across);
    EXPECT_EQ(down, c.Down);
  }
}

TEST(PictureFit, ScalingRepeatsPixelsThenBlendsOnlyWhereTwoBandsMeet) {
  // Whole factors alone: each pixel becomes a block.
  const uint32_t two[] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  const uint32_t doubled[] = {0x112233, 0x112233, 0x445566, 0x445566, 0x112233, 0x112233, 0x445566, 0x445566,
                              0x778899, 0x778899, 0xAABBCC, 0xAABBCC, 0x778899, 0x778899, 0xAABBCC, 0xAABBCC};
  EXPECT_EQ(ScaleLikeWindow(two, 2, 2, true, 4, 4),
            std::vector<uint32_t>(std::begin(doubled), std::end(doubled)));
  // Two pixels across into three (factor 1, then smooth), two rows down
  // (factor 2): the middle column is the even blend, the outer ones keep
  // their colour, and both rows are alike.
  const uint32_t pair[] = {0xFF0000, 0x0000FF};
  const uint32_t blended[] = {0xFF0000, 0x800080, 0x0000FF, 0xFF0000, 0x800080, 0x0000FF};
  EXPECT_EQ(ScaleLikeWindow(pair, 2, 1, true, 3, 2),
            std::vector<uint32_t>(std::begin(blended), std::end(blended)));
  // Outside the picture the area stays black: a 1x2 screen in a 1x3 area
  // fills the top two rows.
  const uint32_t column[] = {0xFFFFFF, 0xFF0000};
  const uint32_t placed[] = {0xFFFFFF, 0xFF0000, 0x000000};
  EXPECT_EQ(ScaleLikeWindow(column, 1, 2, true, 1, 3),
            std::vector<uint32_t>(std::begin(placed), std::end(placed)));
}

}  // namespace
