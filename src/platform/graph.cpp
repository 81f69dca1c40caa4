// The graphics library over a software framebuffer: one colour number per
// pixel, a table of the emulated adapters' modes, palettes, viewport and
// clipping, lines, bars, text in the built-in 8x8 font and image blocks.
//
// Every drawing call works in 64-bit (or wider) absolute coordinates and is
// cut to the clip rectangle before it touches memory, so no int it is given
// can make it write outside the screen.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/graph_vector.h"
#include "platform/text_screen.h"
#include "platform/words.h"

namespace {

using Wide = __int128;  // products of two 33-bit line extents in the line clip

enum ColourKind : uint8_t { Colours16, Colours4, Colours2 };

struct ModeInfo {
  int16_t Driver;         // classic driver number
  int16_t Mode;           // mode number of that driver
  int16_t Width;          // pixels across
  int16_t Height;         // pixel rows
  ColourKind Kind;        // colours of the mode
  uint16_t XAsp;          // pixel width in units where the height is 10000
  int8_t CgaPalette;      // C0..C3 for 4-colour modes, -1 otherwise
  bool ColourForeground;  // 2-colour mode whose foreground colour can be chosen
};

// Aspect ratios: 640x350 is the EGA monitor's own 7750; the others follow from
// a 4:3 screen, Xasp = 10000 * (4 * H) / (3 * W): 320x200 8333, 640x200 4167,
// 640x480 10000, 640x400 8333, 720x348 6444, 720x350 6481.
constexpr ModeInfo Modes[] = {
    {CGA, 0, 320, 200, Colours4, 8333, 0, false},    {CGA, 1, 320, 200, Colours4, 8333, 1, false},
    {CGA, 2, 320, 200, Colours4, 8333, 2, false},    {CGA, 3, 320, 200, Colours4, 8333, 3, false},
    {CGA, 4, 640, 200, Colours2, 4167, -1, true},    {EGA, 0, 640, 200, Colours16, 4167, -1, false},
    {EGA, 1, 640, 350, Colours16, 7750, -1, false},  {HercMono, 0, 720, 348, Colours2, 6444, -1, false},
    {ATT400, 0, 320, 200, Colours4, 8333, 0, false}, {ATT400, 1, 320, 200, Colours4, 8333, 1, false},
    {ATT400, 2, 320, 200, Colours4, 8333, 2, false}, {ATT400, 3, 320, 200, Colours4, 8333, 3, false},
    {ATT400, 4, 640, 200, Colours2, 4167, -1, true}, {ATT400, 5, 640, 400, Colours2, 8333, -1, false},
    {VGA, 0, 640, 200, Colours16, 4167, -1, false},  {VGA, 1, 640, 350, Colours16, 7750, -1, false},
    {VGA, 2, 640, 480, Colours16, 10000, -1, false}, {PC3270, 0, 720, 350, Colours2, 6481, -1, false},
};

constexpr int FramebufferBytes = 640 * 480;  // the largest mode of the table

// The 16 colours of the EGA's default palette, as 6-bit EGA colours.
constexpr int8_t EgaDefault[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// CGA 4-colour palettes C0..C3 as IRGB colour numbers; entry 0 is the background.
constexpr int8_t CgaPalettes[4][4] = {{0, 2, 4, 6}, {0, 3, 5, 7}, {0, 10, 12, 14}, {0, 11, 13, 15}};

// Fill patterns, 8 rows of 8 pixels, leftmost pixel in the high bit, aligned
// to the screen's own grid so that neighbouring bars join seamlessly.
constexpr uint8_t FillPatterns[MaxFillPattern + 1][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaved
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// Absolute, inclusive; empty when Left > Right or Top > Bottom. The vector
// copy takes the same boxes.
using ClipBox = VectorBox;

// The framebuffer itself stays out of the record so that it lives in
// zero-filled memory rather than in the program image.
uint8_t Framebuffer[FramebufferBytes];

struct GraphLibrary {
  uint8_t* Pixels;          // Framebuffer: colour numbers, Width per row
  const ModeInfo* Current;  // mode in use, or the last one; nullptr before InitGraph
  bool Initialised;         // between InitGraph and CloseGraph
  bool GraphicsOn;          // graphics shown, not the text screen
  int16_t SelectedAdapter;  // what detection finds
  int16_t Result;           // last error for GraphResult
  int Width, Height;        // of the framebuffer contents
  uint8_t ColourMask;       // GetMaxColor: 15, 3 or 1
  uint8_t Colour;           // of lines, pixels' default and text
  uint16_t BkColour;        // last SetBkColor value
  PaletteType Palette;      // current palette
  uint8_t FillPattern;      // 0..MaxFillPattern
  uint8_t FillColour;       // colour of the pattern's set pixels
  int TextSize;             // glyph pixel size, 1..10
  int ViewLeft, ViewTop;    // viewport origin, absolute
  ClipBox View;             // viewport cut to the screen
  ClipBox Clip;             // where drawing may write
  bool Clipping;            // clip flag of the viewport
  int CurX, CurY;           // current position, viewport-relative
  uint32_t Generation;      // bumped by every change of pixels or colours
};

GraphLibrary Graph = {
    Framebuffer, nullptr, false,          false,          VGA,  grOk, 0, 0, 15, 15, 0, {16, {}}, 1, 15, 1,
    0,           0,       {0, 0, -1, -1}, {0, 0, -1, -1}, true, 0,    0, 0};

const ModeInfo* FindMode(int16_t driver, int16_t mode) {
  for (const ModeInfo& m : Modes)
    if (m.Driver == driver && m.Mode == mode) return &m;
  return nullptr;
}

bool FindRange(int16_t driver, int16_t& lo, int16_t& hi) {
  bool found = false;
  for (const ModeInfo& m : Modes) {
    if (m.Driver != driver) continue;
    if (!found || m.Mode < lo) lo = m.Mode;
    if (!found || m.Mode > hi) hi = m.Mode;
    found = true;
  }
  return found;
}

uint8_t MaskOf(const ModeInfo& m) { return m.Kind == Colours16 ? 15 : m.Kind == Colours4 ? 3 : 1; }

void DefaultPaletteOf(const ModeInfo& m, PaletteType& palette) {
  std::memset(&palette, 0, sizeof palette);
  if (m.Kind == Colours16) {
    palette.Size = 16;
    std::memcpy(palette.Colors, EgaDefault, sizeof EgaDefault);
  } else if (m.Kind == Colours4) {
    palette.Size = 4;
    std::memcpy(palette.Colors, CgaPalettes[m.CgaPalette], 4);
  } else {
    palette.Size = 2;
    palette.Colors[1] = 15;
  }
}

// One of the 64 EGA colours: bits 0-2 blue, green, red at two thirds,
// bits 3-5 the same at one third.
uint32_t EgaRgb(int colour) {
  auto gun = [colour](int high, int low) {
    return uint32_t((colour >> high & 1) * 0xAA + (colour >> low & 1) * 0x55);
  };
  return gun(2, 5) << 16 | gun(1, 4) << 8 | gun(0, 3);
}

// One of the 16 IRGB colours of the CGA monitor; colour 6 shows as brown.
uint32_t CgaRgb(int colour) {
  int intensity = colour >> 3 & 1;
  uint32_t r = uint32_t((colour >> 2 & 1) * 0xAA + intensity * 0x55);
  uint32_t g = uint32_t((colour >> 1 & 1) * 0xAA + intensity * 0x55);
  uint32_t b = uint32_t((colour & 1) * 0xAA + intensity * 0x55);
  if ((colour & 15) == 6) g = 0x55;
  return r << 16 | g << 8 | b;
}

void PaletteColours(const ModeInfo& m, const PaletteType& palette, uint32_t rgb[16]) {
  uint8_t mask = MaskOf(m);
  for (int i = 0; i < 16; ++i) {
    int8_t c = palette.Colors[i & mask];
    rgb[i] = m.Kind == Colours16 ? EgaRgb(c & 63) : CgaRgb(c & 15);
  }
}

ClipBox Intersect(ClipBox a, ClipBox b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

ClipBox ScreenBox() { return {0, 0, Graph.Width - 1, Graph.Height - 1}; }

// A drawing call may go ahead: the library is started. Sets the error otherwise.
bool Ready() {
  if (Graph.Initialised) {
    ++Graph.Generation;
    return true;
  }
  Graph.Result = grNoInitGraph;
  return false;
}

void SetFullViewport() {
  Graph.ViewLeft = 0;
  Graph.ViewTop = 0;
  Graph.View = ScreenBox();
  Graph.Clip = Graph.View;
  Graph.Clipping = true;
  Graph.CurX = 0;
  Graph.CurY = 0;
}

// Enters a mode of the current driver with every setting at its default.
void EnterMode(const ModeInfo& m) {
  Graph.Current = &m;
  Graph.Width = m.Width;
  Graph.Height = m.Height;
  Graph.GraphicsOn = true;
  std::memset(Graph.Pixels, 0, FramebufferBytes);
  Graph.ColourMask = MaskOf(m);
  Graph.Colour = Graph.ColourMask;
  Graph.BkColour = 0;
  DefaultPaletteOf(m, Graph.Palette);
  Graph.FillPattern = SolidFill;
  Graph.FillColour = Graph.ColourMask;
  Graph.TextSize = 1;
  SetFullViewport();
  ++Graph.Generation;
  if (VectorCopyOn) VectorClear();
}

// Fills the absolute rectangle, already inside the screen, with one colour.
void FillBox(const ClipBox& box, uint8_t colour) {
  if (box.Left > box.Right || box.Top > box.Bottom) return;
  size_t span = size_t(box.Right - box.Left + 1);
  for (int y = box.Top; y <= box.Bottom; ++y)
    std::memset(Graph.Pixels + size_t(y) * size_t(Graph.Width) + size_t(box.Left), colour, span);
}

// The absolute rectangle of viewport-relative corners, cut to the clip box.
ClipBox ClippedRect(int x1, int y1, int x2, int y2) {
  int64_t ax1 = int64_t(Graph.ViewLeft) + std::min(x1, x2);
  int64_t ax2 = int64_t(Graph.ViewLeft) + std::max(x1, x2);
  int64_t ay1 = int64_t(Graph.ViewTop) + std::min(y1, y2);
  int64_t ay2 = int64_t(Graph.ViewTop) + std::max(y1, y2);
  const ClipBox& c = Graph.Clip;
  return {int(std::max<int64_t>(ax1, c.Left)), int(std::max<int64_t>(ay1, c.Top)),
          int(std::min<int64_t>(ax2, c.Right)), int(std::min<int64_t>(ay2, c.Bottom))};
}

// Steps of a line along its major axis that keep the minor coordinate
// t(i) = floor((2 i db + da) / (2 da)) within [tLo, tHi]; t rises from 0 at
// i = 0 to db at i = da. Int is int64_t when the products cannot overflow it,
// the 128-bit type otherwise.
template <typename Int>
void MinorRange(int64_t da, int64_t db, int64_t tLo, int64_t tHi, int64_t& iLo, int64_t& iHi) {
  if (tHi < 0 || tLo > db) {
    iLo = 1;
    iHi = 0;
    return;
  }
  iLo = 0;
  iHi = da;
  if (tLo > 0) {  // db > 0 here, since tLo <= db
    Int n = Int(da) * (2 * Int(tLo) - 1);
    iLo = int64_t((n + 2 * Int(db) - 1) / (2 * Int(db)));
  }
  if (tHi < db) {  // and tHi >= 0, so db > 0
    Int n = 2 * Int(da) * (Int(tHi) + 1) - Int(da) - 1;
    iHi = int64_t(n / (2 * Int(db)));
  }
}

// Sets count + 1 pixels from index at: each step moves along the major axis
// and, when the error term e passes run, along the minor one.
inline void Walk(int64_t at, int64_t count, int64_t e, int64_t rise, int64_t run, int64_t majorStep,
                 int64_t minorStep, uint8_t colour) {
  uint8_t* pixels = Graph.Pixels;
  for (int64_t n = count; n >= 0; --n) {
    pixels[at] = colour;
    at += majorStep;
    e += rise;
    if (e >= run) {
      e -= run;
      at += minorStep;
    }
  }
}

// Draws the absolute line from (a1, b1) along the major axis; "a" is x when
// xMajor. Pixel i is at a1 + sa i, b1 + sb t(i), for the steps inside the clip.
void TraceLine(int64_t a1, int64_t b1, int64_t da, int64_t db, int sa, int sb, bool xMajor, bool inside,
               uint8_t colour) {
  int64_t width = Graph.Width;
  int64_t majorStep = xMajor ? sa : sa * width;
  int64_t minorStep = xMajor ? sb * width : sb;
  if (inside) {  // the common case: no clipping to work out
    int64_t at = xMajor ? b1 * width + a1 : a1 * width + b1;
    Walk(at, da, da, 2 * db, 2 * da, majorStep, minorStep, colour);
    return;
  }
  const ClipBox& c = Graph.Clip;
  int64_t aLo = xMajor ? c.Left : c.Top, aHi = xMajor ? c.Right : c.Bottom;
  int64_t bLo = xMajor ? c.Top : c.Left, bHi = xMajor ? c.Bottom : c.Right;
  int64_t iLo = std::max<int64_t>(sa > 0 ? aLo - a1 : a1 - aHi, 0);
  int64_t iHi = std::min(sa > 0 ? aHi - a1 : a1 - aLo, da);
  int64_t tLo = sb > 0 ? bLo - b1 : b1 - bHi, tHi = sb > 0 ? bHi - b1 : b1 - bLo;
  constexpr int64_t Small = int64_t(1) << 30;
  bool small = da < Small && b1 > -Small && b1 < Small;
  int64_t jLo, jHi;
  if (small)
    MinorRange<int64_t>(da, db, tLo, tHi, jLo, jHi);
  else
    MinorRange<Wide>(da, db, tLo, tHi, jLo, jHi);
  iLo = std::max(iLo, jLo);
  iHi = std::min(iHi, jHi);
  if (iLo > iHi) return;

  Wide first = 2 * Wide(iLo) * db + da;
  int64_t t = int64_t(first / (2 * Wide(da)));
  int64_t e = int64_t(first % (2 * Wide(da)));
  int64_t x = xMajor ? a1 + sa * iLo : b1 + sb * t;
  int64_t y = xMajor ? b1 + sb * t : a1 + sa * iLo;
  Walk(y * width + x, iHi - iLo, e, 2 * db, 2 * da, majorStep, minorStep, colour);
}

void DrawText(int64_t x, int64_t y, std::string_view text) {
  const uint8_t* font = Font8x8();
  const ClipBox& c = Graph.Clip;
  int64_t n = Graph.TextSize;
  if (VectorCopyOn) VectorText(x, y, text, int(n), Graph.Colour, c);
  int64_t cell = 8 * n;
  if (y > c.Bottom || y + cell - 1 < c.Top) return;
  for (size_t k = 0; k < text.size(); ++k) {
    int64_t cx = x + int64_t(k) * cell;
    if (cx > c.Right) break;
    if (cx + cell - 1 < c.Left) continue;
    const uint8_t* glyph = font + 8 * size_t(uint8_t(text[k]));
    for (int row = 0; row < 8; ++row) {
      if (glyph[row] == 0) continue;
      int64_t top = std::max<int64_t>(y + row * n, c.Top);
      int64_t bottom = std::min<int64_t>(y + row * n + n - 1, c.Bottom);
      if (top > bottom) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(glyph[row] & (0x80 >> bit))) continue;
        ClipBox block = {int(std::max<int64_t>(cx + bit * n, c.Left)), int(top),
                         int(std::min<int64_t>(cx + bit * n + n - 1, c.Right)), int(bottom)};
        FillBox(block, Graph.Colour);
      }
    }
  }
}

// One row of a bar in the vector copy: runs of set pattern bits in the fill
// colour, the others in colour 0.
void VectorBarRow(int left, int right, int y, uint8_t bits, uint8_t colour) {
  int x = left;
  while (x <= right) {
    bool set = (bits & (0x80 >> (x & 7))) != 0;
    int end = x;
    while (end + 1 <= right && ((bits & (0x80 >> ((end + 1) & 7))) != 0) == set) ++end;
    VectorFill({x, y, end, y}, set ? colour : 0);
    x = end + 1;
  }
}

int RowBytes(int colours, int64_t width) {
  int64_t bytes = colours == 16 ? 4 * ((width + 7) / 8) : colours == 4 ? (width + 3) / 4 : (width + 7) / 8;
  return int(std::clamp<int64_t>(bytes, 0, INT_MAX));
}

int CurrentColours() {
  if (Graph.Current == nullptr) return 16;
  return Graph.Current->Kind == Colours16 ? 16 : Graph.Current->Kind == Colours4 ? 4 : 2;
}

// Writes the pixels of one row into an image row.
void PackRow(const uint8_t* row, int width, int colours, uint8_t* out) {
  int rowBytes = RowBytes(colours, width);
  std::memset(out, 0, size_t(rowBytes));
  if (colours == 16) {
    int planeBytes = rowBytes / 4;
    for (int i = 0; i < width; ++i)
      for (int plane = 0; plane < 4; ++plane)
        if (row[i] >> plane & 1) out[plane * planeBytes + i / 8] |= uint8_t(0x80 >> (i & 7));
  } else if (colours == 4) {
    for (int i = 0; i < width; ++i) out[i / 4] |= uint8_t((row[i] & 3) << (6 - 2 * (i & 3)));
  } else {
    for (int i = 0; i < width; ++i)
      if (row[i] & 1) out[i / 8] |= uint8_t(0x80 >> (i & 7));
  }
}

// Reads pixel i of an image row.
uint8_t PixelOfRow(const uint8_t* row, int i, int planeBytes, int colours) {
  if (colours == 16) {
    uint8_t v = 0;
    for (int plane = 0; plane < 4; ++plane)
      v = uint8_t(v | (row[plane * planeBytes + i / 8] >> (7 - (i & 7)) & 1) << plane);
    return v;
  }
  if (colours == 4) return uint8_t(row[i / 4] >> (6 - 2 * (i & 3)) & 3);
  return uint8_t(row[i / 8] >> (7 - (i & 7)) & 1);
}

// Each bit of a plane byte moved to the low bit of its pixel's byte: bit 7,
// the leftmost pixel, to bits 0-7 of the result, bit 0 to bits 56-63.
struct SpreadTable {
  uint64_t Bits[256];
};

constexpr SpreadTable MakeSpreadTable() {
  SpreadTable t{};
  for (int b = 0; b < 256; ++b)
    for (int j = 0; j < 8; ++j)
      if (b >> (7 - j) & 1) t.Bits[b] |= uint64_t(1) << (8 * j);
  return t;
}

constexpr SpreadTable Spread = MakeSpreadTable();

// Pixels lo to hi (0 <= lo <= hi) of an image row into out[lo..hi], a whole
// byte of the row at a time; out may get pixels up to the end of the last
// byte read, which all lie inside the row.
void UnpackRow(const uint8_t* row, int64_t lo, int64_t hi, int planeBytes, int colours, uint8_t* out) {
  if (colours == 4) {
    for (int64_t b = lo / 4; b <= hi / 4; ++b) {
      const uint8_t bits = row[b];
      for (int j = 0; j < 4; ++j) out[b * 4 + j] = uint8_t(bits >> (6 - 2 * j) & 3);
    }
    return;
  }
  for (int64_t b = lo / 8; b <= hi / 8; ++b) {
    uint64_t v = Spread.Bits[row[b]];
    if (colours == 16)
      v |= Spread.Bits[row[planeBytes + b]] << 1 | Spread.Bits[row[2 * planeBytes + b]] << 2 |
           Spread.Bits[row[3 * planeBytes + b]] << 3;
    for (int j = 0; j < 8; ++j) out[b * 8 + j] = uint8_t(v >> (8 * j));
  }
}

}  // namespace

// ---- Start, modes, shut-down ----

void SelectAdapter(int16_t driver) { Graph.SelectedAdapter = driver; }

int16_t AdapterFromName(const std::string& name) {
  static const struct {
    const char* Name;
    int16_t Driver;
  } names[] = {{"vga", VGA},       {"ega", EGA},    {"cga", CGA},
               {"herc", HercMono}, {"att", ATT400}, {"pc3270", PC3270}};
  for (const auto& n : names)
    if (name == n.Name) return n.Driver;
  return -1;
}

bool ModeSize(int16_t driver, int16_t mode, int& width, int& height) {
  const ModeInfo* m = FindMode(driver, mode);
  if (m == nullptr) return false;
  width = m->Width;
  height = m->Height;
  return true;
}

int ModeColourCount(int16_t driver, int16_t mode) {
  const ModeInfo* m = FindMode(driver, mode);
  if (m == nullptr) return 0;
  return m->Kind == Colours16 ? 16 : m->Kind == Colours4 ? 4 : 2;
}

void InitGraph(int16_t& graphDriver, int16_t& graphMode, std::string_view /*driverPath*/) {
  int16_t driver = graphDriver, mode = graphMode, lo = 0, hi = 0;
  int16_t error = grOk;
  if (driver == Detect) {
    driver = Graph.SelectedAdapter;
    if (!FindRange(driver, lo, hi)) error = grNotDetected;
    mode = hi;
  } else if (!FindRange(driver, lo, hi)) {
    error = grInvalidDriver;
  } else if (FindMode(driver, mode) == nullptr) {
    error = grInvalidMode;
  }
  Graph.Result = error;
  if (error != grOk) {
    graphDriver = error;  // a failed start leaves its code in the driver variable too
    return;
  }
  Graph.Initialised = true;
  EnterMode(*FindMode(driver, mode));
  graphDriver = driver;
  graphMode = mode;
}

int16_t GraphResult() {
  int16_t result = Graph.Result;
  Graph.Result = grOk;
  return result;
}

const char* GraphErrorMsg(int16_t code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics library not started";
    case grNotDetected: return "No graphics adapter found";
    case grFileNotFound: return "Graphics driver file missing";
    case grInvalidDriver: return "No such graphics driver";
    case grNoLoadMem: return "Not enough memory for the graphics driver";
    case grInvalidMode: return "Graphics mode not available on this adapter";
    case grError: return "Graphics operation refused";
    default: return "Unknown graphics error";
  }
}

