// The map reader: ".MP3" full records, ".MP0" compact records, ".MP1" text.
#include "mapdata/map_reader.h"

#include <bit>
#include <cstring>

#include "control/arguments.h"
#include "control/settings.h"
#include "mapdata/plain_decimal.h"
#include "platform/dos_files.h"
#include "platform/runtime.h"
#include "platform/words.h"
#include "projection/mercator.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"
#include "screen/console.h"

const char* const MapExtensions[4] = {".???", ".MP3", ".MP0", ".MP1"};
bool FastMapRoads = true;

static_assert(BulkBlocks * CompactRecordsPerBlock <= UINT16_MAX,
              "RecordCount holds the records of a bulk read");

namespace {

constexpr double Hundredth = 0.01;

// A name that carries its own drive or directory is looked for only there.
bool HasDirectoryPart(std::string_view name) { return name.find_first_of(":\\/") != std::string_view::npos; }

}  // namespace

// Trig for the projection in force, so that drawing needs none per point.
void FillDerivedFields(MapPoint& point) {
  switch (Projection.Projection) {
    case Mercator: FillDerivedFieldsAs<Mercator>(point); break;
    case Lambert: FillDerivedFieldsAs<Lambert>(point); break;
    case Orthographic: FillDerivedFieldsAs<Orthographic>(point); break;
    default: break;
  }
}

namespace {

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
  if (NextRecord(CompactRecordBytes, CompactRecordsPerBlock))
    DecodeCompactRecord(reader.MapBuffer + (reader.RecordIndex - 1) * CompactRecordBytes, point);
  FillDerivedFields(point);
}

// --- Text maps read from the block ----------------------------------------------
// The same lines as TextReadLn gives: LF, CR and CR LF end a line, Ctrl-Z ends
// the data, a line keeps its first 255 characters.

constexpr char CtrlZ = 26;
constexpr int MaxLine = 255;

// Makes sure a byte is in the block unless the data has ended.
bool FillTextBlock(MapReaderState& reader) {
  if (reader.TextAtEnd) return false;
  if (reader.TextPos < reader.TextLength) return true;
  int32_t got = 0;
  int16_t code = FileRead(reader.BinaryFile, reader.MapBuffer, MapBufferBytes, &got);
  if (code != IoOk) RunError(code);
  reader.TextPos = 0;
  reader.TextLength = got;
  if (got == 0) reader.TextAtEnd = true;
  return got > 0;
}

bool PeekTextByte(MapReaderState& reader, char& c) {
  if (!FillTextBlock(reader)) return false;
  c = char(reader.MapBuffer[reader.TextPos]);
  if (c == CtrlZ) {
    reader.TextAtEnd = true;
    return false;
  }
  return true;
}

bool TextBlockAtEnd(MapReaderState& reader) {
  char c;
  return !PeekTextByte(reader, c);
}

// A line that runs over the end of the block, byte by byte into LineBuffer.
int SlowTextLine(MapReaderState& reader, int length) {
  char c;
  while (PeekTextByte(reader, c)) {
    ++reader.TextPos;
    if (c == '\n') break;
    if (c == '\r') {
      if (PeekTextByte(reader, c) && c == '\n') ++reader.TextPos;
      break;
    }
    if (length < MaxLine) reader.LineBuffer[length++] = c;
  }
  return length;
}

// The first byte from i on that could end a line (a control code up to
// Ctrl-Z), or stop: eight bytes at a time, then one by one.
int32_t LineEndCandidate(const char* block, int32_t i, int32_t stop) {
  static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
  constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  for (; i + 8 <= stop; i += 8) {
    uint64_t word;
    std::memcpy(&word, block + i, sizeof word);
    // The lowest byte below CtrlZ + 1 sets the lowest flag exactly.
    const uint64_t flags = (word - Ones * (CtrlZ + 1)) & ~word & Highs;
    if (flags != 0) return i + std::countr_zero(flags) / 8;
  }
  while (i < stop && uint8_t(block[i]) > uint8_t(CtrlZ)) ++i;
  return i;
}

