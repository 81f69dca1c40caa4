// The headless back-end: no window, no waiting, keys only from the script.
// Once the script is used up every read is Esc, which ends every dialogue
// and answers the quit question; a program that still goes on reading is
// stopped, so a headless run can never hang.
#include <climits>
#include <cstdio>

#include "platform/backend.h"
#include "platform/keyboard_internal.h"
#include "platform/runtime.h"

namespace {

struct HeadlessState {
  int ReadsPastScript = 0;  // Esc answers given after the script ran out
};

HeadlessState Headless;

bool Always() { return true; }
bool Never() { return false; }
bool OpenNothing(int) { return true; }
void Nothing() {}
void WaitNot(int) {}
bool NoTimer(int) { return false; }
void DelayNot(unsigned) {}

}  // namespace

uint8_t HeadlessKeyAfterScript() {
  if (++Headless.ReadsPastScript > MaxReadsPastScript) {
    std::fprintf(stderr,
                 "globrix: the key script ran out and the program went on reading keys; "
                 "stopping the headless run\n");
    Halt(ExitScriptExhausted);
  }
  return 27;
}

void ResetHeadlessKeys() { Headless.ReadsPastScript = 0; }

// No key can come but the script's, so KeyCheck never looks; waits for a
// file or a port have no events to keep up.
const DisplayBackend HeadlessDisplay = {
    .Name = "headless",
    .Configured = Always,
    .Open = OpenNothing,
    .Close = Nothing,
    .Pump = Nothing,
    .Present = Nothing,
    .Wait = WaitNot,
    .RaiseKeyCheckAfter = NoTimer,
    .Delay = DelayNot,
    .KeyWhenNoneQueued = HeadlessKeyAfterScript,
    .LookForKeys = Never,
    .EventGapMs = INT_MAX,
    .Watched = false,
};