void GetModeRange(int16_t graphDriver, int16_t& loMode, int16_t& hiMode) {
  if (!FindRange(graphDriver, loMode, hiMode)) {
    loMode = hiMode = -1;
    Graph.Result = grInvalidDriver;
  }
}

void SetGraphMode(int16_t mode) {
  if (!Graph.Initialised) {
    Graph.Result = grNoInitGraph;
    return;
  }
  const ModeInfo* m = FindMode(Graph.Current->Driver, mode);
  if (m == nullptr) {
    Graph.Result = grInvalidMode;
    return;
  }
  EnterMode(*m);
}

int16_t GetGraphMode() { return Graph.Current != nullptr ? Graph.Current->Mode : -1; }

// Switching the adapter to text mode clears the text screen and homes its
// cursor, as the mode switch does on the real machine.
void RestoreCrtMode() {
  if (!Graph.Initialised) return;
  Graph.GraphicsOn = false;
  ++Graph.Generation;
  ClrScr();
}

void CloseGraph() {
  Graph.Initialised = false;
  Graph.GraphicsOn = false;
  ++Graph.Generation;
}

// ---- Measures ----

int16_t GetMaxX() { return int16_t(std::max(Graph.Width - 1, 0)); }
int16_t GetMaxY() { return int16_t(std::max(Graph.Height - 1, 0)); }

