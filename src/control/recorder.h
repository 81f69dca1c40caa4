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
// Opens the X line of the command file named on the command line, which
// runs before the first key.
void RecordCommandLineFile(std::string_view name);
// Writes the line of the command that has just run. A stopped drawing gets
// a comment saying so, since no command line can replay it.
void FinishRecordedCommand();

// A command file runs. While its X line is being recorded, its lines (and
// those of the files it runs) are held back: a file that ran whole is
// written as its X line, one that was stopped, or in which a drawing was
// stopped, as the lines that ran.
void RecordFileStarts();
// A line of the file has run; interrupted: a stop was confirmed during it.
void RecordFileLine(std::string_view line, bool interrupted);
void RecordFileEnds(bool stopped);
// Opens the line of a command-file line given on the command line (-e),
// which runs as a line of a file and is written as it stands.
void RecordGivenLine(std::string_view line);
