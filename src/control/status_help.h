// The status screen (M) and the help screens (?).
#pragma once

void ShowStatus();
void ShowHelp();
