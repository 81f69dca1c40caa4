// ViewerSettings: the program-wide settings and flags, one global record.
// Defaults are set in one place by the start-up (session.cpp), in its order.
#pragma once

#include <cstdint>

#include "mapdata/map_types.h"
#include "platform/dos_files.h"
#include "platform/pstring.h"

constexpr int MaxMapDirs = 15;
constexpr float NoNumber = 9999.9f;  // ReadNumber's "no number read"

struct ViewerSettings {
  DosFile ScreenFile;            // picture file that screen saves append to
  String255 ListFileName;        // current list file, or single map file
  String255 ScreenFileName;      // file for screen saves
  uint8_t PrinterPort;           // 1..4 (PRN key)
  float LonGridInterval;         // meridian spacing of the grid, degrees
  float LatGridInterval;         // parallel spacing of the grid, degrees
  bool GridOn;                   // the D command draws the grid
  bool Interactive;              // arguments are typed (true) or read from the buffer
  bool AdaptiveScaling;          // window widened to the screen's shape (A command)
  bool PromptShown;              // the prompt line is shown while a key is awaited
  bool QuitRequested;            // the main loop ends after this command
  bool Interrupted;              // the user stopped the listing, drawing or command file
  String63 CommandDir;           // second place for command files (CMD key)
  String63 ListDir;              // second place for list files (LST key)
  String63 PictureDir;           // prefix of picture-file names (PIC key)
  String63 MapDirs[MaxMapDirs];  // further map directories, searched in order (MPX keys)
  uint8_t MapDirCount;           // MapDirs in use, 0..15
  float AspectFactor;            // multiplies the pixel aspect once at start (ASP key)
  int16_t GridColour;            // grid colour; negative: dotted (GRC key)
  int16_t BorderColour;          // border colour; negative: dotted (BRC key)
  uint16_t BackgroundColour;     // background colour set at start (BGC key)
  uint8_t Overprintings;         // passes per printed line, 1..10 (OVP key)
  String255 CommandBuffer;       // the line being executed
  int16_t ReadPos;               // 1-based position of the next character to read
  bool LongitudePending;         // ReadLatitude kept a cursor longitude
  bool ScreenFileOpen;           // ScreenFile is open
  bool SingleMapFile;            // ListFileName names one map file
  bool Checking;                 // command files are only checked: nothing drawn, shown or written
  bool MemoryShort;              // a memory request failed for good
  MapReaderState MapReader;      // the map file being read
  float PendingLongitude;        // longitude kept while LongitudePending
  float CursorX;                 // projected position where the cursor starts
  float CursorY;
};

extern ViewerSettings Settings;

// Constant data of the main program.
extern const char* const TitleText;   // "GLOBRIX 2.0"
extern const char* const CreditLine;  // 58 characters