void GetAspectRatio(uint16_t& xAsp, uint16_t& yAsp) {
  xAsp = Graph.Current != nullptr ? Graph.Current->XAsp : 10000;
  yAsp = 10000;
}

uint16_t GetMaxColor() { return Graph.ColourMask; }

// ---- Colours and styles ----

// Colour numbers beyond the mode's range wrap, as the adapter ignores the
// bit planes it does not have.
void SetColor(uint16_t colour) { Graph.Colour = uint8_t(colour & Graph.ColourMask); }
uint16_t GetColor() { return Graph.Colour; }

// Colour number 0 takes the look that colour number `colour` has in the
// default palette; on 4-colour modes any of the 16 CGA colours can be the
// background. Pixels keep their numbers.
void SetBkColor(uint16_t colour) {
  if (!Ready()) return;
  const ModeInfo& m = *Graph.Current;
  if (m.Kind == Colours4) {
    Graph.BkColour = colour & 15;
    Graph.Palette.Colors[0] = int8_t(Graph.BkColour);
    return;
  }
  PaletteType defaults;
  DefaultPaletteOf(m, defaults);
  Graph.BkColour = colour & Graph.ColourMask;
  Graph.Palette.Colors[0] = defaults.Colors[Graph.BkColour];
}

uint16_t GetBkColor() { return Graph.BkColour; }

