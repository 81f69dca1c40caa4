// The image-block decoder that the picture viewer and the screenshots use,
// on arbitrary bytes; the first byte chooses the colour count.
#include <vector>

#include "fuzz_kit.h"
#include "platform/graph_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int Colours[4] = {16, 4, 2, 3};
  int colours = Colours[data[0] % 4];
  constexpr size_t MaxPixels = 720 * 480;
  static std::vector<uint8_t> pixels(MaxPixels);
  int width = -1, height = -1;
  bool decoded = DecodeImageBlock(data + 1, size - 1, colours, pixels.data(), MaxPixels, width, height);
  if (decoded) {
    fuzzkit::Require(colours != 3, "decoded with a colour count that does not exist");
    fuzzkit::Require(width >= 1 && height >= 1 && size_t(width) * size_t(height) <= MaxPixels,
                     "decoded size out of range");
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
      fuzzkit::Require(pixels[i] < colours, "a pixel beyond the colour count");
  }
  return 0;
}
