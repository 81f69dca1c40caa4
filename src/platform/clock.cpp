// Timing. Delay is the display's: in the window it really waits, keeping the
// window alive while it does; headless it returns at once so that scripted
// runs go at full speed.
#include "platform/clock.h"

#include <time.h>

#include "platform/backend.h"
#include "platform/keyboard_internal.h"

uint64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void Delay(unsigned milliseconds) {
  CheckTerminationSignal();
  Display().Delay(milliseconds);
}

void DelayShowingDisplay(unsigned milliseconds) {
  const DisplayBackend& display = Display();
  uint64_t end = MonotonicMilliseconds() + milliseconds;
  for (;;) {
    display.Pump();
    display.Present();
    CheckTerminationSignal();
    uint64_t now = MonotonicMilliseconds();
    if (now >= end) return;
    uint64_t left = end - now;
    display.Wait(int(left < 10 ? left : 10));
  }
}

void NoSound() {}
