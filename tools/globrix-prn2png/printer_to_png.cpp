// A page preview of an Epson 8-pin bit-image byte stream: the work of
// globrix-prn2png, shared with the browser page's previews of printer output.
//
// Raster: one pixel per 1/72 inch down (the pin pitch) and one per 1/90 inch
// across (a dot of bit-image mode 6). So a hardcopy, printed with a line
// spacing of 24/216 inch (8 pins), comes out pixel for pixel in the screen's
// shape. Other bit-image densities are placed at their position on that
// raster; line spacings that are not a multiple of 1/72 inch are rounded
// down to it. Overprinted passes (after CR) add their dots to those there.
// The page starts where the paper stands when the stream begins, so the line
// feed that follows ESC "3" 24 leaves 8 blank rows above the first band.
//
// Understood: CR, LF (also back to the left margin), FF (to the next 11-inch
// page), ESC "3" n, ESC "A" n, ESC "0", ESC "1", ESC "2", ESC "J" n, ESC "@",
// ESC "*" m (m 0..7) and ESC "K", "L", "Y", "Z" with a 16-bit column count and
// one pin byte a column. Text characters are skipped at a tenth of an inch
// each. Any other escape stops the tool with a message and exit code 1. A
// stream that ends inside an escape sequence (a print given up in the middle
// of a band) is drawn as far as it goes, with a warning of what was cut.
#include "printer_to_png.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graph_internal.h"
#include "platform/words.h"

namespace {

constexpr int UnitsPerInchAcross = 720;  // horizontal position, common to every density
constexpr int UnitsPerPixelAcross = UnitsPerInchAcross / 90;
constexpr int UnitsPerPixelDown = 3;  // vertical position in 1/216 inch
constexpr int PageUnitsDown = 11 * 216;
constexpr int MaxPageWidth = 32768;
constexpr int MaxPageHeight = 100000;
// Both limits at once would ask for gigabytes: a few kilobytes of form feeds
// and text can reach them. The page as a whole stays below 64 Mi pixels.
constexpr int64_t MaxPagePixels = int64_t(1) << 26;

// Dots per inch of the bit-image modes 0..7.
constexpr int ModeDensity[8] = {60, 120, 120, 240, 80, 72, 90, 144};

struct Page {
  std::vector<std::vector<uint8_t>> Rows;  // 1 where a dot was printed
  int Width;                               // pixels across used so far
  int64_t X;                               // head position, 1/720 inch
  int64_t Y;                               // paper position, 1/216 inch
  int Spacing;                             // line spacing, 1/216 inch
  std::string Error;
  std::string Cut;  // what the stream's early end cut off
};

// Marks the 8 pin positions of one column; pins not fired still extend the page.
bool PrintColumn(Page& page, uint8_t pins) {
  int64_t column = page.X / UnitsPerPixelAcross;
  int64_t top = page.Y / UnitsPerPixelDown;
  if (column >= MaxPageWidth || top + 8 > MaxPageHeight) {
    page.Error = "page larger than " + std::to_string(MaxPageWidth) + "x" + std::to_string(MaxPageHeight);
    return false;
  }
  int64_t width = std::max<int64_t>(page.Width, column + 1);
  int64_t height = std::max<int64_t>(int64_t(page.Rows.size()), top + 8);
  if (width * height > MaxPagePixels) {
    page.Error = "page of " + std::to_string(width) + "x" + std::to_string(height) + " pixels larger than " +
                 std::to_string(MaxPagePixels) + " pixels";
    return false;
  }
  if (page.Rows.size() < size_t(top + 8)) page.Rows.resize(size_t(top + 8));
  if (column + 1 > page.Width) page.Width = int(column + 1);
  for (int pin = 0; pin < 8; ++pin) {
    std::vector<uint8_t>& row = page.Rows[size_t(top + pin)];
    if (row.size() < size_t(column + 1)) row.resize(size_t(column + 1), 0);
    if (pins & (0x80 >> pin)) row[size_t(column)] = 1;
  }
  return true;
}

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
  return text;
}

