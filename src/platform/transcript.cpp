// The transcript: appended to and flushed line by line, so that a run that
// dies still leaves every line it wrote.
#include "platform/transcript.h"

#include "platform/append_file.h"

namespace {

AppendFile Transcript;

}  // namespace

bool TranscriptOpen(const std::string& path, std::string& error) {
  return AppendFileOpen(Transcript, path, "transcript", error);
}

bool TranscriptOpen(const std::string& path) {
  std::string error;
  return TranscriptOpen(path, error);
}

void TranscriptLine(std::string_view kind, std::string_view text) {
  AppendFileWrite(Transcript, kind, ": ", text, "\n");
}

void TranscriptClose() { AppendFileClose(Transcript); }

bool TranscriptFailed() { return Transcript.Failed; }

void TranscriptMessage(std::string_view text) { TranscriptLine("message", text); }
