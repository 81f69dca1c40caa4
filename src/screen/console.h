// The text console over the map: message line, questions, line input, the
// cursor lines, dotted lines and the title screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/pstring.h"

// Waits for one key and returns its code; an extended key is taken whole
// (its scan code is read too) and comes back as KeyExtended.
uint8_t ReadWholeKey();

void ShowMessage(std::string_view text);
void ClearMessage();
// Shows the prompt line when Settings.PromptShown, otherwise clears it.
void RefreshPrompt();
void ShowMessageAndWait(std::string_view text);
// Errors wait for a key; headless they go to standard error as well, with
// the host's reason when one is given, and the run does not count as a success.
void ShowError(std::string_view text, std::string_view reason = {});
// ShowError for a file that could not be opened or written: the copy on
// standard error says why, when the host said (the file was there but refused).
void ShowFileError(std::string_view text);
// A notice on the message line, and headless on standard error too; a
// failure notice also makes the run count as failed. A check writes neither.
void ShowNotice(std::string_view text, std::string_view reason = {});
void ShowFailureNotice(std::string_view text, std::string_view reason = {});
// Where errors go instead of the message line (the check of command files);
// ReportProblem hands text to it and tells whether there was one.
using ProblemSink = void (*)(std::string_view text);
void SetProblemSink(ProblemSink sink);
bool ReportProblem(std::string_view text);
bool AskYesNo(std::string_view text);
// During long work: true when the user wants to stop. Inline, so that a
// loop that calls it after every point pays for no call while no key waits.
bool AnswerQuitKey();  // the rest of CheckQuitKey once a key is waiting
inline bool CheckQuitKey() { return KeyPressed() && AnswerQuitKey(); }
// Edits one line of at most maxLength characters; false when a cursor key
// was pressed while the line was empty.
bool ReadLine(String255& text, uint8_t maxLength);
void ToggleCursorRow(int y);
void ToggleCursorColumn(int x);
void DrawDottedLine(int x1, int y1, int x2, int y2, bool& phase);
void ShowTitle(std::string_view title, std::string_view credit);
