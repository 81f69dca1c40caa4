// Map points and the map reader's state, shared by the reader, the drawing
// and ViewerSettings (which holds the reader's record).
#pragma once

#include <cstdint>

#include "platform/dos_files.h"
#include "platform/pstring.h"

enum MapFileKind : uint8_t {
  Illegal = 0,         // ".???", never matched
  FullRecords = 1,     // ".MP3", 25-byte records
  CompactRecords = 2,  // ".MP0", 4-byte records
  TextLines = 3,       // ".MP1", one point per text line
};

// One map point; in memory and in ".MP3" files 25 bytes, packed, little-endian.
#pragma pack(push, 1)
struct MapPoint {
  uint8_t StartsLine;  // 0: continues the current line; else starts a new one
  float Lon;           // longitude, degrees east
  float Lat;           // latitude, degrees north
  float MercatorY;     // MercatorOrdinate(Lat)
  float SphereX;       // cos(Lat) cos(Lon)
  float SphereY;       // cos(Lat) sin(Lon)
  float SphereZ;       // sin(Lat)
};
#pragma pack(pop)
static_assert(sizeof(MapPoint) == 25, "MapPoint is 25 bytes");

constexpr int MapBufferBytes = 37000;  // 1480 full or 9250 compact records
// Drawing straight from the file reads seven blocks at a time: fewer calls to
// the host, and still within a core's second-level cache (and RecordCount).
constexpr int BulkBlocks = 7;

// The reader's module state (the MapReader field of ViewerSettings).
struct MapReaderState {
  MapFileKind Kind;                                            // format of the open file
  DosFile BinaryFile;                                          // open for FullRecords and CompactRecords
  DosTextFile TextFile;                                        // open for TextLines
  alignas(4) uint8_t MapBuffer[MapBufferBytes];                // one block of records
  uint16_t RecordIndex;                                        // records of the block handed out
  uint16_t RecordCount;                                        // records the block holds
  bool EndOfData;                                              // ReadMapPoint found no point left
  bool FirstTextPoint;                                         // the next text point starts a line
  bool InBulk;                                                 // the current block is BulkBuffer's
  alignas(4) uint8_t BulkBuffer[BulkBlocks * MapBufferBytes];  // blocks read at once
  // The text format read straight from the block (FastMapRoads):
  bool TextInBlock;      // the text file is read into MapBuffer
  bool TextAtEnd;        // end of file or Ctrl-Z reached
  int32_t TextPos;       // next unread byte of the block
  int32_t TextLength;    // bytes the block holds
  char LineBuffer[255];  // a line that runs over the block's end
  String255 LastLine;    // the last non-empty line, as read
  bool LastLineEmpty;    // the last line read was empty
  bool AnyLine;          // a line has been read
};
