// The drawing loop: window test, projection of the visible points from the
// values the reader cached, segments between consecutive visible points.
#include "mapdata/map_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "control/settings.h"
#include "mapdata/map_reader.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/workers.h"
#include "projection/azimuthal.h"
#include "projection/lambert.h"
#include "projection/orthographic.h"
#include "projection/projection_state.h"
#include "projection/window.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

constexpr float HiddenDepth = -0.00001f;
constexpr uint16_t FinalColour = 15;

// Strictly inside the window. Quiet comparisons: a damaged record's NaN is
// simply outside and raises no invalid-operation flag.
bool InsideWindow(const MapWindow& w, float lon, float lat) {
  return std::isless(w.West, lon) && std::isless(lon, w.East) && std::isless(w.South, lat) &&
         std::isless(lat, w.North);
}

bool InsideWindow(const MapPoint& point) { return InsideWindow(Projection.Window, point.Lon, point.Lat); }

// Projects a point that passed the window test; false when the projection
// itself hides it (beyond 85 degrees in Mercator, far side of the globe) or
// when the cached values of a damaged ".MP3" record give no finite point.
// One instance per projection, so that a drawing loop holds only its own.
template <ProjectionKind Kind>
[[gnu::always_inline]] inline bool ProjectAs(const MapPoint& point, float& x, float& y) {
  if constexpr (Kind == None) {
    x = point.Lon;
    y = point.Lat;
    return true;
  } else if constexpr (Kind == Mercator) {
    x = point.Lon;
    y = point.MercatorY;
    return std::fabs(point.Lat) <= MercatorLatLimit && std::isfinite(y);
  } else if constexpr (Kind == Orthographic) {
    float depth = 0;
    RotateToView(point.SphereX, point.SphereY, point.SphereZ, x, y, depth);
    return std::isgreater(depth, HiddenDepth) && std::isfinite(x) && std::isfinite(y);
  } else if constexpr (Kind == Lambert) {
    LambertFromMercator(point.Lon, point.MercatorY, x, y);
    return std::isfinite(point.MercatorY) && std::isfinite(x) && std::isfinite(y);
  } else if constexpr (Kind == AzimuthalNorth) {
    AzimuthalXY(point.Lon, point.Lat, x, y);
    return std::isfinite(x) && std::isfinite(y);
  } else {
    AzimuthalXY(float(180.0 - point.Lon), -point.Lat, x, y);
    return std::isfinite(x) && std::isfinite(y);
  }
}

bool ProjectMapPoint(const MapPoint& point, float& x, float& y) {
  switch (Projection.Projection) {
    case None: return ProjectAs<None>(point, x, y);
    case Mercator: return ProjectAs<Mercator>(point, x, y);
    case Orthographic: return ProjectAs<Orthographic>(point, x, y);
    case Lambert: return ProjectAs<Lambert>(point, x, y);
    case AzimuthalNorth: return ProjectAs<AzimuthalNorth>(point, x, y);
    case AzimuthalSouth: return ProjectAs<AzimuthalSouth>(point, x, y);
  }
  return false;
}

bool FileOutsideWindow(float west, float south, float east, float north) {
  const MapWindow& w = Projection.Window;
  return std::isgreater(west, w.East) || std::isless(east, w.West) || std::isgreater(south, w.North) ||
         std::isless(north, w.South);
}

// The segment's projected ends for the vector copy of the screen.
void HandFineSegment(float x1, float y1, float x2, float y2) {
  HandFineEnds(FineScreenX(x1), FineScreenY(y1), FineScreenX(x2), FineScreenY(y2));
}

// The point-by-point road: ReadMapPoint, then the point.
void DrawPointByPoint(bool blink) {
  MapPoint point = {};
  int16_t screenX = 0, screenY = 0, prevX = 0, prevY = 0;
  float x = 0, y = 0, prevProjectedX = 0, prevProjectedY = 0;  // projected, for HandFineEnds
  bool prevVisible = false;
  uint8_t counter = 0;
  ReadMapPoint(point);
  while (!Settings.MapReader.EndOfData) {
    counter++;
    bool visible = InsideWindow(point);
    if (visible) {
      visible = ProjectMapPoint(point, x, y);
      screenX = ScreenX(x);
      screenY = ScreenY(y);
      if (point.StartsLine == 0 && prevVisible && visible) {
        if (FineLinesWanted()) HandFineSegment(prevProjectedX, prevProjectedY, x, y);
        Line(prevX, prevY, screenX, screenY);
      }
    }
    if (counter == 0 && blink) BusyIndicator(IndicatorToggle);
    prevX = screenX;
    prevY = screenY;
    prevProjectedX = x;
    prevProjectedY = y;
    prevVisible = visible;
    Settings.Interrupted = CheckQuitKey();
    if (Settings.Interrupted) break;
    ReadMapPoint(point);
  }
}

