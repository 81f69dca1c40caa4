// The graphics library's operations. Everything the system draws goes through
// these calls; the machine under them is a software framebuffer of one colour
// number per pixel (src/platform/graph.cpp).
//
// Coordinates are pixels relative to the current viewport, (0, 0) top left,
// y downwards; rectangles include both corners. No call writes outside the
// screen, whatever coordinates it is given.
#pragma once

#include <cstdint>
#include <string_view>

// Drivers, in the classic numbering.
constexpr int16_t Detect = 0;
constexpr int16_t CGA = 1;
constexpr int16_t EGA = 3;
constexpr int16_t HercMono = 7;
constexpr int16_t ATT400 = 8;
constexpr int16_t VGA = 9;
constexpr int16_t PC3270 = 10;

// GraphResult codes.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grFileNotFound = -3;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grNoLoadMem = -5;
constexpr int16_t grInvalidMode = -10;
constexpr int16_t grError = -11;

// PutImage operations.
constexpr int NormalPut = 0;  // copy
constexpr int XorPut = 1;     // exclusive-or; a second put removes the first
constexpr int OrPut = 2;      // inclusive-or
constexpr int AndPut = 3;     // and
constexpr int NotPut = 4;     // copy of the inverted block

// Fill patterns used by the system.
constexpr uint16_t EmptyFill = 0;
constexpr uint16_t SolidFill = 1;
constexpr uint16_t LineFill = 2;
constexpr uint16_t LtSlashFill = 3;
constexpr uint16_t SlashFill = 4;
constexpr uint16_t BkSlashFill = 5;
constexpr uint16_t LtBkSlashFill = 6;
constexpr uint16_t HatchFill = 7;
constexpr uint16_t XHatchFill = 8;
constexpr uint16_t InterleaveFill = 9;
constexpr uint16_t WideDotFill = 10;
constexpr uint16_t CloseDotFill = 11;
constexpr uint16_t MaxFillPattern = 11;

constexpr int MaxPaletteSize = 16;
struct PaletteType {
  uint8_t Size;                   // entries in use
  int8_t Colors[MaxPaletteSize];  // hardware colour of each entry
};

// Start, modes, shut-down.
void InitGraph(int16_t& graphDriver, int16_t& graphMode, std::string_view driverPath);
int16_t GraphResult();  // last error code, 0 for none; reading clears it
const char* GraphErrorMsg(int16_t code);
void GetModeRange(int16_t graphDriver, int16_t& loMode, int16_t& hiMode);
void SetGraphMode(int16_t mode);  // out-of-range modes change nothing (grInvalidMode)
int16_t GetGraphMode();
void RestoreCrtMode();  // back to the 80x25 text screen; SetGraphMode returns
void CloseGraph();

// Measures.
int16_t GetMaxX();
int16_t GetMaxY();
void GetAspectRatio(uint16_t& xAsp, uint16_t& yAsp);  // Yasp is 10000
uint16_t GetMaxColor();

// Colours and styles.
void SetColor(uint16_t colour);
uint16_t GetColor();
void SetBkColor(uint16_t colour);
uint16_t GetBkColor();
void SetPalette(uint16_t entry, int16_t colour);
void GetPalette(PaletteType& palette);
void GetDefaultPalette(PaletteType& palette);
void SetFillStyle(uint16_t pattern, uint16_t colour);
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize);

// Viewport.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void ClearViewPort();
void ClearDevice();
void MoveTo(int x, int y);  // the current position, viewport-relative
int GetX();
int GetY();

// Drawing.
void Line(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, uint16_t colour);
uint16_t GetPixel(int x, int y);
void OutText(std::string_view text);
void OutTextXY(int x, int y, std::string_view text);
uint16_t TextWidth(std::string_view text);
uint16_t TextHeight(std::string_view text);

// Image blocks: 16-bit width-1, 16-bit height-1, then the rows.
uint16_t ImageSize(int x1, int y1, int x2, int y2);  // 0 above 65535 bytes
void GetImage(int x1, int y1, int x2, int y2, void* block);
void PutImage(int x, int y, const void* block, int op);

// The vector copy of the screen (--svg). A caller that knows the end points
// of its next Line more finely than pixels hands them over first, in pixels
// before rounding and viewport-relative; FineLinesWanted is cheap and tells
// whether anyone keeps them.
extern bool VectorCopyOn;  // set once at the start when the copy is kept
inline bool FineLinesWanted() { return VectorCopyOn; }
void HandFineEnds(double x1, double y1, double x2, double y2);
// Title and view of the picture, for outputs that carry text.
void DescribePicture(std::string_view title, std::string_view view);
