// The 80x25 text screen with the DOS console's rules: 1-based cursor, a
// line wraps after column 80, a line end on the last row scrolls the screen.
//
// The transcript gets each line as it was written (not the screen row it
// landed on): the characters since the last line end, trailing blanks
// removed. A line ends with a line end, with a wrap after column 80, and
// when the cursor is moved or the screen cleared while a line is under way.
#include "platform/text_screen.h"

#include <cstdio>
#include <cstring>

#include "platform/text_screen_internal.h"
#include "platform/transcript.h"

namespace {

constexpr uint8_t NormalAttr = 0x07;  // light grey on black

struct TextScreenState {
  TextCell Cells[TextRows][TextColumns];  // the screen, row by row
  int X = 1;                              // cursor column, 1..80
  int Y = 1;                              // cursor row, 1..25
  char Line[TextColumns];                 // characters of the line under way
  int LineLength = 0;                     // characters in Line
  bool LineOpen = false;                  // something was written since the last line end
  uint32_t Generation = 1;                // bumped at every change
};

TextScreenState Screen = [] {
  TextScreenState s{};
  for (auto& row : s.Cells)
    for (auto& cell : row) cell = TextCell{' ', NormalAttr};
  s.X = 1;
  s.Y = 1;
  s.Generation = 1;
  return s;
}();

void EndTranscriptLine() {
  int n = Screen.LineLength;
  while (n > 0 && Screen.Line[n - 1] == ' ') --n;
  TranscriptLine("text", std::string_view(Screen.Line, size_t(n)));
  Screen.LineLength = 0;
  Screen.LineOpen = false;
}

void ScrollUp() {
  std::memmove(&Screen.Cells[0][0], &Screen.Cells[1][0], sizeof(TextCell) * TextColumns * (TextRows - 1));
  for (auto& cell : Screen.Cells[TextRows - 1]) cell = TextCell{' ', NormalAttr};
}

void LineFeed() {
  if (Screen.Y == TextRows)
    ScrollUp();
  else
    ++Screen.Y;
}

void NewLine() {
  Screen.X = 1;
  LineFeed();
  EndTranscriptLine();
}

void PutChar(char c) {
  switch (c) {
    case '\r': Screen.X = 1; return;
    case '\n': NewLine(); return;
    case '\b':
      if (Screen.X > 1) --Screen.X;
      return;
    case '\a': return;  // the bell: the program makes no sound
    default: break;
  }
  Screen.Cells[Screen.Y - 1][Screen.X - 1] = TextCell{uint8_t(c), NormalAttr};
  if (Screen.LineLength < TextColumns) Screen.Line[Screen.LineLength++] = c;
  Screen.LineOpen = true;
  if (++Screen.X > TextColumns) NewLine();
}

}  // namespace

void TextWrite(std::string_view text) {
  for (char c : text) PutChar(c);
  ++Screen.Generation;
}

void TextWriteLn(std::string_view text) {
  TextWrite(text);
  NewLine();
  ++Screen.Generation;
}

void GotoXY(int column, int row) {
  // Out-of-range positions are ignored, as the DOS console does.
  if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
  FlushTextLine();
  Screen.X = column;
  Screen.Y = row;
  ++Screen.Generation;
}

int WhereX() { return Screen.X; }
int WhereY() { return Screen.Y; }

void ClrScr() {
  FlushTextLine();
  for (auto& row : Screen.Cells)
    for (auto& cell : row) cell = TextCell{' ', NormalAttr};
  Screen.X = 1;
  Screen.Y = 1;
  ++Screen.Generation;
}

void StdoutWriteLn(std::string_view text) {
  FlushTextLine();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  TranscriptLine("stdout", text);
}

const TextCell* TextScreenCells() { return &Screen.Cells[0][0]; }
uint32_t TextScreenGeneration() { return Screen.Generation; }

void FlushTextLine() {
  if (Screen.LineOpen) EndTranscriptLine();
}
