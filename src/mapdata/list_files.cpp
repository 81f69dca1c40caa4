// Stub until list files land.
#include "mapdata/list_files.h"

void DrawListCommand() {}
void ListFileCommand() {}
