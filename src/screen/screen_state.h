// ScreenState: the graphics screen, its measures, the small images and the
// picture strips that keep the screen around text screens. One global record.
#pragma once

#include <cstdint>

constexpr uint32_t MaxImageBytes = 65521;
constexpr int MaxStrips = 10;

struct PictureStrip {
  uint16_t Size;  // bytes of the image block
  int16_t Left;   // first screen column
  int16_t Right;  // last screen column
  void* Buffer;   // heap block of Size bytes, or nullptr
};

struct ScreenState {
  int16_t MaxX;                    // largest screen column; 0 before the start
  int16_t MaxY;                    // largest screen row
  float Aspect;                    // pixel height over width, times AspectFactor
  uint16_t DrawColour;             // colour of map lines and dotted lines
  uint16_t MaxColour;              // largest colour number of the mode
  int16_t GraphDriver;             // driver in use; -1 after StopGraphics
  int16_t GraphMode;               // mode in use; -1 after StopGraphics
  uint16_t MessageSaveSize;        // bytes of MessageSave
  void* MessageSave;               // what lies under the message line, or nullptr
  PictureStrip Strips[MaxStrips];  // the screen kept in memory, left to right
  uint8_t StripCount;              // entries of Strips in use
  uint16_t CharWidth;              // TextWidth("M")
  uint16_t CharHeight;             // TextHeight("Ap")
  uint16_t CellImageSize;          // bytes of one cell image
  void* RowLineImage;              // line across the width, two rows high, top row set
  uint16_t RowLineSize;
  void* ColumnLineImage;  // line down the height, one pixel wide
  uint16_t ColumnLineSize;
  void* CursorCellImage;  // cell filled with close dots in MaxColour
  void* BlankCellImage;   // the same cell empty
  void* IndicatorImage;   // the cell holding character code 2
  bool IndicatorShown;    // the busy indicator is on the screen
};

extern ScreenState Screen;
