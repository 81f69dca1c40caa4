// What the machine's back-ends and tools see of the graphics library and the
// fonts: the framebuffer, the colours on the monitor, the adapter choice.
// Not for the four subsystems, which draw only through platform/graph.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The adapter that detection reports (--adapter): CGA, EGA, VGA, HercMono,
// ATT400 or PC3270 of platform/graph.h. Must be called before InitGraph.
// Any other number makes detection find no adapter (grNotDetected), which
// lets a test see the start-up fail.
void SelectAdapter(int16_t driver);
// Parses an --adapter name ("vga", "ega", "cga", "herc", "att", "pc3270");
// returns the driver number or -1.
int16_t AdapterFromName(const std::string& name);

// Screen size of a driver and mode, false when the pair does not exist.
bool ModeSize(int16_t driver, int16_t mode, int& width, int& height);
// Colours of a driver and mode: 16, 4 or 2; 0 when the pair does not exist.
int ModeColourCount(int16_t driver, int16_t mode);

// Decodes an image block (GetImage layout for a mode of `colours` colours)
// into one colour number per pixel, row by row. False, with nothing written,
// when the block is shorter than its size words say, when width * height
// exceeds maxPixels or when colours is not 16, 4 or 2.
bool DecodeImageBlock(const uint8_t* block, size_t length, int colours, uint8_t* pixels, size_t maxPixels,
                      int& width, int& height);

struct FramebufferView {
  const uint8_t* Pixels;  // one colour number per pixel, row by row
  int Width;              // pixels across
  int Height;             // pixel rows
  bool GraphicsOn;        // false while the text screen is shown
  uint32_t Generation;    // changes whenever a pixel or the palette may have changed
};
// The framebuffer of the current (or last) graphics mode. After CloseGraph
// it still holds the last picture, so a screenshot at the end shows it.
FramebufferView GraphFramebuffer();

// Monitor colour (0xRRGGBB) of each colour number 0..15 under the current
// palette and background colour.
void GraphColours(uint32_t rgb[16]);
// Monitor colours of a driver and mode's default palette (for the tools).
void DefaultModeColours(int16_t driver, int16_t mode, uint32_t rgb[16]);

// The built-in fonts, 256 glyphs each: 8 bytes (8x8) or 16 bytes (8x16) a
// glyph, top row first, leftmost pixel in the high bit.
const uint8_t* Font8x8();
const uint8_t* Font8x16();

// Keeps the vector copy of the screen (--svg) from now on: every drawing
// call also goes to platform/graph_vector.h.
void StartVectorCopy();
// Keeps it no longer (tests that share a process with one that kept it).
void StopVectorCopy();

// PNG output: pixels are colour numbers mapped through rgb. The file is
// replaced whole (ReplaceFileContents), so a failure keeps the old one.
// Returns false when it could not be written, with the reason in error.
bool WritePngIndexed(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint32_t* rgb, int colours, std::string* error = nullptr);
bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height,
                 std::string* error = nullptr);
