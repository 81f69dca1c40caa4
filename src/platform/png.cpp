// PNG output for screenshots and the tools, through libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/file_replace.h"
#include "platform/graph_internal.h"

namespace {

// Collects libpng's output in memory; a failure to grow ends the encoding.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

void NoFlush(png_structp) {}

// Encodes the image row by row; fillRow turns row y into the bytes libpng
// wants. libpng reports errors by longjmp, so nothing with a destructor may
// be created between setjmp and the end of the encoding.
template <typename FillRow>
bool EncodePng(std::vector<png_byte>& bytes, int width, int height, int colourType, const png_color* palette,
               int paletteSize, size_t rowBytes, FillRow fillRow) {
  std::vector<png_byte> row(rowBytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) png_set_PLTE(png, info, palette, paletteSize);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fillRow(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

template <typename FillRow>
bool WritePng(const std::string& path, std::string* error, int width, int height, int colourType,
              const png_color* palette, int paletteSize, size_t rowBytes, FillRow fillRow) {
  std::string reason;
  std::vector<png_byte> bytes;
  bool ok = false;
  if (width <= 0 || height <= 0) {
    reason = "no picture to write";
  } else if (!EncodePng(bytes, width, height, colourType, palette, paletteSize, rowBytes, fillRow)) {
    reason = "the PNG could not be encoded";
  } else {
    ok = ReplaceFileContents(path, bytes.data(), bytes.size(), reason);
  }
  if (error != nullptr) *error = reason;
  return ok;
}

}  // namespace

// An 8-bit palette PNG; colour numbers beyond the palette show as entry 0.
bool WritePngIndexed(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint32_t* rgb, int colours, std::string* error) {
  if (pixels == nullptr || rgb == nullptr || colours < 1 || colours > 256) {
    if (error != nullptr) *error = "no picture to write";
    return false;
  }
  png_color palette[256];
  for (int i = 0; i < colours; ++i)
    palette[i] = {png_byte(rgb[i] >> 16), png_byte(rgb[i] >> 8), png_byte(rgb[i])};
  return WritePng(path, error, width, height, PNG_COLOR_TYPE_PALETTE, palette, colours, size_t(width),
                  [&](int y, png_byte* row) {
                    const uint8_t* src = pixels + size_t(y) * size_t(width);
                    for (int x = 0; x < width; ++x) row[x] = src[x] < colours ? src[x] : 0;
                  });
}

// A 24-bit RGB PNG of 0xRRGGBB pixels.
bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  if (pixels == nullptr) {
    if (error != nullptr) *error = "no picture to write";
    return false;
  }
  return WritePng(path, error, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, size_t(width) * 3,
                  [&](int y, png_byte* row) {
                    const uint32_t* src = pixels + size_t(y) * size_t(width);
                    for (int x = 0; x < width; ++x) {
                      row[3 * x] = png_byte(src[x] >> 16);
                      row[3 * x + 1] = png_byte(src[x] >> 8);
                      row[3 * x + 2] = png_byte(src[x]);
                    }
                  });
}
