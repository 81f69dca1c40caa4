// The map reader: ".MP3" full records, ".MP0" compact records, ".MP1" text.
#include "mapdata/map_reader.h"

#include <cstring>

#include "control/arguments.h"
#include "control/settings.h"
#include "platform/dos_files.h"
#include "platform/runtime.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"
#include "screen/console.h"

const char* const MapExtensions[4] = {".???", ".MP3", ".MP0", ".MP1"};

namespace {

constexpr double Hundredth = 0.01;

bool CanOpen(std::string_view name) {
  DosFile probe;
  if (FileOpen(probe, name, OpenRead) != IoOk) return false;
  FileClose(probe);
  return true;
}

// A name that carries its own drive or directory is looked for only there.
bool HasDirectoryPart(std::string_view name) {
  return name.find_first_of(":\\/") != std::string_view::npos;
}

// Trig for the projection in force, so that drawing needs none per point.
void FillDerivedFields(MapPoint& point) {
  switch (Projection.Projection) {
    case Mercator:
    case Lambert:
      point.MercatorY = MercatorOrdinate(point.Lat);
      break;
    case Orthographic: {
      // The record is packed: its fields cannot be bound to references.
      float x = 0.0f, y = 0.0f, z = 0.0f;
      ToSphere(point.Lon, point.Lat, x, y, z);
      point.SphereX = x;
      point.SphereY = y;
      point.SphereZ = z;
      break;
    }
    default:
      break;
  }
}

// Loads the next block when the current one is used up; false at the end.
bool NextRecord(int recordBytes, int recordsPerBlock) {
  MapReaderState& reader = Settings.MapReader;
  if (reader.RecordIndex >= reader.RecordCount) {
    int32_t got = 0;
    int16_t code = FileRead(reader.BinaryFile, reader.MapBuffer, recordsPerBlock * recordBytes, &got);
    if (code != IoOk) RunError(code);
    reader.RecordCount = uint16_t(got / recordBytes);  // a trailing part-record is ignored
    reader.RecordIndex = 0;
  }
  reader.EndOfData = reader.RecordCount == 0;
  reader.RecordIndex++;
  return !reader.EndOfData;
}

void ReadFullRecord(MapPoint& point) {
  MapReaderState& reader = Settings.MapReader;
  if (!NextRecord(FullRecordBytes, FullRecordsPerBlock)) return;
  std::memcpy(&point, reader.MapBuffer + (reader.RecordIndex - 1) * FullRecordBytes, FullRecordBytes);
}

void ReadCompactRecord(MapPoint& point) {
  MapReaderState& reader = Settings.MapReader;
  if (NextRecord(CompactRecordBytes, CompactRecordsPerBlock)) {
    const uint8_t* record = reader.MapBuffer + (reader.RecordIndex - 1) * CompactRecordBytes;
    int16_t a = int16_t(uint16_t(record[0] | (record[1] << 8)));
    int16_t b = int16_t(uint16_t(record[2] | (record[3] << 8)));
    point.Lon = float(a * Hundredth);
    if (b >= LineStartMarker) {
      point.StartsLine = 1;
      point.Lat = float((b - LineStartMarker) * Hundredth);
    } else {
      point.StartsLine = 0;
      point.Lat = float(b * Hundredth);
    }
  }
  FillDerivedFields(point);
}

void ReadTextPoint(MapPoint& point) {
  MapReaderState& reader = Settings.MapReader;
  point.StartsLine = reader.FirstTextPoint ? 1 : 0;
  reader.FirstTextPoint = false;
  do {
    reader.EndOfData = TextEof(reader.TextFile);
    if (!reader.EndOfData) {
      TextReadLn(reader.TextFile, Settings.CommandBuffer);
      TrimUpper(Settings.CommandBuffer);
      if (Settings.CommandBuffer.Empty()) point.StartsLine = 1;
    }
  } while (!reader.EndOfData && Settings.CommandBuffer.Empty());
  if (reader.EndOfData) {
    point.Lat = NoNumber;
    point.Lon = NoNumber;
  } else {
    Settings.ReadPos = 1;
    point.Lat = ReadNumber();
    point.Lon = ReadNumber();
  }
  FillDerivedFields(point);
}

}  // namespace

bool LocateMapFile(String255& name) {
  if (CanOpen(name)) return true;
  if (HasDirectoryPart(name)) return false;
  int dirs = Settings.MapDirCount < MaxMapDirs ? Settings.MapDirCount : MaxMapDirs;
  for (int i = 0; i < dirs; i++) {
    String255 candidate = PlaceInDirectory(Settings.MapDirs[i], name);
    if (CanOpen(candidate)) {
      name = candidate;
      return true;
    }
  }
  return false;
}

bool OpenMapFile(String255 name) {
  MapReaderState& reader = Settings.MapReader;
  if (!HasExtension(name)) {
    // A name too long to take an extension names no map file; so every
    // candidate below has one, and the search goes one level deep.
    if (name.Length() + 4 > String255::Capacity()) return false;
    for (int kind = FullRecords; kind <= TextLines; kind++) {
      String255 candidate = name;
      candidate.Append(MapExtensions[kind]);
      if (OpenMapFile(candidate)) return true;
    }
    return false;
  }
  // The extension runs from the first dot of the whole name, directories included.
  std::string_view extension = name.View().substr(name.View().find('.'), 4);
  reader.Kind = Illegal;
  for (int kind = FullRecords; kind <= TextLines; kind++) {
    if (extension == MapExtensions[kind]) reader.Kind = MapFileKind(kind);
  }
  if (reader.Kind == Illegal) {
    String255 message = "Illegal map file extension ";
    message.Append(name);
    ShowError(message);
    return false;
  }
  if (!LocateMapFile(name)) return false;
  int16_t code = reader.Kind == TextLines ? TextOpen(reader.TextFile, name)
                                          : FileOpen(reader.BinaryFile, name, OpenRead);
  if (code != IoOk) return false;  // gone since it was located
  reader.RecordIndex = 0;
  reader.RecordCount = 0;
  reader.EndOfData = false;
  reader.FirstTextPoint = true;
  return true;
}

void ReadMapBounds(float& west, float& south, float& east, float& north) {
  MapPoint point = {};
  switch (Settings.MapReader.Kind) {
    case FullRecords:
      // The header's singles sit where a point keeps Lon, Lat, MercatorY, SphereX.
      ReadMapPoint(point);
      west = point.Lon;
      south = point.Lat;
      east = point.MercatorY;
      north = point.SphereX;
      break;
    case CompactRecords:
      ReadMapPoint(point);
      west = point.Lon;
      south = point.Lat;
      ReadMapPoint(point);
      east = point.Lon;
      north = point.Lat;
      break;
    default:
      west = -180;
      south = -90;
      east = 180;
      north = 90;
      break;
  }
}

void ReadMapPoint(MapPoint& point) {
  switch (Settings.MapReader.Kind) {
    case FullRecords:
      ReadFullRecord(point);
      break;
    case CompactRecords:
      ReadCompactRecord(point);
      break;
    case TextLines:
      ReadTextPoint(point);
      break;
    default:
      Settings.MapReader.EndOfData = true;
      break;
  }
}

void CloseMapFile() {
  MapReaderState& reader = Settings.MapReader;
  switch (reader.Kind) {
    case FullRecords:
    case CompactRecords:
      if (FileIsOpen(reader.BinaryFile)) {
        int16_t code = FileClose(reader.BinaryFile);
        if (code != IoOk) RunError(code);
      }
      break;
    case TextLines:
      TextClose(reader.TextFile);
      break;
    default:
      break;
  }
}
