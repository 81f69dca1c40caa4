// List files and the D and L commands.
#pragma once

void DrawListCommand();
void ListFileCommand();
