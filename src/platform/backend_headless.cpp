// The headless back-end: no window, no waiting, keys only from the script.
// Once the script is used up every read is Esc, which ends every dialogue
// and answers the quit question; a program that still goes on reading is
// stopped, so a headless run can never hang.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace {

struct HeadlessState {
  int ReadsPastScript = 0;  // Esc answers given after the script ran out
};

HeadlessState Headless;

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayConfigured() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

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
