// The command interpreter.
#pragma once

// Executes the command in Settings.CommandBuffer.
void DispatchCommand();
