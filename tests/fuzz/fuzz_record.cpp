// The recorder's output read back as a command file. The input is typed at
// the prompt of a session over a small world map of our own while --record
// keeps the record, each key only once the program waits for one (so that
// no key typed ahead stops a drawing, which a command file cannot say). The
// record must consist of whole CR LF lines, and run as a command file in a
// fresh session it must give the same picture (below the top line, which
// shows the prompt or a question at the end) and the same picture files.
// H (the printer), X (other command files) and the characters of paths
// (: \ /) are taken out of the keys, so that nothing leaves the scratch
// directory.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "control/commands.h"
#include "control/session.h"
#include "control/settings.h"
#include "fuzz_kit.h"
#include "platform/command_record.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/keyboard_internal.h"
#include "projection/projection.h"
#include "screen/console.h"
#include "screen/screen_state.h"

namespace {

constexpr size_t MaxKeys = 400;

const char WorldMap[] =
    "0 -180\r\n0 -90\r\n0 0\r\n0 90\r\n0 180\r\n\r\n"
    "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n80 60\r\n89.99 179.99\r\n";
const char WorldList[] = "WORLD.MP1 14\r\nMISSING 3\r\n";
// Rows of the top text line: the prompt, a message or a question.
constexpr int TopLineRows = 8;

bool Fixed(const std::string& name) {
  return name == "WORLD.MP1" || name == "WORLD.LST" || name == "REC.TXT" || name == "REPLAY.CMD";
}

// The names in the scratch directory that the session wrote, sorted.
std::vector<std::string> WrittenFiles() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != ".." && !Fixed(name) && name.rfind("session-", 0) != 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& name) {
  std::string text;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return text;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}

// Both runs start alike: a clear screen with no message line kept, no
// picture file open, the settings of a fresh start.
void ResetSession() {
  ClearMessage();
  SetGraphMode(Screen.GraphMode);
  if (Settings.ScreenFileOpen) (void)FileClose(Settings.ScreenFile);
  Settings.ScreenFileOpen = false;
  Settings.ScreenFileName = "SCREEN.PIC";
  Settings.BackgroundColour = 0;
  Settings.PictureDir.Clear();
  fuzzkit::ResetViewSettings();
}

// The prompt's loop, as the session runs it, for at most one command a key.
void TypeAtThePrompt(size_t keys) {
  Settings.Interactive = true;
  for (size_t n = 0; n <= keys && !Settings.QuitRequested; ++n) RunPromptCommand();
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
    if (c == 'H' || c == 'h' || c == 'X' || c == 'x' || c == ':' || c == '\\' || c == '/') c = ' ';
  ResetSession();
  std::string why;
  fuzzkit::Require(OpenCommandRecord("REC.TXT", why), "cannot open the record");
  SetScriptKeys(keys);
  std::vector<size_t> holds;
  for (size_t i = 0; i < keys.size(); ++i) holds.push_back(i);
  SetScriptHolds(holds);
  TypeAtThePrompt(keys.size());
  CloseCommandRecord();
  ResetKeyboard();
  if (Settings.ScreenFileOpen) (void)FileClose(Settings.ScreenFile);
  Settings.ScreenFileOpen = false;
  FramebufferView seen = GraphFramebuffer();
  const int width = seen.Width, height = seen.Height;
  std::vector<uint8_t> picture(seen.Pixels, seen.Pixels + size_t(width) * size_t(height));
  std::vector<std::string> written = WrittenFiles();
  for (const std::string& name : written)
    fuzzkit::Require(std::rename(name.c_str(), ("session-" + name).c_str()) == 0, "cannot put a file aside");

  std::string record = Contents("REC.TXT");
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
  if (Settings.ScreenFileOpen) (void)FileClose(Settings.ScreenFile);
  Settings.ScreenFileOpen = false;
  fuzzkit::Require(Screen.MaxX == GetMaxX() && Screen.MaxY == GetMaxY(), "screen measures out of date");
  FramebufferView replayed = GraphFramebuffer();
  fuzzkit::Require(replayed.Width == width && replayed.Height == height, "the replay ends in another mode");
  for (size_t i = size_t(TopLineRows) * size_t(width); i < picture.size(); ++i)
    fuzzkit::Require(replayed.Pixels[i] == picture[i], "the replay's picture differs from the session's");
  fuzzkit::Require(WrittenFiles() == written, "the replay writes other files than the session");
  for (const std::string& name : written)
    fuzzkit::Require(Contents(name) == Contents("session-" + name),
                     "a file of the replay differs from the session's");
  return 0;
}
