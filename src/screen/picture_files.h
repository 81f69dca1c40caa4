// Picture files: the N command chooses the file, the S command appends the
// screen to it as strip records (a 12-byte StripHeader and an image block
// each, StripCount records a screen, no file header, little-endian).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_files.h"

constexpr uint8_t StripTag = 2;
constexpr int StripHeaderBytes = 12;

struct StripHeader {
  uint8_t Tag;              // always StripTag
  uint8_t StripsFollowing;  // records of the same screen after this one
  int16_t Driver;           // GraphDriver at the time of saving
  int16_t Mode;             // GraphMode at the time of saving
  uint16_t ImageBytes;      // length of the image block that follows
  int16_t Left;             // screen column of the strip's left edge
  int16_t Top;              // screen row of the strip's top edge, always 0
};

// The header as it stands in the file, and back.
void PackStripHeader(const StripHeader& header, uint8_t bytes[StripHeaderBytes]);
StripHeader UnpackStripHeader(const uint8_t bytes[StripHeaderBytes]);

// The N command.
void ScreenFileCommand();
// The S command.
void SaveScreenCommand();
// Closes the open picture file and opens name for screen saves; an existing
// file is appended to when its first header names the driver in use.
void OpenScreenFile(std::string_view name);
// Appends the screen to file. A failed write cuts the file back to its
// length before this save, so that it keeps whole screens only.
void WriteScreenToFile(DosFile& file);
