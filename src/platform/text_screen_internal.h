// What the display back-ends and the transcript see of the text screen: its
// cells, how a cell is drawn, and when the screen changed. Internal to
// src/platform and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TextColumns = 80;
constexpr int TextRows = 25;
struct TextCell {
  uint8_t Char;  // code-page character
  uint8_t Attr;  // colour attribute: background in the high nibble, foreground low
};
const TextCell* TextScreenCells();  // TextRows rows of TextColumns cells
// How the back-ends show the text screen: cells of 8x16 pixels, the cursor
// an underline in a cell's last two rows.
constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int TextCursorFirstRow = TextCellHeight - 2;
// The 16 colours of the text screen's attributes (the CGA/VGA text palette).
inline constexpr uint32_t TextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// Draws cell (row, col) of the text screen with the glyphs of font (8x16):
// put(index, colour number) for each of its pixels, index counting the
// pixels of a picture TextColumns cells wide, row by row.
template <typename Put>
void DrawTextCell(int row, int col, bool underline, const uint8_t* font, Put put) {
  TextCell cell = TextScreenCells()[row * TextColumns + col];
  int fg = cell.Attr & 15;
  int bg = (cell.Attr >> 4) & 7;
  const uint8_t* glyph = font + size_t(cell.Char) * TextCellHeight;
  constexpr int Stride = TextColumns * TextCellWidth;
  for (int y = 0; y < TextCellHeight; ++y) {
    size_t first = size_t((row * TextCellHeight + y) * Stride + col * TextCellWidth);
    uint8_t bits = (underline && y >= TextCursorFirstRow) ? uint8_t(0xFF) : glyph[y];
    for (int x = 0; x < TextCellWidth; ++x) put(first + size_t(x), (bits & (0x80 >> x)) ? fg : bg);
  }
}
uint32_t TextScreenGeneration();  // changes whenever a cell or the cursor changes
// Sends the line being written, when there is one, to the transcript (at exit).
void FlushTextLine();
