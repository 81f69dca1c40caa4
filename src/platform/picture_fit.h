// How the window shows the screen, without the window: the picture's shape
// (the monitor's 4:3 or square pixels), its place in an area of any size,
// and the scaling into it (whole factors, then one smooth step). The
// window back-end places its picture with these, and --screenshot-size
// draws the same picture in software. Internal to src/platform and the tests.
#pragma once

#include <cstdint>
#include <vector>

// The shape across:down of the picture of a width x height screen: the
// monitor's 4:3, or the screen's own with square pixels.
void PictureShape(int width, int height, bool squarePixels, int& across, int& down);

// The largest rectangle of the shape across:down inside width x height.
void FitShape(int width, int height, int across, int down, int& fitWidth, int& fitHeight);

struct PictureRect {
  int X, Y, Width, Height;  // where the picture lies in the area
};
// Where a width x height screen's picture lies in an area of
// areaWidth x areaHeight: as large as its shape allows, centred.
PictureRect PlacePicture(int width, int height, bool squarePixels, int areaWidth, int areaHeight);

// The whole factors across and down that come first when a width x height
// screen fills rect: the largest that fit, at least 1.
void WholeFactors(int width, int height, const PictureRect& rect, int& across, int& down);

// The screen (0xRRGGBB pixels, row by row) as the window shows it in an
// area of areaWidth x areaHeight: black around the picture; inside it each
// pixel repeated by the whole factors, then that image filtered linearly to
// the picture's size, so every screen row is a band of equal height to
// within one pixel.
std::vector<uint32_t> ScaleLikeWindow(const uint32_t* pixels, int width, int height, bool squarePixels,
                                      int areaWidth, int areaHeight);
