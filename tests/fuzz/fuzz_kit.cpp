// The shared start of the fuzz targets.
#include "fuzz_kit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/settings.h"
#include "platform/graph_internal.h"
#include "platform/keyboard_internal.h"
#include "projection/projection.h"
#include "projection/window.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace fuzzkit {

namespace {
// Set once per process, so the driver of the first StartScreen call stays in force and a later
// call with another driver does not change the adapter.
bool ScreenStarted = false;
std::string HomeDir;     // the current directory before the first input
std::string ScratchDir;  // the directory of the running input, empty between inputs

// Does nothing when ScratchDir is empty, so the constructor, the destructor and Require can each
// call it without knowing whether a directory is left.
void RemoveScratch() {
  if (ScratchDir.empty()) return;
  // Going home comes before the removal: a relative TMPDIR gives a relative ScratchDir, which
  // resolves only from HomeDir.
  if (chdir(HomeDir.c_str()) != 0) std::fprintf(stderr, "fuzz: cannot return to %s\n", HomeDir.c_str());
  std::error_code error;
  // The error_code form reports a failure without throwing, which matters in a destructor and on
  // the way to abort.
  std::filesystem::remove_all(ScratchDir, error);
  ScratchDir.clear();
}
}  // namespace

void StartScreen(int16_t driver) {
  if (!ScreenStarted) {
    SelectAdapter(driver);
    InitScreenState();
    StartGraphics();
    ScreenStarted = true;
  }
  ResetKeyboard();
}

ScratchDirectory::ScratchDirectory() {
  if (HomeDir.empty()) {
    char cwd[4096];
    Require(getcwd(cwd, sizeof cwd) != nullptr, "no current directory");
    HomeDir = cwd;
  }
  RemoveScratch();
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/globrix-fuzz-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer ending in NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const char* dir = mkdtemp(name.data());
  Require(dir != nullptr && chdir(dir) == 0, "no scratch directory");
  ScratchDir = dir;
}

ScratchDirectory::~ScratchDirectory() { RemoveScratch(); }

// The iterator skips "." and "..", so a map, a list and a command file count as 3.
size_t ScratchEntries() {
  std::error_code error;
  size_t count = 0;
  for (std::filesystem::directory_iterator it(".", error), end; !error && it != end; it.increment(error))
    ++count;
  return count;
}

void WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::fprintf(stderr, "fuzz: %s: %s\n", name, std::strerror(errno));
  Require(file != nullptr, "cannot create a scratch file");
  // An empty input still leaves an empty file, and its data pointer is not used.
  if (size > 0) Require(std::fwrite(data, 1, size, file) == size, "short write of a scratch file");
  // Buffered bytes may reach the disk only here, so a failed write can first show at the close.
  Require(std::fclose(file) == 0, "cannot close a scratch file");
}

void ResetViewSettings() {
  InitProjectionState();
  Projection.Window = MapWindow{-180, 180, -90, 90};
  SetProjection(None);
  Settings.ListFileName = "WORLD.LST";
  Settings.SingleMapFile = false;
  Settings.GridOn = true;
  Settings.LonGridInterval = 20;
  Settings.LatGridInterval = 20;
  Settings.GridColour = -3;
  Settings.BorderColour = 3;
  Settings.AdaptiveScaling = false;
  Settings.LongitudePending = false;
  Settings.PromptShown = true;
  Settings.QuitRequested = false;
  Settings.Interrupted = false;
  Settings.MapDirCount = 0;
  Settings.CommandDir.Clear();
  Settings.ListDir.Clear();
  // Takes MaxColour as it stands now, so a change of graphics mode belongs before this call.
  Screen.DrawColour = Screen.MaxColour;
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  // abort runs no destructors, so the scratch directory has to be removed here.
  RemoveScratch();
  std::abort();
}

}  // namespace fuzzkit
