// The map reader: opens one map file of any of the three formats, gives its
// bounds and hands out its points one at a time. Its state is
// Settings.MapReader; one map file is open at a time.
#pragma once

#include "mapdata/map_types.h"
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

// Where a text point's line lies in the block.
struct TextLineRef {
  int32_t Start;
  int16_t Length;
};
// Text points in a run, for drawing them as the binary formats' records are
// drawn (TextInBlock): up to most points, as ReadTextPointFields gives them,
// as long as their lines lie whole in the block and hold plain decimals;
// every other line is left to ReadTextPointFields, as are the block's end
// and the data's. lines[k] is point k's line. The reader stands after the
// last point taken; SettleTextRunAt(lines[k]) leaves it as if point k had
// been the last read, for a drawing stopped there. The lines stay in the
// block until the next read.
int NextTextRun(MapPoint* points, TextLineRef* lines, int most);
void SettleTextRunAt(const TextLineRef& line);
