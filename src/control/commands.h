// The command interpreter.
#pragma once

// Executes the command in Settings.CommandBuffer.
void DispatchCommand();
// Shows the prompt line when PromptShown, otherwise clears it.
void RefreshPrompt();
