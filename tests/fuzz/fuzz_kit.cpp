// The shared start of the fuzz targets.
#include "fuzz_kit.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/graph_internal.h"
#include "screen/graphics_setup.h"

namespace fuzzkit {

namespace {
bool ScreenStarted = false;
bool InScratch = false;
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

void EnterScratchDirectory() {
  if (InScratch) return;
  char pattern[] = "/tmp/globrix-fuzz-XXXXXX";
  const char* dir = mkdtemp(pattern);
  Require(dir != nullptr && chdir(dir) == 0, "no scratch directory");
  InScratch = true;
}

void WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  Require(file != nullptr, "cannot create a scratch file");
  if (size > 0) Require(std::fwrite(data, 1, size, file) == size, "short write of a scratch file");
  Require(std::fclose(file) == 0, "cannot close a scratch file");
}

void RemoveScratchFile(const char* name) { std::remove(name); }

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzzkit
