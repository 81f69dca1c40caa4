// PNG output for screenshots and the tools, through libpng. The library is
// loaded when the first PNG is written: a run that writes none never maps
// it, nor zlib with it.
#include <dlfcn.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/file_replace.h"
#include "platform/graph_internal.h"

namespace {

static_assert(PNG_LIBPNG_VER_SONUM == 16, "the library's name below follows its major version");
// The runtime package's name of the library, not the development link.
constexpr const char* PngLibraryName = "libpng16.so.16";

// Every libpng function called here.
// clang-format off
#define GLOBRIX_PNG_FUNCTIONS(X) \
  X(create_info_struct) \
  X(create_write_struct) \
  X(destroy_write_struct) \
  X(error) \
  X(get_io_ptr) \
  X(set_IHDR) \
  X(set_PLTE) \
  X(set_longjmp_fn) \
  X(set_write_fn) \
  X(write_end) \
  X(write_info) \
  X(write_row)
// clang-format on

struct PngLibrary {
#define GLOBRIX_PNG_POINTER(name) decltype(&::png_##name) name = nullptr;
  GLOBRIX_PNG_FUNCTIONS(GLOBRIX_PNG_POINTER)
#undef GLOBRIX_PNG_POINTER
};

PngLibrary Png;

// Loads the library and finds every function, once; false when it or one
// of its functions is missing. Loaded, it stays loaded.
bool LoadPngLibrary() {
  enum class Load { NotTried, Loaded, Missing };
  static Load state = Load::NotTried;
  if (state != Load::NotTried) return state == Load::Loaded;
  state = Load::Missing;
  void* library = dlopen(PngLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  bool all = true;
#define GLOBRIX_PNG_FIND(name)                                                   \
  Png.name = reinterpret_cast<decltype(Png.name)>(dlsym(library, "png_" #name)); \
  all = all && Png.name != nullptr;
  GLOBRIX_PNG_FUNCTIONS(GLOBRIX_PNG_FIND)
#undef GLOBRIX_PNG_FIND
  if (!all) {
    Png = PngLibrary();
    dlclose(library);
    return false;
  }
  state = Load::Loaded;
  return true;
}

// Collects libpng's output in memory; a failure to grow ends the encoding.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<png_byte>*>(Png.get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (...) {
    Png.error(png, "out of memory");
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
  png_structp png = Png.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? Png.create_info_struct(png) : nullptr;
  if (info == nullptr) {
    Png.destroy_write_struct(&png, nullptr);
    return false;
  }
  // What png_jmpbuf does, through the table.
  if (setjmp(*Png.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    Png.destroy_write_struct(&png, &info);
    return false;
  }
  Png.set_write_fn(png, &bytes, AppendBytes, NoFlush);
  Png.set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) Png.set_PLTE(png, info, palette, paletteSize);
  Png.write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fillRow(y, row.data());
    Png.write_row(png, row.data());
  }
  Png.write_end(png, nullptr);
  Png.destroy_write_struct(&png, &info);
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
  } else if (!LoadPngLibrary()) {
    reason = std::string("the PNG library ") + PngLibraryName + " could not be loaded";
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