// 16-colour modes take any of the 64 EGA colours in every entry; the CGA's
// 4-colour modes only let the background (entry 0) change, to one of 16
// colours; its 640x200 mode only the foreground; the monochrome adapters
// nothing. Anything else is refused with grError.
void SetPalette(uint16_t entry, int16_t colour) {
  if (!Ready()) return;
  const ModeInfo& m = *Graph.Current;
  bool ok;
  if (m.Kind == Colours16)
    ok = entry < 16 && colour >= 0 && colour <= 63;
  else if (m.Kind == Colours4)
    ok = entry == 0 && colour >= 0 && colour <= 15;
  else
    ok = m.ColourForeground && entry == 1 && colour >= 0 && colour <= 15;
  if (!ok) {
    Graph.Result = grError;
    return;
  }
  Graph.Palette.Colors[entry] = int8_t(colour);
}

void GetPalette(PaletteType& palette) { palette = Graph.Palette; }

void GetDefaultPalette(PaletteType& palette) {
  if (Graph.Current == nullptr) {
    palette = Graph.Palette;
    return;
  }
  DefaultPaletteOf(*Graph.Current, palette);
}

void SetFillStyle(uint16_t pattern, uint16_t colour) {
  if (pattern > MaxFillPattern) {
    Graph.Result = grError;
    return;
  }
  Graph.FillPattern = uint8_t(pattern);
  Graph.FillColour = uint8_t(colour & Graph.ColourMask);
}

