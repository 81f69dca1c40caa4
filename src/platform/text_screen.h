// The 80x25 text screen, shown while graphics are switched off
// (RestoreCrtMode). Columns and rows are 1-based, as on the DOS screen.
// Writing past the last row scrolls the screen up by one line.
#pragma once

#include <string_view>

void TextWrite(std::string_view text);         // no line end
void TextWriteLn(std::string_view text = {});  // text, then a line end
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void ClrScr();

// Standard output of the process (the farewell and the start-up failures).
void StdoutWriteLn(std::string_view text = {});
