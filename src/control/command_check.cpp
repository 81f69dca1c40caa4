// Places and the report of a check. The places are kept in every run, at
// the cost of a counter per line, so the readers need not know whether a
// check is running.
#include "control/command_check.h"

#include <cstdio>
#include <cstring>

#include "platform/pstring.h"
#include "platform/text_screen.h"
#include "screen/console.h"

namespace {

// A name on the command line may be a long path; the host takes no longer one.
constexpr size_t MaxPlaceName = 4096;
// A problem may name a file of the command line, as long as a word there can be.
constexpr size_t MaxReportText = MaxPlaceName + 128 * 1024 + 512;

struct LinePlace {
  char File[MaxPlaceName];  // name as the interpreter has it, or as the command line gave it
  size_t Length;
  int Line;  // lines read so far, so the one being worked on
};

struct CheckState {
  LinePlace Places[MaxLinePlaces];  // places 0 .. Depth-1 are open
  int Depth;                        // files being read (may pass MaxLinePlaces; those are not named)
  int Problems;                     // lines reported
};

CheckState Check;

void Report(std::string_view text) {
  static char line[MaxReportText];
  int length = 0;
  if (Check.Depth > 0 && Check.Depth <= MaxLinePlaces) {
    const LinePlace& place = Check.Places[Check.Depth - 1];
    length = std::snprintf(line, sizeof line, "%.*s:%d: %.*s", int(place.Length), place.File, place.Line,
                           int(text.size()), text.data());
  } else {
    length = std::snprintf(line, sizeof line, "globrix: %.*s", int(text.size()), text.data());
  }
  if (length < 0) length = 0;
  if (size_t(length) >= sizeof line) length = int(sizeof line) - 1;
  StdoutWriteLn(std::string_view(line, size_t(length)));
  ++Check.Problems;
}

}  // namespace

void EnterLineFile(std::string_view name) {
  if (Check.Depth < MaxLinePlaces) {
    LinePlace& place = Check.Places[Check.Depth];
    place.Length = name.size() < MaxPlaceName ? name.size() : MaxPlaceName;
    std::memcpy(place.File, name.data(), place.Length);
    place.Line = 0;
  }
  ++Check.Depth;
}

void CountLine() {
  if (Check.Depth > 0 && Check.Depth <= MaxLinePlaces) ++Check.Places[Check.Depth - 1].Line;
}

void LeaveLineFile() {
  if (Check.Depth > 0) --Check.Depth;
}

void StartCheckReport() { SetProblemSink(Report); }

int CheckProblems() { return Check.Problems; }