// Only the built-in 8x8 font exists and it writes across: other fonts and
// directions fall back to it. Sizes run from 1 to 10.
void SetTextStyle(uint16_t /*font*/, uint16_t /*direction*/, uint16_t charSize) {
  Graph.TextSize = std::clamp<int>(charSize, 1, 10);
}

// ---- Viewport ----

// The viewport may reach beyond the screen: drawing is then cut to the part
// on the screen. Refusing it would leave the old viewport, and the caller's
// ClearViewPort would wipe far more than it asked for.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (!Ready()) return;
  if (x1 > x2 || y1 > y2) {
    Graph.Result = grError;
    return;
  }
  ClipBox screen = ScreenBox();
  ClipBox asked = {std::clamp(x1, -1, Graph.Width), std::clamp(y1, -1, Graph.Height),
                   std::clamp(x2, -1, Graph.Width), std::clamp(y2, -1, Graph.Height)};
  Graph.ViewLeft = x1;
  Graph.ViewTop = y1;
  Graph.View = Intersect(asked, screen);
  Graph.Clip = clip ? Graph.View : screen;
  Graph.Clipping = clip;
  Graph.CurX = 0;
  Graph.CurY = 0;
}

void ClearViewPort() {
  if (!Ready()) return;
  FillBox(Graph.View, 0);
  if (VectorCopyOn) {
    const ClipBox& v = Graph.View;
    if (v.Left <= 0 && v.Top <= 0 && v.Right >= Graph.Width - 1 && v.Bottom >= Graph.Height - 1)
      VectorClear();
    else
      VectorFill(v, 0);
  }
  Graph.CurX = 0;
  Graph.CurY = 0;
}

