// The map reader: opens one map file of any of the three formats, gives its
// bounds and hands out its points one at a time. Its state is
// Settings.MapReader; one map file is open at a time.
#pragma once

#include "mapdata/map_types.h"
#include "mapdata/plain_decimal.h"
#include "platform/pstring.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"

// Extension of each MapFileKind; entry 0 is never matched.
extern const char* const MapExtensions[4];

constexpr int FullRecordBytes = 25;
constexpr int CompactRecordBytes = 4;
constexpr int FullRecordsPerBlock = MapBufferBytes / FullRecordBytes;        // 1480
constexpr int CompactRecordsPerBlock = MapBufferBytes / CompactRecordBytes;  // 9250
constexpr int16_t LineStartMarker = 20000;  // compact latitudes at or above start a line

// Opens a map file for reading. A name without extension is tried as ".MP3",
// ".MP0" and ".MP1" in turn, each in the current directory and then in the
// map directories. False when no file was found (no message) or when the
// extension is not one of the three (with a message).
bool OpenMapFile(String255 name);
// True when the file can be opened; a file found in a map directory replaces
// name by the directory-prefixed name.
bool LocateMapFile(String255& name);
// The file's bounds in degrees; call once, right after OpenMapFile.
void ReadMapBounds(float& west, float& south, float& east, float& north);
// The next point, or EndOfData set (the point then carries no data).
void ReadMapPoint(MapPoint& point);
void CloseMapFile();

// The fast roads: text maps read from the block with a fast number reader,
// and the binary formats drawn straight from the block. Both give what the
// point-by-point roads give; false selects the latter (tests compare them).
extern bool FastMapRoads;

// For drawing straight from the block (binary formats): loads the next
// blocks when the current ones are used up (BulkBlocks at a time) and
// returns how many records are left from RecordIndex on, with records
// pointing at the first of them; 0 at the end, with EndOfData set. The
// caller moves RecordIndex on past the records it takes.
int NextMapRecords(const uint8_t*& records);
// The fields of a compact record (StartsLine, Lon, Lat), without the derived ones.
void DecodeCompactRecord(const uint8_t* record, MapPoint& point);
// The derived fields for the projection in force, as ReadMapPoint fills them.
void FillDerivedFields(MapPoint& point);
// The same for projection Kind, inline for a drawing loop of that projection.
template <ProjectionKind Kind>
inline void FillDerivedFieldsAs(MapPoint& point) {
  if constexpr (Kind == Mercator || Kind == Lambert) {
    point.MercatorY = MercatorOrdinate(point.Lat);
  } else if constexpr (Kind == Orthographic) {
    // The record is packed: its fields cannot be bound to references.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ToSphere(point.Lon, point.Lat, x, y, z);
    point.SphereX = x;
    point.SphereY = y;
    point.SphereZ = z;
  }
}
// ReadMapPoint for a text file read from the block (TextInBlock), without
// the derived fields: the drawing fills them for the points it projects.
void ReadTextPointFields(MapPoint& point);

// One point of a run as ReadTextPointFields would give it, when its lines
// lie whole in the block (TextInBlock) and it holds plain decimals, with
// the start of its line in the block; false, the reader unchanged, when the
// next line is left to ReadTextPointFields (so are the block's end and the
// data's).
bool TakeTextRunPoint(MapPoint& point, int32_t& lineStart);
// Leaves the reader as if the point whose line starts at lineStart (within
// the block, from the current run) had been the last read.
void SettleTextRunAt(int32_t lineStart);

inline bool IsTextBlank(char c) { return c == ' '; }

// The common line of a text map read in one scan: [blanks] number blanks
// number [blanks], then LF or CR, within the first 255 characters and with
// the byte after a CR in the block too. Its numbers, and the position after
// its end; false for every other line, which TakeTextRunPoint then reads.
// Every line taken here is one that TakeTextRunPoint takes with the same
// numbers: the scan stops at the first byte that could make a difference.
inline bool PlainTextLine(const char* block, int32_t start, int32_t stop, double& lat, double& lon,
                          int32_t& after) {
  constexpr int32_t MaxLine = 255;
  const char* const limit = block + (stop - start > MaxLine ? start + MaxLine : stop);
  const char* p = block + start;
  while (p < limit && IsTextBlank(*p)) ++p;
  p = ScanPlainDecimal(p, limit, lat, IsTextBlank);
  if (p == nullptr) return false;
  while (p < limit && IsTextBlank(*p)) ++p;
  p = ScanPlainDecimal(p, limit, lon, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
  if (p == nullptr) return false;
  while (p < limit && IsTextBlank(*p)) ++p;
  // p may be the limit itself: a line of exactly 255 characters.
  const int32_t at = int32_t(p - block);
  if (at >= stop) return false;
  if (*p == '\n') {
    after = at + 1;
    return true;
  }
  if (*p != '\r' || at + 1 >= stop) return false;
  after = block[at + 1] == '\n' ? at + 2 : at + 1;
  return true;
}

// Text points in a run, for drawing them as the binary formats' records are
// drawn: up to most points, as TakeTextRunPoint takes them, each handed to
// take(k, lon, lat, startsLine) in order, with lineStarts[k] the start of
// point k's line in the block. The common lines are read here, inline, in
// one scan each. Returns the points taken; the reader stands after the
// last of them, as SettleTextRunAt leaves it. The lines stay in the block
// until the next read.
template <typename Take>
inline int ReadTextRun(MapReaderState& reader, Take&& take, int32_t* lineStarts, int most) {
  const char* const block = reinterpret_cast<const char*>(reader.MapBuffer);
  const int32_t stop = reader.TextLength;
  int32_t pos = reader.TextPos;  // after the last point taken
  bool first = reader.FirstTextPoint;
  bool inlineSince = false;  // points read here since the reader's state was last set
  int n = 0;
  while (n < most) {
    // Empty lines before the point start its line.
    uint8_t startsLine = first ? 1 : 0;
    int32_t start = pos;
    for (;;) {
      if (start < stop && block[start] == '\n') {
        ++start;
      } else if (start + 1 < stop && block[start] == '\r') {
        start += block[start + 1] == '\n' ? 2 : 1;
      } else {
        break;
      }
      startsLine = 1;
    }
    double lat = 0, lon = 0;
    int32_t after = 0;
    if (PlainTextLine(block, start, stop, lat, lon, after)) {
      lineStarts[n] = start;
      take(n, float(lon), float(lat), startsLine);
      ++n;
      pos = after;
      first = false;
      inlineSince = true;
      continue;
    }
    // Any other line, from the last point on, as the reader takes it.
    reader.TextPos = pos;
    if (inlineSince) {
      reader.FirstTextPoint = false;
      reader.AnyLine = true;
      reader.LastLineEmpty = false;
      inlineSince = false;
    }
    MapPoint point;
    if (!TakeTextRunPoint(point, lineStarts[n])) break;
    take(n, point.Lon, point.Lat, point.StartsLine);
    ++n;
    pos = reader.TextPos;
    first = false;
  }
  reader.TextPos = pos;
  if (inlineSince) {
    reader.FirstTextPoint = false;
    reader.AnyLine = true;
  }
  if (n > 0) SettleTextRunAt(lineStarts[n - 1]);
  return n;
}
