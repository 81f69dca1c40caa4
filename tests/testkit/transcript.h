// Runs of the program with a transcript, and questions about its lines:
// which lines of a kind, whether a line is there, how often, and where.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace testkit {

using Lines = std::vector<std::string>;

struct TranscriptRun {
  RunResult Result;  // how the run ended and what it wrote
  Lines Transcript;  // the transcript's lines, "kind: text" each
};

// Runs globrix headless in dir with args; "--transcript path" goes in front
// of them, and the file is removed first, since the program appends to it.
inline TranscriptRun RunWithTranscript(std::vector<std::string> args, const std::string& dir,
                                       const std::string& path, int timeoutSeconds = 60) {
  std::remove(path.c_str());
  args.insert(args.begin(), {"--transcript", path});
  TranscriptRun run;
  run.Result = RunGlobrix(args, dir, timeoutSeconds);
  run.Transcript = ReadLines(path);
  return run;
}

// The lines of one kind ("message", "text", "stdout"), without the kind.
inline Lines LinesOfKind(const Lines& transcript, const std::string& kind) {
  Lines out;
  std::string head = kind + ": ";
  for (const auto& line : transcript)
    if (line.compare(0, head.size(), head) == 0) out.push_back(line.substr(head.size()));
  return out;
}

inline int CountLine(const Lines& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// The message lines of a transcript, in order, each with its "message: ".
inline Lines MessageLines(const Lines& transcript) {
  Lines messages;
  for (const std::string& l : transcript)
    if (l.rfind("message: ", 0) == 0) messages.push_back(l);
  return messages;
}

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline bool HasLine(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where the first or the last copy of line stands; lines.size() when none does.
inline size_t FirstLineIndex(const Lines& lines, const std::string& line) {
  return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}
inline size_t LastLineIndex(const Lines& lines, const std::string& line) {
  auto last = std::find(lines.rbegin(), lines.rend(), line);
  return last == lines.rend() ? lines.size() : size_t(lines.rend() - last) - 1;
}

}  // namespace testkit
