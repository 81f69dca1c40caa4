// The window's picture in software. The smooth step samples as a texture
// filter does: the centre of each output pixel mapped back into the
// whole-factor image, and the four pixels around that point weighted by
// their distance.
#include "platform/picture_fit.h"

#include <algorithm>
#include <cmath>

void PictureShape(int width, int height, bool squarePixels, int& across, int& down) {
  across = squarePixels ? width : 4;
  down = squarePixels ? height : 3;
}

void FitShape(int width, int height, int across, int down, int& fitWidth, int& fitHeight) {
  if (int64_t(width) * down <= int64_t(height) * across) {
    fitWidth = width;
    fitHeight = int((int64_t(width) * down * 2 + across) / (int64_t(across) * 2));
  } else {
    fitHeight = height;
    fitWidth = int((int64_t(height) * across * 2 + down) / (int64_t(down) * 2));
  }
}

PictureRect PlacePicture(int width, int height, bool squarePixels, int areaWidth, int areaHeight) {
  int across = 0, down = 0, fitWidth = 0, fitHeight = 0;
  PictureShape(width, height, squarePixels, across, down);
  FitShape(areaWidth, areaHeight, across, down, fitWidth, fitHeight);
  return {(areaWidth - fitWidth) / 2, (areaHeight - fitHeight) / 2, fitWidth, fitHeight};
}

void WholeFactors(int width, int height, const PictureRect& rect, int& across, int& down) {
  across = std::max(1, rect.Width / width);
  down = std::max(1, rect.Height / height);
}

namespace {

// Where output pixel i of out pixels falls in an image of in pixels: the
// pixel before it, and the weight of the pixel after it.
void Sample(int i, int out, int in, int& first, double& weight) {
  double at = (i + 0.5) * double(in) / double(out) - 0.5;
  at = std::clamp(at, 0.0, double(in - 1));
  first = int(std::floor(at));
  weight = at - first;
  if (first >= in - 1) {
    first = in - 1;
    weight = 0.0;
  }
}

uint32_t Blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, double wx, double wy) {
  uint32_t result = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    double top = double((a >> shift) & 0xFF) * (1 - wx) + double((b >> shift) & 0xFF) * wx;
    double bottom = double((c >> shift) & 0xFF) * (1 - wx) + double((d >> shift) & 0xFF) * wx;
    long value = std::lround(top * (1 - wy) + bottom * wy);
    result |= uint32_t(std::clamp(value, 0L, 255L)) << shift;
  }
  return result;
}

}  // namespace

std::vector<uint32_t> ScaleLikeWindow(const uint32_t* pixels, int width, int height, bool squarePixels,
                                      int areaWidth, int areaHeight) {
  std::vector<uint32_t> out(size_t(areaWidth) * size_t(areaHeight), 0);
  PictureRect rect = PlacePicture(width, height, squarePixels, areaWidth, areaHeight);
  if (width <= 0 || height <= 0 || rect.Width <= 0 || rect.Height <= 0) return out;
  int across = 0, down = 0;
  WholeFactors(width, height, rect, across, down);
  // The whole-factor image, looked up through the screen rather than made.
  const int wideWidth = width * across, wideHeight = height * down;
  auto wide = [&](int x, int y) { return pixels[size_t(y / down) * size_t(width) + size_t(x / across)]; };
  std::vector<int> firstX(size_t(rect.Width));
  std::vector<double> weightX(size_t(rect.Width));
  for (int x = 0; x < rect.Width; ++x)
    Sample(x, rect.Width, wideWidth, firstX[size_t(x)], weightX[size_t(x)]);
  for (int y = 0; y < rect.Height; ++y) {
    int y0 = 0;
    double wy = 0.0;
    Sample(y, rect.Height, wideHeight, y0, wy);
    const int y1 = std::min(y0 + 1, wideHeight - 1);
    uint32_t* row = &out[size_t(rect.Y + y) * size_t(areaWidth) + size_t(rect.X)];
    for (int x = 0; x < rect.Width; ++x) {
      const int x0 = firstX[size_t(x)], x1 = std::min(x0 + 1, wideWidth - 1);
      const double wx = weightX[size_t(x)];
      row[x] = Blend(wide(x0, y0), wide(x1, y0), wide(x0, y1), wide(x1, y1), wx, wy);
    }
  }
  return out;
}
