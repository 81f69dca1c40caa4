// Progress of a long conversion on stderr, and what the converter checks
// about its files before it reads or writes anything.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mapconv.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long DefaultProgressAfterMs = 1000;

struct ProgressState {
  Clock::time_point Started;    // when the conversion began
  long AfterMs = 0;             // how long it runs before the first line
  Clock::time_point LastShown;  // when the last line was shown
  bool Terminal = false;        // stderr is a terminal
  bool Shown = false;           // a progress line stands on stderr
};

ProgressState Progress;

}  // namespace

void StartProgress() {
  Progress.Started = Clock::now();
  Progress.Terminal = isatty(STDERR_FILENO) == 1;
  Progress.Shown = false;
  // Tests set the wait, so that a short conversion shows its progress.
  Progress.AfterMs = DefaultProgressAfterMs;
  if (const char* after = std::getenv("GLOBRIX_PROGRESS_AFTER_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(after, &end, 10);
    if (end != after && *end == '\0' && ms >= 0) Progress.AfterMs = ms;
  }
}

void NoteProgress(const GeoData& data) {
  if (!Progress.Terminal) return;
  Clock::time_point now = Clock::now();
  if (now - Progress.Started < std::chrono::milliseconds(Progress.AfterMs)) return;
  if (Progress.Shown && now - Progress.LastShown < std::chrono::milliseconds(250)) return;
  std::fprintf(stderr, "\rglobrix-mapconv: reading: %ld lines, %ld points", data.LinesIn, data.PointsIn);
  std::fflush(stderr);
  Progress.LastShown = now;
  Progress.Shown = true;
}

void EndProgress() {
  if (Progress.Shown) std::fputs("\n", stderr);
  Progress.Shown = false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (a == "-" || b == "-") {
    // Standard input is the file it was opened on.
    if (a == "-" && b == "-") return true;
    bool atA = a == "-";
    if (fstat(STDIN_FILENO, &first) != 0 || stat(atA ? b.c_str() : a.c_str(), &second) != 0) return false;
  } else if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) {
    return false;
  }
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
