// What the fuzz targets share: the machine started once on a chosen adapter,
// a private current directory for the files an input turns into, and a check
// that stops the run loudly so that both the replay and libFuzzer see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzkit {

// Starts the graphics screen on the adapter (driver number) the first time;
// later calls only reset the keyboard, so every input starts with no keys.
void StartScreen(int16_t driver);
// A fresh temporary directory (under TMPDIR) as the current one for one
// input: made when the input starts, removed with everything in it when the
// input ends, so that no input sees the files of another.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};
// The number of entries in the current scratch directory.
size_t ScratchEntries();
// Writes bytes to a file of the current directory, replacing it.
void WriteScratchFile(const char* name, const uint8_t* data, size_t size);
// The view and the settings of a fresh session: the whole world in the
// plain projection, the grid on, the prompt shown, no directories.
void ResetViewSettings();
// Stops the process with a message when a property does not hold.
void Require(bool holds, const char* what);

}  // namespace fuzzkit
