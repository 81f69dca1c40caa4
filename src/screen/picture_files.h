// Picture files: the N and S commands.
#pragma once

void ScreenFileCommand();
void SaveScreenCommand();
