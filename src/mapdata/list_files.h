// List files and the D and L commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

// The D command: border, grid, then every map file of the current list (or
// the single map file) in its colour.
void DrawListCommand();
// The L command: chooses a list file, or a single map file when no list
// file of that name exists; "?" lists the available list files.
void ListFileCommand();
// True when the list file can be opened; a file found in ListDir replaces
// name by the directory-prefixed name. Names with a map-file extension are
// never list files.
bool LocateListFile(String255& name);
// The colour word of a list line: decimal or "$" hexadecimal, 0..MaxColour;
// false for anything else.
bool ParseListColour(std::string_view word, uint16_t maxColour, uint16_t& colour);
