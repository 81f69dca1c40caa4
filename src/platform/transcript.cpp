// The transcript: appended to and flushed line by line, so that a run that
// dies still leaves every line it wrote.
#include "platform/transcript.h"

#include <cstdio>

namespace {

struct TranscriptState {
  std::FILE* File = nullptr;  // open transcript, or nullptr when none was asked for
};

TranscriptState Transcript;

}  // namespace

bool TranscriptOpen(const std::string& path) {
  TranscriptClose();
  Transcript.File = std::fopen(path.c_str(), "ab");
  return Transcript.File != nullptr;
}

void TranscriptLine(std::string_view kind, std::string_view text) {
  if (!Transcript.File) return;
  std::fwrite(kind.data(), 1, kind.size(), Transcript.File);
  std::fputs(": ", Transcript.File);
  std::fwrite(text.data(), 1, text.size(), Transcript.File);
  std::fputc('\n', Transcript.File);
  std::fflush(Transcript.File);
}

void TranscriptClose() {
  if (!Transcript.File) return;
  std::fclose(Transcript.File);
  Transcript.File = nullptr;
}

void TranscriptMessage(std::string_view text) { TranscriptLine("message", text); }
