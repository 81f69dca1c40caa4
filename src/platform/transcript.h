// The machine's transcript (--transcript FILE): one line per event.
// The text screen and standard output report their lines themselves; the
// console reports what it puts on the message line.
#pragma once

#include <string>
#include <string_view>

void TranscriptMessage(std::string_view text);  // "message: TEXT"

// Opens the transcript for appending; false when it cannot be opened (a
// FIFO that nothing reads is refused at once), with the reason in error.
bool TranscriptOpen(const std::string& path, std::string& error);
bool TranscriptOpen(const std::string& path);
void TranscriptLine(std::string_view kind, std::string_view text);  // "KIND: TEXT"
void TranscriptClose();
// A write or the close of the transcript failed (said on standard error once).
bool TranscriptFailed();