// The fast roads: straight from the block for the binary formats, the
// reader's points for text. Per point they do what DrawPointByPoint does, in
// the same order, with the screen mapping fixed once for the file.
struct BlockDrawing {
  ScreenMapping Mapping;  // the pixel mapping, fixed while the file is drawn
  MapWindow Window;       // the window, fixed likewise
  bool Blink;             // the busy indicator blinks
  // Kept between runs of records:
  uint8_t Counter = 0;  // points so far, modulo 256
  bool PrevVisible = false;
  int16_t X = 0, Y = 0;                  // the last visible point's pixel
  float ProjectedX = 0, ProjectedY = 0;  // and its projected point, for HandFineEnds
  // The line to the last visible point drew its pixel, and nothing has been
  // drawn since: a line from there to the same pixel would change nothing.
  bool EndDrawn = false;
};

float FloatAt(const uint8_t* bytes) {
  float value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// A point inside the window, projected ahead of its drawing, and the
// visible records after it that continue its line on its pixel (Repeats):
// at full resolution most records are such, and drawing one changes
// nothing unless the busy indicator has blinked since the pixel was drawn.
struct ProjectedRecord {
  uint16_t Index;  // within the run of records
  uint16_t Repeats;
  bool Visible;  // after the projection
  bool StartsLine;
  int16_t X, Y;  // its pixel, when visible
};
static_assert(sizeof(ProjectedRecord) == 10, "a narrow record keeps the first pass in the first-level cache");

// Records taken at a time: the projected ones stay within the first-level
// cache, and a long gap spans several blinks.
constexpr int RunRecords = 2048;
static_assert(RunRecords <= UINT16_MAX, "an index within the run is 16 bits");

// The projected points of a run's records, kept only for the vector copy.
struct FineRun {
  float X[RunRecords];
  float Y[RunRecords];
};

// Draws a projected point as DrawPointByPoint does: the segment from the
// last visible point, unless this one starts a line. At full resolution most
// segments join two points of the same pixel: one that the line before has
// just drawn (endDrawn) is left alone, unless the vector copy wants every
// segment. The caller keeps prevVisible and endDrawn in its own locals.
template <bool Fine>
inline void DrawProjected(BlockDrawing& d, const ProjectedRecord& r, float fineX, float fineY,
                          bool& prevVisible, bool& endDrawn) {
  if (r.Visible) {
    if (!r.StartsLine && prevVisible) {
      if constexpr (Fine) {
        HandFineSegment(d.ProjectedX, d.ProjectedY, fineX, fineY);
        Line(d.X, d.Y, r.X, r.Y);
      } else if (!(endDrawn && r.X == d.X && r.Y == d.Y)) {
        Line(d.X, d.Y, r.X, r.Y);
      }
      endDrawn = true;
    } else {
      endDrawn = false;
    }
    d.X = r.X;
    d.Y = r.Y;
    if constexpr (Fine) {
      d.ProjectedX = fineX;
      d.ProjectedY = fineY;
    }
  }
  prevVisible = r.Visible;
}

// The first pass over a run: the window test of every record and the
// projection of those inside. Projecting is pure, so it can run ahead of the
// drawing; done in a loop of its own, the long arithmetic chains of
// successive points overlap, where the line drawn between two points would
// otherwise make each wait for the one before. A visible record that
// continues the line of the record just before on the same pixel is only
// counted, and one that the projection hides is left out like a record
// outside the window (not for the vector copy, which gets every segment);
// the run's first visible record is always kept, as the record before it
// lies in another run.
template <ProjectionKind Kind, bool Fine>
[[gnu::always_inline]] inline void KeepProjected(const BlockDrawing& d, const MapPoint& point, int i,
                                                 ProjectedRecord* out, int& n, int& next, FineRun* fine) {
  float x = 0, y = 0;
  // A point the projection hides gets no pixel: it is never drawn to or
  // from (the next point starts afresh). A visible point is finite: its
  // coordinates lie strictly inside the window, and every projection
  // keeps finite input finite or hides it.
  const bool visible = ProjectAs<Kind>(point, x, y);
  const int16_t px = visible ? MappedFiniteX(d.Mapping, x) : int16_t(0);
  const int16_t py = visible ? MappedFiniteY(d.Mapping, y) : int16_t(0);
  if constexpr (!Fine) {
    // A point the projection hides is drawn as one outside the window is:
    // it only breaks the line (the far side of the globe is half its points).
    if (!visible) {
      next = -1;
      return;
    }
    if (next == i && point.StartsLine == 0 && px == out[n - 1].X && py == out[n - 1].Y) {
      ++out[n - 1].Repeats;
      next = i + 1;
      return;
    }
  } else {
    fine->X[n] = x;
    fine->Y[n] = y;
  }
  out[n++] = {uint16_t(i), 0, visible, point.StartsLine != 0, px, py};
  next = visible ? i + 1 : -1;
}

template <ProjectionKind Kind, bool Full, bool Fine>
int ProjectRun(const BlockDrawing& d, const uint8_t* records, int count, ProjectedRecord* out,
               FineRun* fine) {
  const float west = d.Window.West, east = d.Window.East, south = d.Window.South, north = d.Window.North;
  int n = 0;
  int next = -1;  // the index right after the last kept visible record and its repeats, else -1
  for (int i = 0; i < count; ++i) {
    MapPoint point;
    if constexpr (Full) {
      // Most records of a view lie outside its window: the latitude, which
      // rejects a view of one hemisphere, is tested first.
      const uint8_t* record = records + i * FullRecordBytes;
      const float lat = FloatAt(record + offsetof(MapPoint, Lat));
      if (!(std::isless(south, lat) && std::isless(lat, north))) continue;
      const float lon = FloatAt(record + offsetof(MapPoint, Lon));
      if (!(std::isless(west, lon) && std::isless(lon, east))) continue;
      std::memcpy(&point, record, FullRecordBytes);
    } else {
      DecodeCompactRecord(records + i * CompactRecordBytes, point);
      if (!InsideWindow(d.Window, point.Lon, point.Lat)) continue;
      FillDerivedFieldsAs<Kind>(point);  // only a visible point needs its trig
    }
    KeepProjected<Kind, Fine>(d, point, i, out, n, next, fine);
  }
  return n;
}

// The same for text points, read from the block in the same loop: only a
// point inside the window gets its derived fields. Returns the points read.
// Flattened: in a loop this long the compiler would otherwise call the
// projection's helpers out of line.
template <ProjectionKind Kind, bool Fine>
[[gnu::flatten]] int ProjectTextRun(const BlockDrawing& d, int32_t* lineStarts, ProjectedRecord* out,
                                    int& visible, FineRun* fine) {
  int n = 0;
  int next = -1;
  const MapWindow w = d.Window;
  const int count = ReadTextRun(
      Settings.MapReader,
      [&](int i, float lon, float lat, uint8_t startsLine) {
        if (!InsideWindow(w, lon, lat)) return;
        MapPoint point;
        point.StartsLine = startsLine;
        point.Lon = lon;
        point.Lat = lat;
        FillDerivedFieldsAs<Kind>(point);
        KeepProjected<Kind, Fine>(d, point, i, out, n, next, fine);
      },
      lineStarts, RunRecords);
  visible = n;
  return count;
}

// The busy indicator after a point; true when a key check is due. Clears
// untouched when either may draw. The counter is the caller's local copy,
// so that it stays in a register.
inline bool AfterPoint(const BlockDrawing& d, uint8_t& counter, bool& untouched) {
  if (++counter == 0 && d.Blink) {
    BusyIndicator(IndicatorToggle);
    untouched = false;
  }
  if (!KeyCheckDue()) return false;
  untouched = false;
  return true;
}

// The second pass: per record what DrawPointByPoint does, in the same order,
// from point next on (record is the first record at or after it, or the one
// whose repeats it is among). Between two visible records nothing is drawn
// but the busy indicator, so while no key waits (the flag is down when the
// gap begins) a gap costs its blinks and one look at the keys; a key that
// comes during the gap is seen at its end, a few microseconds later. A
// record's repeats are taken alike: each draws its pixel only when a blink
// came after the pixel was drawn.
// The key check itself is the caller's: the run stops where it is due, with
// next and record where it goes on. A check can wait for a key, or give the
// browser its turn, which unwinds the stack there; this loop stays out of
// it. False once the run is drawn.
template <bool Fine>
bool DrawRun(BlockDrawing& d, const ProjectedRecord* projected, const FineRun* fine, int visible, int count,
             int& next, int& record) {
  uint8_t counter = d.Counter;
  bool prevVisible = d.PrevVisible;
  bool endDrawn = d.EndDrawn;
  int i = next;
  int j = record;
  auto pause = [&](int at, int atRecord) {
    d.Counter = counter;
    d.PrevVisible = prevVisible;
    d.EndDrawn = endDrawn;
    next = at;
    record = atRecord;
    return true;
  };
  int repeats = 0;  // of record j - 1, still to take
  if (j < visible && i > projected[j].Index) {
    repeats = projected[j].Index + projected[j].Repeats - i + 1;
    ++j;
  }
  for (;; ++j) {
    if (repeats > 0 && !KeyCheckDue()) {
      // Up to the next blink the pixel is drawn once at most; after the
      // blink the next repeat draws it again.
      i += repeats;
      while (repeats > 0) {
        if (!endDrawn) {
          Line(d.X, d.Y, d.X, d.Y);
          endDrawn = true;
        }
        const int toBlink = d.Blink ? 256 - counter : repeats + 1;
        if (toBlink > repeats) {
          counter = uint8_t(counter + repeats);
          break;
        }
        counter = 0;
        repeats -= toBlink;
        BusyIndicator(IndicatorToggle);
        endDrawn = false;
      }
      repeats = 0;
      // The last repeat's look at the keys, as AfterPoint takes it.
      if (KeyCheckDue()) {
        endDrawn = false;
        return pause(i, j - 1);
      }
    }
    for (; repeats > 0; --repeats) {
      if (!endDrawn) {
        Line(d.X, d.Y, d.X, d.Y);
        endDrawn = true;
      }
      ++i;
      if (AfterPoint(d, counter, endDrawn)) return pause(i, j - 1);
    }
    const int gapEnd = j < visible ? projected[j].Index : count;
    if (i < gapEnd) {
      prevVisible = false;
      endDrawn = false;
      if (!KeyCheckDue()) {
        const int total = counter + (gapEnd - i);
        // Two blinks with nothing drawn between them undo each other; the
        // vector copy keeps every one.
        const int wraps = Fine ? total >> 8 : (total >> 8) & 1;
        if (d.Blink)
          for (int k = 0; k < wraps; ++k) BusyIndicator(IndicatorToggle);
        counter = uint8_t(total);
        i = gapEnd;
        if (KeyCheckDue()) return pause(i, j);
      } else {
        for (; i < gapEnd; ++i)
          if (AfterPoint(d, counter, endDrawn)) return pause(i + 1, j);
      }
    }
    if (j == visible) break;
    const ProjectedRecord& r = projected[j];
    if constexpr (Fine)
      DrawProjected<true>(d, r, fine->X[j], fine->Y[j], prevVisible, endDrawn);
    else
      DrawProjected<false>(d, r, 0, 0, prevVisible, endDrawn);
    ++i;
    repeats = r.Repeats;
    if (AfterPoint(d, counter, endDrawn)) return pause(i, j);
  }
  d.Counter = counter;
  d.PrevVisible = prevVisible;
  d.EndDrawn = endDrawn;
  next = count;
  return false;
}

// Draws the records of one block, a run at a time; true when the user stopped.
template <ProjectionKind Kind, bool Full, bool Fine>
bool DrawBlockRecordsAs(BlockDrawing& d, const uint8_t* records, int count, int& taken) {
  const int recordBytes = Full ? FullRecordBytes : CompactRecordBytes;
  ProjectedRecord projected[RunRecords];
  static FineRun fine;  // only the vector copy's road uses it
  for (int first = 0; first < count; first += RunRecords) {
    const int length = count - first < RunRecords ? count - first : RunRecords;
    const uint8_t* run = records + first * recordBytes;
    const int visible = ProjectRun<Kind, Full, Fine>(d, run, length, projected, &fine);
    int done = 0, record = 0;
    while (DrawRun<Fine>(d, projected, &fine, visible, length, done, record)) {
      if (CheckQuitKey()) {
        taken = first + done;
        return true;
      }
    }
  }
  taken = count;
  return false;
}

template <ProjectionKind Kind, bool Full>
bool DrawBlockRecords(BlockDrawing& d, const uint8_t* records, int count, int& taken) {
  return FineLinesWanted() ? DrawBlockRecordsAs<Kind, Full, true>(d, records, count, taken)
                           : DrawBlockRecordsAs<Kind, Full, false>(d, records, count, taken);
}

// The records of one block through the loop of the projection in force.
bool DrawRecords(BlockDrawing& d, bool full, const uint8_t* records, int count, int& taken) {
  switch (Projection.Projection) {
#define GLOBRIX_RECORDS(kind)                                            \
  case kind:                                                             \
    return full ? DrawBlockRecords<kind, true>(d, records, count, taken) \
                : DrawBlockRecords<kind, false>(d, records, count, taken);
    GLOBRIX_RECORDS(None)
    GLOBRIX_RECORDS(Mercator)
    GLOBRIX_RECORDS(Orthographic)
    GLOBRIX_RECORDS(Lambert)
    GLOBRIX_RECORDS(AzimuthalNorth)
    GLOBRIX_RECORDS(AzimuthalSouth)
#undef GLOBRIX_RECORDS
  }
  taken = count;
  return false;
}

// --- The first pass on several threads, for large ".MP3" files ----------
//
// The records after the file's first block are taken in chunks of whole
// bulk blocks, so that each run of a chunk is a run that drawing block by
// block takes. Workers project the chunks ahead (ProjectRun), each into a
// slot of the reserve; the second pass takes them in order on the program's
// thread, as DrawBlockRecordsAs does its runs. Whatever the pass leaves (a
// chunk that keeps more records than a slot holds, everything after a stop
// of the pass) is drawn on the program's thread alone, and whatever the
// file does not give as planned (a short or failed read) is left to the
// reader, which meets it as it would have without the pass.

constexpr int PassBlockRecords = BulkBlocks * FullRecordsPerBlock;              // 10360
constexpr int RunsPerBlock = (PassBlockRecords + RunRecords - 1) / RunRecords;  // 6
constexpr int ChunkBlocks = 6;                                                  // 62160 records
constexpr int ChunkRecords = ChunkBlocks * PassBlockRecords;
constexpr int ChunkRuns = ChunkBlocks * RunsPerBlock;
constexpr int MinPassChunks = 2;  // a smaller file is drawn on one thread
// Projected records a slot holds: a quarter of a chunk, where full-resolution
// coastlines keep a few in a hundred.
constexpr int SlotRecords = MaxPassThreads > 1 ? 16384 : 1;
constexpr int ReserveSlots = MaxPassThreads > 1 ? MaxPassSlots : 1;

// One chunk's projected runs.
struct ChunkSlot {
  int Runs;                    // runs projected
  bool Ended;                  // the file gave less than planned at run Runs
  uint16_t Kept[ChunkRuns];    // projected records of each run
  uint16_t Length[ChunkRuns];  // records of each run
  ProjectedRecord Records[SlotRecords];
};

// The fixed reserve of the pass, outside the heap budget: only the pages a
// pass writes are ever backed by memory.
struct PassReserve {
  ChunkSlot Slots[ReserveSlots];
  alignas(4) uint8_t Input[MaxPassThreads][RunRecords * FullRecordBytes];  // one run read, per thread
};
PassReserve Reserve;

struct FirstPass {
  BlockDrawing View;  // the mapping and the window, for the workers
  const DosFile* File;
  int64_t Base;     // the file position of the pass's first record
  int32_t Records;  // records planned, from the file's size
  int Chunks;
  int Slots;
};

// The records of run r of a chunk (from the pass's first record), false
// past the planned end.
bool RunOfChunk(const FirstPass& pass, int chunk, int r, int32_t& first, int& count) {
  const int32_t blockFirst = int32_t(chunk) * ChunkRecords + (r / RunsPerBlock) * PassBlockRecords;
  first = blockFirst + (r % RunsPerBlock) * RunRecords;
  const int32_t end = std::min(std::min(blockFirst + PassBlockRecords, first + RunRecords), pass.Records);
  count = int(end - first);
  return count > 0;
}

// The run of the block that starts at record first (a run's start).
int RunAt(const FirstPass& pass, int32_t first) {
  const int32_t blockEnd = (first / PassBlockRecords + 1) * PassBlockRecords;
  return int(std::min(std::min(blockEnd, first + RunRecords), pass.Records) - first);
}

bool ReadRun(const FirstPass& pass, int32_t first, int count, uint8_t* input) {
  int32_t got = 0;
  const int32_t bytes = count * FullRecordBytes;
  return FileReadAt(*pass.File, pass.Base + int64_t(first) * FullRecordBytes, input, bytes, &got) == IoOk &&
         got == bytes;
}

template <ProjectionKind Kind>
void MakeChunk(void* context, int item, int slot, int thread) {
  const FirstPass& pass = *static_cast<const FirstPass*>(context);
  ChunkSlot& s = Reserve.Slots[slot];
  uint8_t* input = Reserve.Input[thread];
  s.Runs = 0;
  s.Ended = false;
  int used = 0;
  int32_t first = 0;
  int count = 0;
  for (int r = 0; r < ChunkRuns && RunOfChunk(pass, item, r, first, count); ++r) {
    // A full slot or a stopped pass leaves the rest to the drawing.
    if (used + count > SlotRecords || PassStopping()) return;
    if (!ReadRun(pass, first, count, input)) {
      s.Ended = true;
      return;
    }
    const int kept = ProjectRun<Kind, true, false>(pass.View, input, count, s.Records + used, nullptr);
    s.Kept[r] = uint16_t(kept);
    s.Length[r] = uint16_t(count);
    used += kept;
    s.Runs = r + 1;
  }
}

enum class PassResult : uint8_t { Stopped, HandedOver };

// Records from first (a run's start) up to end drawn on this thread alone,
// run by run; at a short or failed read the reader takes over there.
template <ProjectionKind Kind>
PassResult DrawAlone(BlockDrawing& d, const FirstPass& pass, int32_t& first, int32_t end) {
  uint8_t* input = Reserve.Input[0];
  while (first < end) {
    const int count = RunAt(pass, first);
    if (!ReadRun(pass, first, count, input)) return PassResult::HandedOver;
    int taken = 0;
    if (DrawBlockRecordsAs<Kind, true, false>(d, input, count, taken)) {
      first += taken;
      return PassResult::Stopped;
    }
    first += count;
  }
  return PassResult::HandedOver;
}

// The second pass over the chunks that the workers project; drawn tells
// how many of the pass's records were taken.
template <ProjectionKind Kind>
PassResult DrawChunks(BlockDrawing& d, const FirstPass& pass, int32_t& drawn) {
  int32_t next = 0;  // the next record to draw
  for (int chunk = 0; chunk < pass.Chunks; ++chunk) {
    if (!TakePassItem(chunk)) break;
    const ChunkSlot& s = Reserve.Slots[chunk % pass.Slots];
    const ProjectedRecord* projected = s.Records;
    for (int r = 0; r < s.Runs; ++r) {
      int done = 0, record = 0;
      while (DrawRun<false>(d, projected, nullptr, s.Kept[r], s.Length[r], done, record)) {
        if (CheckQuitKey()) {
          drawn = next + done;
          return PassResult::Stopped;
        }
      }
      next += s.Length[r];
      projected += s.Kept[r];
      // Stopped for the heap's shortage hook, which may have taken the fast
      // trig table back: the runs after this one are projected anew.
      if (PassStopping()) break;
    }
    if (s.Ended) {
      drawn = next;
      return PassResult::HandedOver;
    }
    if (PassStopping()) break;
    const int32_t chunkEnd = std::min(int32_t(chunk + 1) * ChunkRecords, pass.Records);
    if (next < chunkEnd) {
      const PassResult alone = DrawAlone<Kind>(d, pass, next, chunkEnd);
      if (alone == PassResult::Stopped || next < chunkEnd) {
        drawn = next;
        return alone;
      }
    }
    ReleasePassItem(chunk);
  }
  EndPass();
  const PassResult rest = DrawAlone<Kind>(d, pass, next, pass.Records);
  drawn = next;
  return rest;
}

enum class PassTaken : uint8_t { No, Stopped, Drawn };

// The rest of a large ".MP3" file through the pass, when threads are there
// for it. Afterwards the reader goes on from the first record not drawn.
template <ProjectionKind Kind>
PassTaken DrawWithPassAs(BlockDrawing& d) {
  MapReaderState& reader = Settings.MapReader;
  DosFile& file = reader.BinaryFile;
  // A small file has come to its end with the first block: no call to the
  // host at all. Below the pass's size one look at the size is all.
  if (!file.Regular || file.AtEnd) return PassTaken::No;
  constexpr int64_t SmallestPass =
      int64_t(MinPassChunks - 1) * ChunkRecords * FullRecordBytes + MapBufferBytes;
  int32_t position = 0, size = 0;
  if (FileSize(file, &size) != IoOk || size <= SmallestPass) return PassTaken::No;
  if (FilePos(file, &position) != IoOk || size <= position) return PassTaken::No;
  FirstPass pass{d, &file, position, (size - position) / FullRecordBytes, 0, 0};
  pass.Chunks = int((pass.Records + ChunkRecords - 1) / ChunkRecords);
  if (pass.Chunks < MinPassChunks || PassThreads() < 2) return PassTaken::No;
  pass.Slots = std::min(ReserveSlots, 2 * PassThreads());
  if (BeginPass(pass.Chunks, pass.Slots, MakeChunk<Kind>, &pass) < 2) return PassTaken::No;
  int32_t drawn = 0;
  const PassResult result = DrawChunks<Kind>(d, pass, drawn);
  EndPass();  // no worker reads the file or the reserve from here on
  if (result == PassResult::Stopped) return PassTaken::Stopped;
  const int16_t code = FileSeek(file, int32_t(pass.Base + int64_t(drawn) * FullRecordBytes));
  if (code != IoOk) RunError(code);
  reader.RecordIndex = 0;
  reader.RecordCount = 0;
  return PassTaken::Drawn;
}

PassTaken DrawWithPass(BlockDrawing& d) {
  switch (Projection.Projection) {
    case None: return DrawWithPassAs<None>(d);
    case Mercator: return DrawWithPassAs<Mercator>(d);
    case Orthographic: return DrawWithPassAs<Orthographic>(d);
    case Lambert: return DrawWithPassAs<Lambert>(d);
    case AzimuthalNorth: return DrawWithPassAs<AzimuthalNorth>(d);
    case AzimuthalSouth: return DrawWithPassAs<AzimuthalSouth>(d);
  }
  return PassTaken::No;
}

void DrawFromBlocks(bool blink) {
  MapReaderState& reader = Settings.MapReader;
  BlockDrawing d{CurrentScreenMapping(), Projection.Window, blink};
  const bool full = reader.Kind == FullRecords;
  bool passTried = !full || FineLinesWanted();  // the vector copy's road keeps one thread
  bool anyPoint = false;
  const uint8_t* records = nullptr;
  for (;;) {
    if (!passTried && reader.RecordIndex >= reader.RecordCount) {
      passTried = true;
      const PassTaken taken = DrawWithPass(d);
      if (taken == PassTaken::Stopped) {
        Settings.Interrupted = true;
        return;
      }
      anyPoint = anyPoint || taken == PassTaken::Drawn;
    }
    const int left = NextMapRecords(records);
    if (left <= 0) break;
    anyPoint = true;
    int taken = 0;
    const bool stopped = DrawRecords(d, full, records, left, taken);
    reader.RecordIndex = uint16_t(reader.RecordIndex + taken);
    if (stopped) {
      Settings.Interrupted = true;
      return;
    }
  }
  if (anyPoint) Settings.Interrupted = false;
}

// A text point inside the window, projected and drawn.
template <ProjectionKind Kind>
inline void DrawTextPoint(BlockDrawing& d, const MapPoint& point, bool& prevVisible, bool& endDrawn) {
  float x = 0, y = 0;
  const bool visible = ProjectAs<Kind>(point, x, y);
  const ProjectedRecord r = {0,
                             0,
                             visible,
                             point.StartsLine != 0,
                             visible ? MappedFiniteX(d.Mapping, x) : int16_t(0),
                             visible ? MappedFiniteY(d.Mapping, y) : int16_t(0)};
  if (FineLinesWanted())
    DrawProjected<true>(d, r, x, y, prevVisible, endDrawn);
  else
    DrawProjected<false>(d, r, x, y, prevVisible, endDrawn);
}

// One text point through the point-by-point reader, drawn; true when the
// user stops or the data has ended.
template <ProjectionKind Kind>
bool DrawOneTextPoint(BlockDrawing& d, bool inBlock) {
  MapPoint point = {};
  if (inBlock)
    ReadTextPointFields(point);
  else
    ReadMapPoint(point);
  if (Settings.MapReader.EndOfData) return true;
  if (InsideWindow(d.Window, point.Lon, point.Lat)) {
    if (inBlock) FillDerivedFields(point);  // only a point inside the window needs them
    DrawTextPoint<Kind>(d, point, d.PrevVisible, d.EndDrawn);
  } else {
    d.PrevVisible = false;
  }
  Settings.Interrupted = AfterPoint(d, d.Counter, d.EndDrawn) && CheckQuitKey();
  return Settings.Interrupted;
}

// Text maps on the fast road: runs of plain points from the block, drawn as
// the binary formats' records are, and every other point one at a time.
template <ProjectionKind Kind, bool Fine>
void DrawTextPointsAs(BlockDrawing& d) {
  const bool inBlock = Settings.MapReader.TextInBlock;
  int32_t lineStarts[RunRecords];
  ProjectedRecord projected[RunRecords];
  static FineRun fine;  // only the vector copy's road uses it
  for (;;) {
    int visible = 0;
    const int count = inBlock ? ProjectTextRun<Kind, Fine>(d, lineStarts, projected, visible, &fine) : 0;
    if (count == 0) {
      if (DrawOneTextPoint<Kind>(d, inBlock)) return;
      continue;
    }
    int done = 0, record = 0;
    while (DrawRun<Fine>(d, projected, &fine, visible, count, done, record)) {
      if (CheckQuitKey()) {
        SettleTextRunAt(lineStarts[done - 1]);  // the reader as if it had stopped there
        Settings.Interrupted = true;
        return;
      }
    }
    Settings.Interrupted = false;
  }
}

void DrawTextPoints(bool blink) {
  BlockDrawing d{CurrentScreenMapping(), Projection.Window, blink};
  switch (Projection.Projection) {
#define GLOBRIX_TEXT(kind) \
  case kind: return FineLinesWanted() ? DrawTextPointsAs<kind, true>(d) : DrawTextPointsAs<kind, false>(d);
    GLOBRIX_TEXT(None)
    GLOBRIX_TEXT(Mercator)
    GLOBRIX_TEXT(Orthographic)
    GLOBRIX_TEXT(Lambert)
    GLOBRIX_TEXT(AzimuthalNorth)
    GLOBRIX_TEXT(AzimuthalSouth)
#undef GLOBRIX_TEXT
  }
}

void DrawPoints(bool blink) {
  const MapFileKind kind = Settings.MapReader.Kind;
  if (!FastMapRoads)
    DrawPointByPoint(blink);
  else if (kind == FullRecords || kind == CompactRecords)
    DrawFromBlocks(blink);
  else
    DrawTextPoints(blink);
}

}  // namespace

void DrawMapFile(String255 name, bool blink) {
  SetColor(Screen.DrawColour);
  if (!OpenMapFile(name)) {
    String255 message = "Map file ";
    message.Append(name);
    message.Append(" not found");
    ShowFileError(message);
    return;
  }
  float west = 0, south = 0, east = 0, north = 0;
  ReadMapBounds(west, south, east, north);
  if (!Settings.Checking && !FileOutsideWindow(west, south, east, north)) DrawPoints(blink);
  CloseMapFile();
  SetColor(FinalColour);
}

void LimitMercatorWindow(float& savedSouth, float& savedNorth) {
  MapWindow& w = Projection.Window;
  savedSouth = w.South;
  savedNorth = w.North;
  if (Projection.Projection == Mercator) {
    w.South = MaxSingle(w.South, -MercatorLatLimit);
    w.North = MinSingle(w.North, MercatorLatLimit);
  }
  if (std::fabs(double(w.North) - w.South) < 0.00001) w.North = float(w.North + 1.0);
}
