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
// Makes a fresh temporary directory the current one, once per process.
void EnterScratchDirectory();
// Writes bytes to a file of the current directory, replacing it.
void WriteScratchFile(const char* name, const uint8_t* data, size_t size);
// Removes a file of the current directory when it exists.
void RemoveScratchFile(const char* name);
// Stops the process with a message when a property does not hold.
void Require(bool holds, const char* what);

}  // namespace fuzzkit
