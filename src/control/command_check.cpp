// Places and the report of a check. The places are kept in every run, at
// the cost of a counter per line, so the readers need not know whether a
// check is running.
#include "control/command_check.h"

#include <cstdio>

#include "platform/pstring.h"
#include "platform/text_screen.h"
#include "screen/console.h"

namespace {

struct LinePlace {
  String255 File;  // name as the interpreter has it
  int Line;        // lines read so far, so the one being worked on
};

struct CheckState {
  LinePlace Places[MaxLinePlaces];  // places 0 .. Depth-1 are open
  int Depth;                        // files being read (may pass MaxLinePlaces; those are not named)
  int Problems;                     // lines reported
};

CheckState Check;

void Report(std::string_view text) {
  String255 line;
  if (Check.Depth > 0 && Check.Depth <= MaxLinePlaces) {
    const LinePlace& place = Check.Places[Check.Depth - 1];
    char number[16];
    std::snprintf(number, sizeof number, ":%d: ", place.Line);
    line = place.File;
    line.Append(number);
  } else {
    line = "globrix: ";
  }
  line.Append(text);
  StdoutWriteLn(line.View());
  ++Check.Problems;
}

}  // namespace

void EnterLineFile(std::string_view name) {
  if (Check.Depth < MaxLinePlaces) Check.Places[Check.Depth] = {String255(name), 0};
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