// Renders the stream; false with page.Error set. A stream cut short inside
// an escape sequence renders what it holds and sets page.Cut.
bool Render(const std::vector<uint8_t>& data, Page& page) {
  size_t pos = 0, n = data.size();
  size_t start = 0;  // of the escape sequence being read
  auto need = [&](size_t bytes) {
    if (n - pos >= bytes) return true;
    page.Cut = "stream ends inside an escape sequence at offset " + std::to_string(start);
    return false;
  };
  while (pos < n) {
    uint8_t c = data[pos++];
    if (c == 0x0D) {
      page.X = 0;
    } else if (c == 0x0A) {
      page.X = 0;
      page.Y += page.Spacing;
    } else if (c == 0x0C) {
      page.X = 0;
      page.Y = (page.Y / PageUnitsDown + 1) * PageUnitsDown;
    } else if (c >= 0x20 && c != 0x7F) {
      page.X += UnitsPerInchAcross / 10;
    } else if (c == 0x1B) {
      start = pos - 1;
      if (!need(1)) return true;
      uint8_t command = data[pos++];
      int mode = -1;
      switch (command) {
        case '3':
          if (!need(1)) return true;
          page.Spacing = data[pos++];
          break;
        case 'A':
          if (!need(1)) return true;
          page.Spacing = 3 * data[pos++];
          break;
        case 'J':
          if (!need(1)) return true;
          page.Y += data[pos++];
          break;
        case '0': page.Spacing = 27; break;
        case '1': page.Spacing = 21; break;
        case '2': page.Spacing = 36; break;
        case '@':
          page.Spacing = 36;
          page.X = 0;
          break;
        case '*':
          if (!need(1)) return true;
          mode = data[pos++];
          break;
        case 'K': mode = 0; break;
        case 'L': mode = 1; break;
        case 'Y': mode = 2; break;
        case 'Z': mode = 3; break;
        default:
          page.Error = "unknown escape sequence ESC " + Hex(command) + " at offset " + std::to_string(start);
          return false;
      }
      if (command == '*' || command == 'K' || command == 'L' || command == 'Y' || command == 'Z') {
        if (mode < 0 || mode > 7) {
          page.Error =
              "unsupported bit-image mode " + std::to_string(mode) + " at offset " + std::to_string(start);
          return false;
        }
        if (!need(2)) return true;
        size_t columns = LittleWord(&data[pos]);
        pos += 2;
        const size_t present = std::min(columns, n - pos);
        int step = UnitsPerInchAcross / ModeDensity[mode];
        for (size_t i = 0; i < present; ++i) {
          if (!PrintColumn(page, data[pos++])) return false;
          page.X += step;
        }
        if (present < columns) {
          page.Cut = "stream ends after " + std::to_string(present) + " of " + std::to_string(columns) +
                     " columns of the bit image at offset " + std::to_string(start);
          return true;
        }
      }
    }
    // Other control codes move nothing.
  }
  return true;
}

}  // namespace

int PrinterFileToPng(const std::string& path, const std::string& output, std::vector<std::string>& messages) {
  messages.clear();
  std::vector<uint8_t> data;
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    messages.push_back("cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO));
    return 1;
  }
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + got);
  // A directory opens but cannot be read: that is no empty stream.
  bool readFailed = std::ferror(f) != 0;
  const int readError = errno != 0 ? errno : EIO;
  std::fclose(f);
  if (readFailed) {
    messages.push_back("cannot read " + path + ": " + std::strerror(readError));
    return 1;
  }

  Page page{{}, 0, 0, 0, 36, {}, {}};
  if (!Render(data, page)) {
    messages.push_back(path + ": " + page.Error);
    return 1;
  }
  if (!page.Cut.empty()) messages.push_back(path + ": " + page.Cut + "; drawn up to there");
  if (page.Width == 0) {
    messages.push_back(path + " holds no bit-image graphics");
    return 1;
  }
  int height = int(page.Rows.size());
  std::vector<uint8_t> pixels(size_t(page.Width) * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    const std::vector<uint8_t>& row = page.Rows[size_t(y)];
    for (size_t x = 0; x < row.size(); ++x) pixels[size_t(y) * size_t(page.Width) + x] = row[x];
  }
  const uint32_t ink[2] = {0xFFFFFF, 0x000000};
  std::string reason;
  if (!WritePngIndexed(output, pixels.data(), page.Width, height, ink, 2, &reason)) {
    messages.push_back("cannot write " + output + ": " + reason);
    return 1;
  }
  return 0;
}
