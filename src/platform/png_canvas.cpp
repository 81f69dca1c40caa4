// PNG output in the browser, where there is no libpng: the browser's own
// canvas encodes the picture, and the file is replaced whole in the
// in-memory file system like any other the program writes.
#include <emscripten.h>

#include <vector>

#include "platform/file_replace.h"
#include "platform/graph_internal.h"

namespace {

// RGBA pixels encoded by a canvas: the PNG's bytes, empty when the browser
// could not make them.
std::vector<uint8_t> EncodeWithCanvas(const std::vector<uint8_t>& rgba, int width, int height) {
  int length = EM_ASM_INT(
      {
        try {
          var canvas = document.createElement('canvas');
          canvas.width = $1;
          canvas.height = $2;
          var pixels = new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4);
          canvas.getContext('2d').putImageData(new ImageData(pixels, $1, $2), 0, 0);
          var url = canvas.toDataURL('image/png');
          var text = atob(url.substring(url.indexOf(',') + 1));
          var bytes = new Uint8Array(text.length);
          for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
          Module.globrixPngBytes = bytes;
          return bytes.length;
        } catch (e) {
          return 0;
        }
      },
      rgba.data(), width, height);
  std::vector<uint8_t> png(size_t(length > 0 ? length : 0));
  if (!png.empty())
    EM_ASM(
        {
          HEAPU8.set(Module.globrixPngBytes, $0);
          Module.globrixPngBytes = null;
        },
        png.data());
  return png;
}

void PutRgb(std::vector<uint8_t>& rgba, size_t index, uint32_t rgb) {
  rgba[index * 4] = uint8_t(rgb >> 16);
  rgba[index * 4 + 1] = uint8_t(rgb >> 8);
  rgba[index * 4 + 2] = uint8_t(rgb);
  rgba[index * 4 + 3] = 255;
}

bool WriteRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
               std::string* error) {
  std::string reason;
  std::vector<uint8_t> png = EncodeWithCanvas(rgba, width, height);
  bool ok = false;
  if (png.empty())
    reason = "the PNG could not be encoded";
  else
    ok = ReplaceFileContents(path, png.data(), png.size(), reason);
  if (error != nullptr) *error = reason;
  return ok;
}

bool NothingToWrite(std::string* error) {
  if (error != nullptr) *error = "no picture to write";
  return false;
}

}  // namespace

// Colour numbers beyond the palette show as entry 0, as in the libpng writer.
bool WritePngIndexed(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint32_t* rgb, int colours, std::string* error) {
  if (pixels == nullptr || rgb == nullptr || colours < 1 || colours > 256 || width <= 0 || height <= 0)
    return NothingToWrite(error);
  size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) PutRgb(rgba, i, rgb[pixels[i] < colours ? pixels[i] : 0]);
  return WriteRgba(path, rgba, width, height, error);
}

bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  if (pixels == nullptr || width <= 0 || height <= 0) return NothingToWrite(error);
  size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) PutRgb(rgba, i, pixels[i]);
  return WriteRgba(path, rgba, width, height, error);
}
