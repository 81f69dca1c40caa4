// Argument readers and the small text and file-name helpers that every
// command uses. They work on Settings.CommandBuffer and Settings.ReadPos.
#pragma once

#include <string_view>

#include "platform/pstring.h"

// The next blank-delimited word of the CommandBuffer.
String255 NextWord();
// One argument: typed on the console (Interactive) or the next word.
// False only when a cursor key was pressed on an empty console line.
bool ReadArgument(String255& text, int maxLength);
// A number, decimal or degrees:minutes[:seconds]; NoNumber when none was read.
// A magnitude beyond the single range is "ERROR: real number expected"; one
// below the smallest single reads as 0.
float ReadNumber();
// "Hit any key to continue... " at column 50 of row 25; sets Interrupted for Q, Esc, Ctrl-C.
void HitAnyKey();
// Writes the names of the files matching pattern to the text screen, four a line.
void ListMatchingFiles(std::string_view pattern);
// Trims blanks at both ends and upper-cases a to z, in place.
template <int Max>
void TrimUpper(ShortString<Max>& text);
// Re-homes a file name into a directory.
String255 PlaceInDirectory(std::string_view directory, std::string_view fileName);
// Whether the last component of a file name holds a ".".
bool HasExtension(std::string_view fileName);

// TrimUpper on a view, for all string sizes.
String255 TrimmedUpper(std::string_view text);
template <int Max>
void TrimUpper(ShortString<Max>& text) {
  text = TrimmedUpper(text.View());
}
