// PNG output in the browser, where there is no libpng: the browser's own
// canvas encodes the picture, and the file lands in the in-memory file
// system like any other the program writes.
#include <emscripten.h>

#include <vector>

#include "platform/graph_internal.h"

namespace {

// RGBA pixels of 0xRRGGBB colours, encoded by a canvas into path.
bool WriteCanvasPng(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                    int height) {
  if (width <= 0 || height <= 0) return false;
  int written = EM_ASM_INT(
      {
        try {
          var canvas = document.createElement('canvas');
          canvas.width = $2;
          canvas.height = $3;
          var pixels = new Uint8ClampedArray(HEAPU8.buffer, $1, $2 * $3 * 4);
          canvas.getContext('2d').putImageData(new ImageData(pixels, $2, $3), 0, 0);
          var url = canvas.toDataURL('image/png');
          var text = atob(url.substring(url.indexOf(',') + 1));
          var bytes = new Uint8Array(text.length);
          for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
          FS.writeFile(UTF8ToString($0), bytes);
          return 1;
        } catch (e) {
          return 0;
        }
      },
      path.c_str(), rgba.data(), width, height);
  return written != 0;
}

void PutRgb(std::vector<uint8_t>& rgba, size_t index, uint32_t rgb) {
  rgba[index * 4] = uint8_t(rgb >> 16);
  rgba[index * 4 + 1] = uint8_t(rgb >> 8);
  rgba[index * 4 + 2] = uint8_t(rgb);
  rgba[index * 4 + 3] = 255;
}

}  // namespace

// Colour numbers beyond the palette show as entry 0, as in the libpng writer.
bool WritePngIndexed(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint32_t* rgb, int colours) {
  if (pixels == nullptr || rgb == nullptr || colours < 1 || colours > 256 || width <= 0 ||
      height <= 0)
    return false;
  size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) PutRgb(rgba, i, rgb[pixels[i] < colours ? pixels[i] : 0]);
  return WriteCanvasPng(path, rgba, width, height);
}

bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) PutRgb(rgba, i, pixels[i]);
  return WriteCanvasPng(path, rgba, width, height);
}
