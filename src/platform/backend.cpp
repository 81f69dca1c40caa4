// The choice of the display back-end, made once when the display opens.
#include "platform/backend.h"

namespace {

const DisplayBackend* InUse = &HeadlessDisplay;

}  // namespace

const DisplayBackend& Display() { return *InUse; }

bool StartDisplay(const DisplayBackend& backend, int scale) {
  if (!backend.Open(scale)) return false;
  InUse = &backend;
  return true;
}

void StopDisplay() {
  InUse->Close();
  InUse = &HeadlessDisplay;
}
