// The recorder's output read back as a command file. The input is typed at
// the prompt of a session over a small world map of our own while --record
// keeps the record; the record must then consist of whole CR LF lines and
// run as a command file in a fresh session. H (the printer) and X (other
// command files) are taken out of the keys, so that nothing leaves the
// scratch directory.
#include <string>

#include "control/commands.h"
#include "control/settings.h"
#include "fuzz_kit.h"
#include "platform/backend.h"
#include "platform/command_record.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "projection/projection.h"
#include "screen/console.h"
#include "screen/screen_state.h"

namespace {

constexpr size_t MaxKeys = 400;

const char WorldMap[] =
    "0 -180\r\n0 -90\r\n0 0\r\n0 90\r\n0 180\r\n\r\n"
    "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n80 60\r\n89.99 179.99\r\n";
const char WorldList[] = "WORLD.MP1 14\r\nMISSING 3\r\n";

void ResetSession() {
  InitProjectionState();
  Projection.Window = MapWindow{-180, 180, -90, 90};
  SetProjection(None);
  Settings.ListFileName = "WORLD.LST";
  Settings.SingleMapFile = false;
  Settings.GridOn = true;
  Settings.LonGridInterval = 20;
  Settings.LatGridInterval = 20;
  Settings.AdaptiveScaling = false;
  Settings.LongitudePending = false;
  Settings.PromptShown = true;
  Settings.QuitRequested = false;
  Settings.Interrupted = false;
  Settings.MapDirCount = 0;
  Settings.CommandDir.Clear();
  Settings.ListDir.Clear();
  Settings.PictureDir.Clear();
  Screen.DrawColour = Screen.MaxColour;
}

// The prompt's loop, as the session runs it, for at most one command a key.
void TypeAtThePrompt(size_t keys) {
  Settings.Interactive = true;
  for (size_t n = 0; n <= keys && !Settings.QuitRequested; ++n) {
    RefreshPrompt();
    uint8_t key = ReadKey();
    Settings.CommandBuffer.Clear();
    Settings.CommandBuffer.Append(char(key));
    ClearMessage();
    Settings.Interrupted = false;
    DispatchCommand();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MaxKeys) return 0;
  fuzzkit::StartScreen(CGA);
  fuzzkit::ScratchDirectory scratch;
  fuzzkit::WriteScratchFile("WORLD.MP1", reinterpret_cast<const uint8_t*>(WorldMap), sizeof WorldMap - 1);
  fuzzkit::WriteScratchFile("WORLD.LST", reinterpret_cast<const uint8_t*>(WorldList), sizeof WorldList - 1);
  std::string keys(reinterpret_cast<const char*>(data), size);
  for (char& c : keys)
    if (c == 'H' || c == 'h' || c == 'X' || c == 'x') c = ' ';
  ResetSession();
  fuzzkit::Require(OpenCommandRecord("REC.TXT"), "cannot open the record");
  SetScriptKeys(keys);
  TypeAtThePrompt(keys.size());
  CloseCommandRecord();
  ResetKeyboard();

  std::FILE* file = std::fopen("REC.TXT", "rb");
  fuzzkit::Require(file != nullptr, "no record written");
  std::string record;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) record.append(chunk, got);
  std::fclose(file);
  // Every line is whole and ends CR LF, with no other CR or LF in it, so
  // that a command-file reader sees the lines the recorder meant.
  fuzzkit::Require(record.empty() || record.size() >= 3, "a record shorter than one line");
  size_t start = 0;
  while (start < record.size()) {
    size_t end = record.find("\r\n", start);
    fuzzkit::Require(end != std::string::npos, "a record line without CR LF");
    fuzzkit::Require(record.find_first_of("\r\n\x1a", start) == end,
                     "CR, LF or Ctrl-Z inside a recorded line");
    start = end + 2;
  }
  fuzzkit::WriteScratchFile("REPLAY.CMD", reinterpret_cast<const uint8_t*>(record.data()), record.size());

  ResetSession();
  Settings.CommandBuffer = "X REPLAY";
  Settings.ReadPos = 1;
  Settings.Interactive = false;
  DispatchCommand();
  Settings.Interactive = true;
  Settings.QuitRequested = false;
  fuzzkit::Require(Screen.MaxX == GetMaxX() && Screen.MaxY == GetMaxY(), "screen measures out of date");
  return 0;
}
