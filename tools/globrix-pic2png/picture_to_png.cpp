// Every screen of a picture file as a PNG: the work of globrix-pic2png,
// shared with the browser page's previews of the picture files it keeps.
//
// A picture file is a sequence of strip records: a 12-byte header (tag 2,
// strips following, driver, mode, image bytes, left, top; little-endian) and
// an image block (16-bit width-1, 16-bit height-1, rows top to bottom). The
// blocks are decoded here on their own, not through the graphics library, so
// that the tool checks what the program wrote.
#include "picture_to_png.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graph_internal.h"
#include "platform/words.h"

namespace {

constexpr size_t HeaderBytes = 12;

struct PictureReader {
  std::vector<uint8_t> Data;  // the whole file
  size_t Pos;                 // next unread byte
  std::string Error;          // what is wrong with the record at Pos
};

// The whole file; false with the system's reason when it cannot be read (a
// directory opens, but its read fails).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& reason) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    reason = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + got);
  bool ok = !std::ferror(f);
  if (!ok) reason = std::strerror(errno != 0 ? errno : EIO);
  std::fclose(f);
  return ok;
}

// Bytes of one row of a block width pixels wide.
size_t RowBytes(int colours, int width) {
  size_t w = size_t(width);
  if (colours == 16) return 4 * ((w + 7) / 8);
  if (colours == 4) return (w + 3) / 4;
  return (w + 7) / 8;
}

// Colour number of pixel x of a packed row.
uint8_t RowPixel(const uint8_t* row, int colours, size_t rowBytes, int x) {
  size_t byte = size_t(x) / 8;
  int bit = 7 - x % 8;
  if (colours == 16) {
    size_t plane = rowBytes / 4;
    uint8_t value = 0;
    for (int p = 0; p < 4; ++p) value = uint8_t(value | ((row[size_t(p) * plane + byte] >> bit) & 1) << p);
    return value;
  }
  if (colours == 4) return uint8_t((row[size_t(x) / 4] >> (6 - 2 * (x % 4))) & 3);
  return uint8_t((row[byte] >> bit) & 1);
}

std::string At(size_t pos) { return "record at offset " + std::to_string(pos) + ": "; }

struct Screen {
  int16_t Driver, Mode;
  int Width, Height, Colours;
  std::vector<uint8_t> Pixels;
};

// Reads the strip records of one screen into screen; false with Error set.
bool ReadScreen(PictureReader& reader, Screen& screen) {
  int nextColumn = 0;
  int following = -1;
  for (;;) {
    size_t start = reader.Pos;
    if (reader.Data.size() - start < HeaderBytes) {
      reader.Error = At(start) + "truncated strip header";
      return false;
    }
    const uint8_t* h = reader.Data.data() + start;
    int tag = h[0], strips = h[1];
    int16_t driver = int16_t(LittleWord(h + 2)), mode = int16_t(LittleWord(h + 4));
    size_t imageBytes = LittleWord(h + 6);
    int left = int16_t(LittleWord(h + 8)), top = int16_t(LittleWord(h + 10));
    if (tag != 2) {
      reader.Error = At(start) + "bad tag " + std::to_string(tag);
      return false;
    }
    if (following < 0) {
      screen.Driver = driver;
      screen.Mode = mode;
      if (!ModeSize(driver, mode, screen.Width, screen.Height)) {
        reader.Error =
            At(start) + "unknown driver " + std::to_string(driver) + " mode " + std::to_string(mode);
        return false;
      }
      screen.Colours = ModeColourCount(driver, mode);
      screen.Pixels.assign(size_t(screen.Width) * size_t(screen.Height), 0);
    } else if (driver != screen.Driver || mode != screen.Mode) {
      reader.Error = At(start) + "driver or mode differs from the screen's first strip";
      return false;
    } else if (strips != following - 1) {
      reader.Error = At(start) + "strip count " + std::to_string(strips) + " where " +
                     std::to_string(following - 1) + " was due";
      return false;
    }
    if (left != nextColumn || top != 0) {
      reader.Error = At(start) + "strip at column " + std::to_string(left) + ", row " + std::to_string(top) +
                     " where column " + std::to_string(nextColumn) + ", row 0 was due";
      return false;
    }
    if (imageBytes < 4 || reader.Data.size() - start - HeaderBytes < imageBytes) {
      reader.Error = At(start) + "truncated image block";
      return false;
    }
    const uint8_t* block = h + HeaderBytes;
    int width = LittleWord(block) + 1, height = LittleWord(block + 2) + 1;
    size_t rowBytes = RowBytes(screen.Colours, width);
    if (height != screen.Height || left + width > screen.Width ||
        4 + rowBytes * size_t(height) != imageBytes) {
      reader.Error = At(start) + "image block of " + std::to_string(width) + "x" + std::to_string(height) +
                     " in " + std::to_string(imageBytes) + " bytes does not fit the screen";
      return false;
    }
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = block + 4 + rowBytes * size_t(y);
      for (int x = 0; x < width; ++x)
        screen.Pixels[size_t(y) * size_t(screen.Width) + size_t(left + x)] =
            RowPixel(row, screen.Colours, rowBytes, x);
    }
    reader.Pos = start + HeaderBytes + imageBytes;
    nextColumn = left + width;
    following = strips;
    if (strips == 0) {
      if (nextColumn != screen.Width) {
        reader.Error = At(start) + "strips end at column " + std::to_string(nextColumn) + " of " +
                       std::to_string(screen.Width);
        return false;
      }
      return true;
    }
  }
}

}  // namespace

std::string DefaultPrefix(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot);
  return path;
}

int PictureFileToPngs(const std::string& path, const std::string& prefix, std::vector<std::string>& written,
                      std::string& message) {
  written.clear();
  message.clear();
  PictureReader reader{{}, 0, {}};
  std::string reason;
  if (!ReadWholeFile(path, reader.Data, reason)) {
    message = "cannot read " + path + ": " + reason;
    return 1;
  }
  int screens = 0;
  while (reader.Pos < reader.Data.size()) {
    Screen screen{0, 0, 0, 0, 0, {}};
    if (!ReadScreen(reader, screen)) {
      message = path + ": screen " + std::to_string(screens + 1) + ", " + reader.Error;
      return 1;
    }
    uint32_t rgb[16];
    DefaultModeColours(screen.Driver, screen.Mode, rgb);
    std::string out = prefix + "-" + std::to_string(++screens) + ".png";
    if (!WritePngIndexed(out, screen.Pixels.data(), screen.Width, screen.Height, rgb, screen.Colours,
                         &reason)) {
      message = "cannot write " + out + ": " + reason;
      return 1;
    }
    written.push_back(out);
  }
  if (screens == 0) message = path + " holds no screens";
  return 0;
}
