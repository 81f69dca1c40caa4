// PNG output for screenshots and the tools, through libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/graph_internal.h"

namespace {

// Writes the image row by row; fillRow turns row y into the bytes libpng wants.
// libpng reports errors by longjmp, so nothing with a destructor may be
// created between setjmp and the end of the writing.
template <typename FillRow>
bool WritePng(const std::string& path, int width, int height, int colourType,
              const png_color* palette, int paletteSize, size_t rowBytes, FillRow fillRow) {
  if (width <= 0 || height <= 0) return false;
  std::vector<png_byte> row(rowBytes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, file);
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
  return std::fclose(file) == 0;
}

}  // namespace

// An 8-bit palette PNG; colour numbers beyond the palette show as entry 0.
bool WritePngIndexed(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint32_t* rgb, int colours) {
  if (pixels == nullptr || rgb == nullptr || colours < 1 || colours > 256) return false;
  png_color palette[256];
  for (int i = 0; i < colours; ++i)
    palette[i] = {png_byte(rgb[i] >> 16), png_byte(rgb[i] >> 8), png_byte(rgb[i])};
  return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, palette, colours, size_t(width),
                  [&](int y, png_byte* row) {
                    const uint8_t* src = pixels + size_t(y) * size_t(width);
                    for (int x = 0; x < width; ++x) row[x] = src[x] < colours ? src[x] : 0;
                  });
}

// A 24-bit RGB PNG of 0xRRGGBB pixels.
bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (pixels == nullptr) return false;
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, size_t(width) * 3,
                  [&](int y, png_byte* row) {
                    const uint32_t* src = pixels + size_t(y) * size_t(width);
                    for (int x = 0; x < width; ++x) {
                      row[3 * x] = png_byte(src[x] >> 16);
                      row[3 * x + 1] = png_byte(src[x] >> 8);
                      row[3 * x + 2] = png_byte(src[x]);
                    }
                  });
}
