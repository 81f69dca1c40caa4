// The configuration reader on arbitrary GLOBRIX.CNF bytes, then the colour
// limits and the aspect factor of the start-up applied to what it read.
#include "control/configuration.h"
#include "control/session.h"
#include "control/settings.h"
#include "fuzz_kit.h"
#include "platform/graph.h"
#include "screen/screen_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::StartScreen(VGA);
  fuzzkit::ScratchDirectory scratch;
  Settings.Interactive = false;
  SetConfigurableDefaults();
  fuzzkit::WriteScratchFile(ConfigFileName, data, size);
  ReadConfiguration();
  fuzzkit::Require(Settings.MapDirCount <= MaxMapDirs, "too many map directories");
  fuzzkit::Require(Settings.PrinterPort >= 1 && Settings.PrinterPort <= 4, "printer port out of range");
  fuzzkit::Require(Settings.Overprintings >= 1 && Settings.Overprintings <= 10, "overprintings out of range");
  fuzzkit::Require(Settings.AspectFactor > 0.0f && Settings.AspectFactor <= 9999.0f,
                   "aspect factor out of range");
  fuzzkit::Require(Settings.CommandDir.Length() <= 63 && Settings.ListDir.Length() <= 63 &&
                       Settings.PictureDir.Length() <= 63,
                   "directory longer than 63");
  fuzzkit::Require(Screen.MaxX == GetMaxX() && Screen.MaxY == GetMaxY(), "screen measures out of date");
  // Draw on whatever mode the file chose, so that a stale measure shows up.
  Line(0, 0, Screen.MaxX, Screen.MaxY);
  Bar(0, 0, Screen.MaxX, 8);
  return 0;
}
