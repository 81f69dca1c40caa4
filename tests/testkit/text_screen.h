// The text screen as a test reads it back: one row's characters.
#pragma once

#include <string>

#include "platform/text_screen_internal.h"

namespace testkit {

// Row 1..TextRows of the text screen, without its trailing blanks.
inline std::string TextRow(int row) {
  const TextCell* cells = TextScreenCells() + (row - 1) * TextColumns;
  std::string line;
  for (int c = 0; c < TextColumns; ++c) line += char(cells[c].Char);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace testkit
