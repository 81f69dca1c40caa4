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

}  // namespace

// In the browser the page's canvas is the display, and its back-end says so.
#ifndef __EMSCRIPTEN__
bool DisplayConfigured() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}
#endif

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
