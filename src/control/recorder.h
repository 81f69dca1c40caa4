// The record of a session (--record): every command given at the prompt
// becomes a command-file line with the answers it was given, so that the
// file replays the session.
#pragma once

#include <cstdint>
#include <string_view>

// Opens the line of a command about to be dispatched (its character as the
// dispatcher has it, folded to upper case); true when it is recorded (a
// command given at the prompt while a record is kept).
bool RecordCommand(uint8_t command);
// An answer typed at the console, as typed.
void RecordAnswer(std::string_view text);
// A number that was not typed: a point picked with the cursor, or NoNumber
// for an empty answer.
void RecordValue(float value);
// Writes the line of the command that has just run.
void FinishRecordedCommand();
// Writes a command-file line that ran from the command line (-e), as it
// stands, once it has run.
void RecordCommandLineLine(std::string_view line);