// The next line, in place in the block when it ends there.
void NextTextLine(MapReaderState& reader, const char*& line, int& length) {
  const char* block = reinterpret_cast<const char*>(reader.MapBuffer);
  const int32_t start = reader.TextPos;
  const int32_t stop = reader.TextLength;
  int32_t i = LineEndCandidate(block, start, stop);
  while (i < stop && block[i] != '\n' && block[i] != '\r' && block[i] != CtrlZ)
    i = LineEndCandidate(block, i + 1, stop);
  // In place when the line and the byte after a CR are both in the block.
  if (i < stop && !(block[i] == '\r' && i + 1 == stop)) {
    line = block + start;
    length = i - start < MaxLine ? i - start : MaxLine;
    if (block[i] == CtrlZ) {
      reader.TextPos = i;
      reader.TextAtEnd = true;
    } else {
      reader.TextPos = i + 1;
      if (block[i] == '\r' && block[i + 1] == '\n') reader.TextPos = i + 2;
    }
    return;
  }
  length = i - start < MaxLine ? i - start : MaxLine;
  std::memcpy(reader.LineBuffer, block + start, size_t(length));
  reader.TextPos = i;
  line = reader.LineBuffer;
  length = SlowTextLine(reader, length);
}

bool IsBlank(char c) { return c == ' '; }

// The full reader on a line: the CommandBuffer, TrimUpper, ReadNumber.
void ReadLineNumbers(const char* line, int length, MapPoint& point) {
  Settings.CommandBuffer = std::string_view(line, size_t(length));
  TrimUpper(Settings.CommandBuffer);
  Settings.ReadPos = 1;
  point.Lat = ReadNumber();
  point.Lon = ReadNumber();
}

// The first two words of a trimmed line as plain decimals; false when either
// is anything else.
bool ReadPlainNumbers(const char* p, const char* end, MapPoint& point) {
  double lat = 0, lon = NoNumber;
  p = ReadPlainDecimalWord(p, end, lat);
  if (p == nullptr) return false;
  while (p < end && IsBlank(*p)) ++p;
  if (p < end && ReadPlainDecimalWord(p, end, lon) == nullptr) return false;
  point.Lat = float(lat);
  point.Lon = float(lon);
  return true;
}

void ReadTextFieldsFromBlock(MapPoint& point) {
  MapReaderState& reader = Settings.MapReader;
  point.StartsLine = reader.FirstTextPoint ? 1 : 0;
  reader.FirstTextPoint = false;
  const char* line = nullptr;
  int length = 0;
  const char* begin = nullptr;
  const char* end = nullptr;
  for (;;) {
    reader.EndOfData = TextBlockAtEnd(reader);
    if (reader.EndOfData) break;
    NextTextLine(reader, line, length);
    begin = line;
    end = line + length;
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    reader.AnyLine = true;
    if (begin < end) break;
    point.StartsLine = 1;
    reader.LastLineEmpty = true;
  }
  if (reader.EndOfData) {
    point.Lat = NoNumber;
    point.Lon = NoNumber;
  } else {
    reader.LastLine = std::string_view(line, size_t(length));
    reader.LastLineEmpty = false;
    if (!ReadPlainNumbers(begin, end, point)) ReadLineNumbers(line, length, point);
  }
}

void ReadTextPointFromBlock(MapPoint& point) {
  ReadTextFieldsFromBlock(point);
  FillDerivedFields(point);
}

// The next line when it ends within the block (the byte after a CR too):
// its start and length as NextTextLine gives them, and the position after
// its end; false when it does not, or when the block holds no further byte.
bool LineInBlock(const MapReaderState& reader, int32_t& start, int& length, int32_t& after) {
  const char* block = reinterpret_cast<const char*>(reader.MapBuffer);
  start = reader.TextPos;
  const int32_t stop = reader.TextLength;
  if (start >= stop || block[start] == CtrlZ) return false;
  int32_t i = LineEndCandidate(block, start, stop);
  while (i < stop && block[i] != '\n' && block[i] != '\r' && block[i] != CtrlZ)
    i = LineEndCandidate(block, i + 1, stop);
  if (i >= stop || block[i] == CtrlZ || (block[i] == '\r' && i + 1 == stop)) return false;
  length = i - start < MaxLine ? i - start : MaxLine;
  after = i + 1;
  if (block[i] == '\r' && block[i + 1] == '\n') after = i + 2;
  return true;
}

// Leaves the CommandBuffer and ReadPos as reading line by line leaves them:
// the last line read, positioned after the two numbers of the last point.
void SettleCommandBuffer() {
  MapReaderState& reader = Settings.MapReader;
  if (!reader.AnyLine) return;
  if (!reader.LastLine.Empty()) {  // a point was read: its line and position
    Settings.CommandBuffer = reader.LastLine;
    TrimUpper(Settings.CommandBuffer);
    Settings.ReadPos = 1;
    NextWord();
    NextWord();
  }
  if (reader.LastLineEmpty) Settings.CommandBuffer.Clear();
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

namespace {

// Opens name as the reader's kind wants it.
int16_t OpenAs(MapReaderState& reader, const String255& name) {
  return reader.Kind == TextLines && !reader.TextInBlock ? TextOpen(reader.TextFile, name)
                                                         : FileOpen(reader.BinaryFile, name, OpenRead);
}

// Opens the file in the current directory or else in the first map
// directory that has it: the open itself is the search.
bool OpenLocated(MapReaderState& reader, const String255& name) {
  if (OpenAs(reader, name) == IoOk) return true;
  if (HasDirectoryPart(name)) return false;
  int dirs = Settings.MapDirCount < MaxMapDirs ? Settings.MapDirCount : MaxMapDirs;
  for (int i = 0; i < dirs; i++)
    if (OpenAs(reader, PlaceInDirectory(Settings.MapDirs[i], name)) == IoOk) return true;
  return false;
}

bool OpenMapFileNamed(const String255& name);

// Closes what OpenMapFileNamed opened, as if it had not.
void DropOpenedMap() {
  MapReaderState& reader = Settings.MapReader;
  if (reader.Kind == TextLines && !reader.TextInBlock)
    TextClose(reader.TextFile);
  else if (FileIsOpen(reader.BinaryFile))
    (void)FileClose(reader.BinaryFile);  // opened for reading only: its close loses nothing
}

}  // namespace

bool OpenMapFile(String255 name) {
  // The extensions tried in turn see each directory as one lookup would:
  // by its kept names, looked at once after the search; a directory that
  // changed meanwhile has the search run again.
  HoldDirectoryNames(LookAtRelease);
  bool opened = OpenMapFileNamed(name);
  if (ReleaseDirectoryNames()) return opened;
  if (opened) DropOpenedMap();
  HoldDirectoryNames(LookFirst);
  opened = OpenMapFileNamed(name);
  (void)ReleaseDirectoryNames();  // looked at first: these names held
  return opened;
}

namespace {

bool OpenMapFileWithExtension(const String255& name);

bool OpenMapFileNamed(const String255& name) {
  if (HasExtension(name)) return OpenMapFileWithExtension(name);
  // A name too long to take an extension names no map file.
  if (name.Length() + 4 > String255::Capacity()) return false;
  String255 candidate = name;
  for (int kind = FullRecords; kind <= TextLines; kind++) {
    candidate.Len = name.Len;
    candidate.Append(MapExtensions[kind]);
    if (OpenMapFileWithExtension(candidate)) return true;
  }
  return false;
}

bool OpenMapFileWithExtension(const String255& name) {
  MapReaderState& reader = Settings.MapReader;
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
  reader.TextInBlock = reader.Kind == TextLines && FastMapRoads;
  if (!OpenLocated(reader, name)) return false;
  reader.TextAtEnd = false;
  reader.TextPos = 0;
  reader.TextLength = 0;
  reader.LastLineEmpty = false;
  reader.AnyLine = false;
  reader.LastLine.Clear();
  reader.RecordIndex = 0;
  reader.RecordCount = 0;
  reader.InBulk = false;
  reader.EndOfData = false;
  reader.FirstTextPoint = true;
  return true;
}

}  // namespace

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
    case FullRecords: ReadFullRecord(point); break;
    case CompactRecords: ReadCompactRecord(point); break;
    case TextLines:
      if (Settings.MapReader.TextInBlock)
        ReadTextPointFromBlock(point);
      else
        ReadTextPoint(point);
      break;
    default: Settings.MapReader.EndOfData = true; break;
  }
}

void ReadTextPointFields(MapPoint& point) { ReadTextFieldsFromBlock(point); }

bool TakeTextRunPoint(MapPoint& point, int32_t& lineStart) {
  // The point as ReadTextFieldsFromBlock reads it, or not at all.
  MapReaderState& reader = Settings.MapReader;
  const char* block = reinterpret_cast<const char*>(reader.MapBuffer);
  const int32_t from = reader.TextPos;
  const bool first = reader.FirstTextPoint, lastEmpty = reader.LastLineEmpty, anyLine = reader.AnyLine;
  point.StartsLine = first ? 1 : 0;
  int32_t start = 0, after = 0;
  int length = 0;
  const char* begin = nullptr;
  const char* end = nullptr;
  bool found = false;
  while (LineInBlock(reader, start, length, after)) {
    reader.TextPos = after;
    begin = block + start;
    end = begin + length;
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    reader.AnyLine = true;
    if (begin < end) {
      found = true;
      break;
    }
    point.StartsLine = 1;
    reader.LastLineEmpty = true;
  }
  if (!found || !ReadPlainNumbers(begin, end, point)) {
    reader.TextPos = from;
    reader.FirstTextPoint = first;
    reader.LastLineEmpty = lastEmpty;
    reader.AnyLine = anyLine;
    return false;
  }
  reader.FirstTextPoint = false;
  reader.LastLineEmpty = false;
  lineStart = start;
  return true;
}

void SettleTextRunAt(int32_t lineStart) {
  MapReaderState& reader = Settings.MapReader;
  const char* block = reinterpret_cast<const char*>(reader.MapBuffer);
  // A line of a run ends within the block.
  int32_t i = LineEndCandidate(block, lineStart, reader.TextLength);
  while (i < reader.TextLength && block[i] != '\n' && block[i] != '\r' && block[i] != CtrlZ)
    i = LineEndCandidate(block, i + 1, reader.TextLength);
  reader.LastLine =
      std::string_view(block + lineStart, size_t(i - lineStart < MaxLine ? i - lineStart : MaxLine));
  reader.LastLineEmpty = false;
}

void CloseMapFile() {
  MapReaderState& reader = Settings.MapReader;
  if (reader.Kind == TextLines && !reader.TextInBlock) {
    TextClose(reader.TextFile);
    return;
  }
  if (reader.Kind == TextLines) SettleCommandBuffer();
  if (reader.Kind != Illegal && FileIsOpen(reader.BinaryFile)) {
    int16_t code = FileClose(reader.BinaryFile);
    if (code != IoOk) RunError(code);
  }
}

void DecodeCompactRecord(const uint8_t* record, MapPoint& point) {
  int16_t a = int16_t(LittleWord(record));
  int16_t b = int16_t(LittleWord(record + 2));
  point.Lon = float(a * Hundredth);
  if (b >= LineStartMarker) {
    point.StartsLine = 1;
    point.Lat = float((b - LineStartMarker) * Hundredth);
  } else {
    point.StartsLine = 0;
    point.Lat = float(b * Hundredth);
  }
}

int NextMapRecords(const uint8_t*& records) {
  MapReaderState& reader = Settings.MapReader;
  const int recordBytes = reader.Kind == FullRecords ? FullRecordBytes : CompactRecordBytes;
  if (reader.RecordIndex >= reader.RecordCount) {
    // Whole blocks hold whole records, so only the file's end cuts a record.
    int32_t got = 0;
    int16_t code = FileRead(reader.BinaryFile, reader.BulkBuffer, int32_t(sizeof reader.BulkBuffer), &got);
    if (code != IoOk) RunError(code);
    reader.RecordCount = uint16_t(got / recordBytes);
    reader.RecordIndex = 0;
    reader.InBulk = true;
  }
  reader.EndOfData = reader.RecordCount == 0;
  records = (reader.InBulk ? reader.BulkBuffer : reader.MapBuffer) + reader.RecordIndex * recordBytes;
  return reader.RecordCount - reader.RecordIndex;
}
