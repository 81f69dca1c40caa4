// List files on arbitrary bytes: L takes the file, D draws what it names
// (map names, colour words, comments, END) over a small world map of our
// own, on a small screen. Reading a list writes nothing.
#include <string>

#include "control/commands.h"
#include "control/settings.h"
#include "fuzz_kit.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "projection/projection.h"
#include "screen/screen_state.h"

namespace {

const char WorldMap[] =
    "0 -180\r\n0 -90\r\n0 0\r\n0 90\r\n0 180\r\n\r\n"
    "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n80 60\r\n89.99 179.99\r\n";
const char Commands[] = "L FUZZ\r\nD\r\nL FUZZ.LST\r\nD\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::StartScreen(CGA);
  fuzzkit::ScratchDirectory scratch;
  fuzzkit::WriteScratchFile("WORLD.MP1", reinterpret_cast<const uint8_t*>(WorldMap), sizeof WorldMap - 1);
  fuzzkit::WriteScratchFile("FUZZ.LST", data, size);
  fuzzkit::WriteScratchFile("RUN.CMD", reinterpret_cast<const uint8_t*>(Commands), sizeof Commands - 1);
  InitProjectionState();
  Projection.Window = MapWindow{-180, 180, -90, 90};
  SetProjection(Mercator);
  Settings.ListFileName = "WORLD.LST";
  Settings.SingleMapFile = false;
  Settings.MapDirCount = 0;
  Settings.CommandDir.Clear();
  Settings.ListDir.Clear();
  Settings.QuitRequested = false;
  Settings.Interrupted = false;
  Settings.PromptShown = true;
  Settings.CommandBuffer = "X RUN";
  Settings.ReadPos = 1;
  Settings.Interactive = false;
  DispatchCommand();
  Settings.Interactive = true;
  fuzzkit::Require(GraphFramebuffer().GraphicsOn, "text mode left on after drawing a list");
  fuzzkit::Require(fuzzkit::ScratchEntries() == 3, "reading a list wrote a file");
  return 0;
}
