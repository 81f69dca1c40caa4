// What the machine's command line asks of the system itself: a check of
// command files (--check) and a record of the commands given (--record).
#pragma once

#include <string>
#include <string_view>

// --check was given: the parameters are command files to check.
bool CheckingCommandFiles();
// The command-file lines of -e/--command, in order: count, then line i
// from 0 (empty beyond the count).
int CommandLineLines();
std::string_view CommandLineLine(int index);
// --record was given and its file is open.
bool RecordingCommands();
// Appends one line, ended by CR LF, to the record file and flushes it, so a
// run that ends by a signal keeps every line.
void RecordCommandLine(std::string_view line);
// Lines recorded while a command file runs are held back until it ends, when
// it is known whether its X line replays it. Holds nest as the files do.
void HoldRecordedLines();
// Ends the innermost hold: kept, its lines go on to the hold below it or to
// the record file; otherwise they are dropped.
void ReleaseHeldLines(bool keep);

// For the machine: opens the record file for appending; false when it
// cannot (a FIFO that nothing reads is refused at once), with the reason.
bool OpenCommandRecord(const std::string& path, std::string& error);
void CloseCommandRecord();
// A write or the close of the record file failed (said on standard error once).
bool CommandRecordFailed();