void ClearDevice() {
  if (!Ready()) return;
  std::memset(Graph.Pixels, 0, FramebufferBytes);
  if (VectorCopyOn) VectorClear();
  Graph.CurX = 0;
  Graph.CurY = 0;
}

void MoveTo(int x, int y) {
  Graph.CurX = x;
  Graph.CurY = y;
}

int GetX() { return Graph.CurX; }
int GetY() { return Graph.CurY; }

// ---- Drawing ----

// Bresenham's line with both end points: along the major axis every step
// sets one pixel, the minor coordinate being the exact rounding of the ideal
// line (halves round onwards). Clipping picks the steps inside the clip box,
// so a clipped line has exactly the pixels of the whole line inside it.
void Line(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  const ClipBox& c = Graph.Clip;
  if (c.Left > c.Right || c.Top > c.Bottom) {
    if (VectorCopyOn) VectorForgetFineEnds();
    return;
  }
  int64_t ax1 = int64_t(Graph.ViewLeft) + x1, ay1 = int64_t(Graph.ViewTop) + y1;
  int64_t ax2 = int64_t(Graph.ViewLeft) + x2, ay2 = int64_t(Graph.ViewTop) + y2;
  if (VectorCopyOn) VectorLine(ax1, ay1, ax2, ay2, Graph.Colour, c);
  int64_t dx = ax2 >= ax1 ? ax2 - ax1 : ax1 - ax2;
  int64_t dy = ay2 >= ay1 ? ay2 - ay1 : ay1 - ay2;
  int sx = ax2 >= ax1 ? 1 : -1, sy = ay2 >= ay1 ? 1 : -1;
  if (dx == 0 && dy == 0) {
    if (ax1 >= c.Left && ax1 <= c.Right && ay1 >= c.Top && ay1 <= c.Bottom)
      Graph.Pixels[ay1 * Graph.Width + ax1] = Graph.Colour;
    return;
  }
  bool inside = std::min(ax1, ax2) >= c.Left && std::max(ax1, ax2) <= c.Right &&
                std::min(ay1, ay2) >= c.Top && std::max(ay1, ay2) <= c.Bottom;
  if (dx >= dy)
    TraceLine(ax1, ay1, dx, dy, sx, sy, true, inside, Graph.Colour);
  else
    TraceLine(ay1, ax1, dy, dx, sy, sx, false, inside, Graph.Colour);
}

