// Stub until picture files land.
#include "screen/picture_files.h"

void ScreenFileCommand() {}
void SaveScreenCommand() {}