// Fills the rectangle with the fill pattern: its set pixels in the fill
// colour, the others in colour 0.
void Bar(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  ClipBox box = ClippedRect(x1, y1, x2, y2);
  if (box.Left > box.Right || box.Top > box.Bottom) return;
  const uint8_t* pattern = FillPatterns[Graph.FillPattern];
  uint8_t colour = Graph.FillColour;
  for (int y = box.Top; y <= box.Bottom; ++y) {
    uint8_t bits = pattern[y & 7];
    uint8_t* row = Graph.Pixels + size_t(y) * size_t(Graph.Width);
    if (VectorCopyOn) VectorBarRow(box.Left, box.Right, y, bits, colour);
    if (bits == 0xFF || bits == 0) {
      std::memset(row + box.Left, bits ? colour : 0, size_t(box.Right - box.Left + 1));
      continue;
    }
    for (int x = box.Left; x <= box.Right; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? colour : 0;
  }
}

void PutPixel(int x, int y, uint16_t colour) {
  if (!Ready()) return;
  int64_t ax = int64_t(Graph.ViewLeft) + x, ay = int64_t(Graph.ViewTop) + y;
  const ClipBox& c = Graph.Clip;
  if (ax < c.Left || ax > c.Right || ay < c.Top || ay > c.Bottom) return;
  Graph.Pixels[ay * Graph.Width + ax] = uint8_t(colour & Graph.ColourMask);
  if (VectorCopyOn) VectorPixel(ax, ay, uint8_t(colour & Graph.ColourMask));
}

// Reads the screen, not only the viewport; outside the screen there is 0.
uint16_t GetPixel(int x, int y) {
  int64_t ax = int64_t(Graph.ViewLeft) + x, ay = int64_t(Graph.ViewTop) + y;
  if (ax < 0 || ax >= Graph.Width || ay < 0 || ay >= Graph.Height) return 0;
  return Graph.Pixels[ay * Graph.Width + ax];
}

// Text at the current position, which then moves past it.
void OutText(std::string_view text) {
  if (!Ready()) return;
  DrawText(int64_t(Graph.ViewLeft) + Graph.CurX, int64_t(Graph.ViewTop) + Graph.CurY, text);
  int64_t next = int64_t(Graph.CurX) + int64_t(text.size()) * 8 * Graph.TextSize;
  Graph.CurX = int(std::min<int64_t>(next, INT_MAX));
}

void OutTextXY(int x, int y, std::string_view text) {
  if (!Ready()) return;
  DrawText(int64_t(Graph.ViewLeft) + x, int64_t(Graph.ViewTop) + y, text);
}

uint16_t TextWidth(std::string_view text) {
  uint64_t width = uint64_t(text.size()) * 8 * uint64_t(Graph.TextSize);
  return uint16_t(std::min<uint64_t>(width, 65535));
}

uint16_t TextHeight(std::string_view /*text*/) { return uint16_t(8 * Graph.TextSize); }

// ---- Image blocks ----

uint16_t ImageSize(int x1, int y1, int x2, int y2) {
  int64_t width = int64_t(std::max(x1, x2)) - std::min(x1, x2) + 1;
  int64_t height = int64_t(std::max(y1, y2)) - std::min(y1, y2) + 1;
  int64_t rowBytes = RowBytes(CurrentColours(), width);
  // The size words hold width - 1 and height - 1 in 16 bits.
  if (width > 65536 || height > 65536 || rowBytes > 65535) return 0;
  int64_t size = 4 + rowBytes * height;
  return size > 65535 ? 0 : uint16_t(size);
}

// Captures the rectangle, viewport-relative but not clipped to the viewport;
// pixels outside the screen read as 0. A rectangle too large for a block is
// refused (grError) and nothing is written.
void GetImage(int x1, int y1, int x2, int y2, void* block) {
  if (block == nullptr || ImageSize(x1, y1, x2, y2) == 0) {
    Graph.Result = grError;
    return;
  }
  int left = std::min(x1, x2), top = std::min(y1, y2);
  int width = std::max(x1, x2) - left + 1, height = std::max(y1, y2) - top + 1;
  int colours = CurrentColours();
  int rowBytes = RowBytes(colours, width);
  uint8_t* out = static_cast<uint8_t*>(block);
  PutLittleWord(out, uint16_t(width - 1));
  PutLittleWord(out + 2, uint16_t(height - 1));
  out += 4;
  uint8_t row[65536];
  int64_t ax0 = int64_t(Graph.ViewLeft) + left;
  if (VectorCopyOn) {
    int64_t ay0 = int64_t(Graph.ViewTop) + top;
    VectorCapture(block, {int(ax0), int(ay0), int(ax0 + width - 1), int(ay0 + height - 1)});
  }
  for (int r = 0; r < height; ++r, out += rowBytes) {
    int64_t ay = int64_t(Graph.ViewTop) + top + r;
    bool rowOnScreen = ay >= 0 && ay < Graph.Height;
    for (int i = 0; i < width; ++i) {
      int64_t ax = ax0 + i;
      row[i] = rowOnScreen && ax >= 0 && ax < Graph.Width ? Graph.Pixels[ay * Graph.Width + ax] : 0;
    }
    PackRow(row, width, colours, out);
  }
}

// Puts a block's top left at (x, y), viewport-relative, cut to the clip box.
void PutImage(int x, int y, const void* block, int op) {
  if (!Ready()) return;
  if (block == nullptr || op < NormalPut || op > NotPut) {
    Graph.Result = grError;
    return;
  }
  const uint8_t* in = static_cast<const uint8_t*>(block);
  int width = LittleWord(in) + 1, height = LittleWord(in + 2) + 1;
  int colours = CurrentColours();
  int rowBytes = RowBytes(colours, width);
  int planeBytes = rowBytes / 4;
  in += 4;
  const ClipBox& c = Graph.Clip;
  int64_t ax0 = int64_t(Graph.ViewLeft) + x, ay0 = int64_t(Graph.ViewTop) + y;
  if (VectorCopyOn && op == NormalPut) VectorPut(block, ax0, ay0);
  int64_t iLo = std::max<int64_t>(0, c.Left - ax0), iHi = std::min<int64_t>(width - 1, c.Right - ax0);
  int64_t rLo = std::max<int64_t>(0, c.Top - ay0), rHi = std::min<int64_t>(height - 1, c.Bottom - ay0);
  if (iLo > iHi) return;
  const uint8_t mask = Graph.ColourMask;
  static uint8_t pixels[65536];  // one row of the block; its width is at most 65536
  for (int64_t r = rLo; r <= rHi; ++r) {
    UnpackRow(in + r * rowBytes, iLo, iHi, planeBytes, colours, pixels);
    // The row may start off the screen; its pixels iLo to iHi do not.
    uint8_t* d = Graph.Pixels + ((ay0 + r) * Graph.Width + ax0 + iLo);
    const uint8_t* v = pixels + iLo;
    const int64_t n = iHi - iLo + 1;
    switch (op) {
      case NormalPut: std::memcpy(d, v, size_t(n)); break;
      case XorPut:
        for (int64_t i = 0; i < n; ++i) d[i] = uint8_t(d[i] ^ v[i]);
        break;
      case OrPut:
        for (int64_t i = 0; i < n; ++i) d[i] = uint8_t(d[i] | v[i]);
        break;
      case AndPut:
        for (int64_t i = 0; i < n; ++i) d[i] = uint8_t(d[i] & v[i]);
        break;
      default:
        for (int64_t i = 0; i < n; ++i) d[i] = uint8_t(~v[i] & mask);
        break;
    }
  }
}

bool DecodeImageBlock(const uint8_t* block, size_t length, int colours, uint8_t* pixels, size_t maxPixels,
                      int& width, int& height) {
  if (block == nullptr || length < 4 || (colours != 16 && colours != 4 && colours != 2)) return false;
  int w = LittleWord(block) + 1, h = LittleWord(block + 2) + 1;
  size_t rowBytes = size_t(RowBytes(colours, w));
  if (4 + rowBytes * size_t(h) > length || size_t(w) * size_t(h) > maxPixels) return false;
  for (int r = 0; r < h; ++r)
    for (int i = 0; i < w; ++i)
      pixels[size_t(r) * size_t(w) + size_t(i)] =
          PixelOfRow(block + 4 + size_t(r) * rowBytes, i, int(rowBytes / 4), colours);
  width = w;
  height = h;
  return true;
}

// ---- What the machine sees ----

FramebufferView GraphFramebuffer() {
  return {Graph.Pixels, Graph.Width, Graph.Height, Graph.GraphicsOn, Graph.Generation};
}

void GraphColours(uint32_t rgb[16]) {
  if (Graph.Current == nullptr) {
    for (int i = 0; i < 16; ++i) rgb[i] = EgaRgb(EgaDefault[i]);
    return;
  }
  PaletteColours(*Graph.Current, Graph.Palette, rgb);
}

void DefaultModeColours(int16_t driver, int16_t mode, uint32_t rgb[16]) {
  const ModeInfo* m = FindMode(driver, mode);
  if (m == nullptr) m = FindMode(VGA, 2);
  PaletteType palette;
  DefaultPaletteOf(*m, palette);
  PaletteColours(*m, palette, rgb);
}

// ---- The vector copy ----

bool VectorCopyOn = false;

void StartVectorCopy() {
  VectorCopyOn = true;
  VectorClear();
}

void StopVectorCopy() { VectorCopyOn = false; }

void HandFineEnds(double x1, double y1, double x2, double y2) {
  if (!VectorCopyOn) return;
  VectorFineEnds(x1 + Graph.ViewLeft, y1 + Graph.ViewTop, x2 + Graph.ViewLeft, y2 + Graph.ViewTop);
}

void DescribePicture(std::string_view title, std::string_view view) { VectorDescribe(title, view); }
