// Large ".MP3" files drawn with the first pass on several threads against
// the same files on one thread: the same picture, messages, stop and busy
// indicator, whatever the projection, the keys, the file's end, the records
// a chunk keeps or the memory the heap has left.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "control/session.h"
#include "control/settings.h"
#include "mapdata/map_drawing.h"
#include "mapdata/map_reader.h"
#include "mapdata_fixture.h"
#include "platform/backend.h"
#include "platform/dos_files_ops.h"
#include "platform/graph_internal.h"
#include "platform/heap.h"
#include "platform/keyboard_internal.h"
#include "platform/transcript.h"
#include "platform/workers.h"
#include "projection/fast_trig.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"

namespace {

using testkit::FixturePoint;

// Coast-like lines over the whole globe: many points to a pixel, as at full
// resolution, with now and then a long step. Past four chunks of records.
std::vector<FixturePoint> Coasts(FixtureRandom& r, size_t count) {
  std::vector<FixturePoint> points;
  points.reserve(count);
  while (points.size() < count) {
    double lon = r.Between(-185, 185), lat = r.Between(-89, 89);
    const int length = 50 + int(r.Next() % 4000);
    for (int i = 0; i < length && points.size() < count; ++i) {
      points.push_back({i == 0, lon, lat});
      const double step = r.Next() % 500 == 0 ? 4 : 0.03;
      lon += r.Between(-step, step);
      lat = std::clamp(lat + r.Between(-step, step), -89.9, 89.9);
    }
  }
  return points;
}

// Zigzags of one point per pixel or more: every record is kept.
std::vector<FixturePoint> DistinctPixels(size_t count) {
  std::vector<FixturePoint> points;
  for (size_t i = 0; i < count; ++i) {
    const double lon = -179 + double(i % 300) * 1.19;
    const double lat = -80 + double((i / 300) % 300) * 0.55 + (i % 2 ? 0.3 : 0);
    points.push_back({i % 300 == 0, lon, lat});
  }
  return points;
}

constexpr size_t LargeFile = 270000;  // the first block, then between four and five chunks

// A few damaged records: they break lines on every road alike.
std::string WithDamage(std::string bytes, FixtureRandom& r) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 0; k < 200; ++k) {
    const size_t record = 1 + r.Next() % (bytes.size() / 25 - 1);
    std::memcpy(&bytes[record * 25 + 1 + 4 * (r.Next() % 6)], &nan, 4);
  }
  return bytes;
}

// A display that looks for keys at every point and types keys at the look
// numbered StopAt: a key that comes while a given point is drawn.
struct TypedAtPoint {
  int Looks = 0;
  int StopAt = 0;
  std::string Keys;
  bool RefuseNextAllocation = false;  // and the quit question's memory is refused
};
TypedAtPoint Typing;

const DisplayBackend TypingDisplay = {
    .Name = "typing",
    .Configured = [] { return true; },
    .Open = [](int) { return true; },
    .Close = [] {},
    .Pump = [] {},
    .Present = [] {},
    .Wait = [](int) {},
    .RaiseKeyCheckAfter = [](int) { return true; },
    .Delay = [](unsigned) {},
    .KeyWhenNoneQueued = [] { return KeyEsc; },
    .LookForKeys =
        [] {
          RaiseKeyCheckFromTimer();  // the next point looks again
          if (++Typing.Looks != Typing.StopAt) return true;
          for (char key : Typing.Keys) PushKey(uint8_t(key));
          if (Typing.RefuseNextAllocation) SetAllocFailure(1);
          return true;
        },
    .EventGapMs = 5,
    .Watched = false,
};

// What the reads of the map file find: the file seems to end after
// VisibleBytes, whatever its size says.
int64_t VisibleBytes = 0;

int64_t ClampedRead(int handle, void* buffer, size_t count) {
  const int64_t at = HostFileOps.Seek(handle, 0, SEEK_CUR);
  if (at >= VisibleBytes) return 0;
  return HostFileOps.Read(handle, buffer, std::min<size_t>(count, size_t(VisibleBytes - at)));
}

int64_t ClampedReadAt(int handle, void* buffer, size_t count, int64_t offset) {
  if (offset >= VisibleBytes) return 0;
  return HostFileOps.ReadAt(handle, buffer, std::min<size_t>(count, size_t(VisibleBytes - offset)), offset);
}

// Reads at a position fail from VisibleBytes on, as on a bad disk; the
// reader's own reads still get the data.
int64_t FailingReadAt(int handle, void* buffer, size_t count, int64_t offset) {
  if (offset + int64_t(count) > VisibleBytes) {
    errno = EIO;
    return -1;
  }
  return HostFileOps.ReadAt(handle, buffer, count, offset);
}

struct Outcome {
  std::vector<uint8_t> Picture;
  std::vector<std::string> Messages;
  bool Interrupted = false;
  bool IndicatorShown = false;
  int Passes = 0;  // passes begun with workers
};

class ThreadedPassTest : public MapdataTest {
 protected:
  void SetUp() override {
    MapdataTest::SetUp();
    StopVectorCopy();  // its road keeps one thread
    FastMapRoads = true;
  }

  void TearDown() override {
    SetPassThreads(0);
    if (&Display() != &HeadlessDisplay) StopDisplay();
    FileOps = HostFileOps;
    SetAllocFailure(0);
    SetShortageHook(nullptr);
    FreeTrigTable();
    MapdataTest::TearDown();
  }

  // Draws name with threads; keys typed at point stopAt (0: none).
  Outcome DrawWith(const std::string& name, int threads, int stopAt = 0, const std::string& keys = "") {
    SetPassThreads(threads);
    ResetKeyboard();
    Typing = TypedAtPoint{0, stopAt, keys, Typing.RefuseNextAllocation};
    if (stopAt > 0) {
      EXPECT_TRUE(StartDisplay(TypingDisplay, 1));
    }
    ClearMessage();
    ClearScreen();
    TranscriptClose();
    std::remove(TranscriptPath.c_str());
    TranscriptOpen(TranscriptPath);
    Settings.Interrupted = false;
    Screen.IndicatorShown = false;
    const int begun = PassesBegun();
    DrawMapFile(String255(name), true);
    if (stopAt > 0) StopDisplay();
    Outcome o;
    o.Passes = PassesBegun() - begun;
    o.Picture = testkit::Snapshot();
    o.Messages = Messages();
    o.Interrupted = Settings.Interrupted;
    o.IndicatorShown = Screen.IndicatorShown;
    if (Screen.IndicatorShown) BusyIndicator(IndicatorRemove);
    SetPassThreads(0);
    return o;
  }

  static void ExpectSame(const Outcome& one, const Outcome& several, const std::string& what) {
    EXPECT_TRUE(one.Picture == several.Picture)
        << what << ": " << testkit::LitPixels(one.Picture) << " lit on one thread, "
        << testkit::LitPixels(several.Picture) << " on several";
    EXPECT_EQ(one.Messages, several.Messages) << what;
    EXPECT_EQ(one.Interrupted, several.Interrupted) << what;
    EXPECT_EQ(one.IndicatorShown, several.IndicatorShown) << what;
  }

  // The outcome on one thread, then the same on 2, 4 and 8, where a file
  // of this size is drawn with the pass unless stopped before it begins.
  Outcome ExpectSameOnEveryCount(const std::string& name, const std::string& what, int stopAt = 0,
                                 const std::string& keys = "", int passes = 1) {
    const Outcome one = DrawWith(name, 1, stopAt, keys);
    EXPECT_EQ(one.Passes, 0) << what;
    for (int threads : {2, 4, 8}) {
      const std::string with = what + ", " + std::to_string(threads) + " threads";
      const Outcome several = DrawWith(name, threads, stopAt, keys);
      ExpectSame(one, several, with);
      EXPECT_EQ(several.Passes, passes) << with;
    }
    return one;
  }
};

TEST_F(ThreadedPassTest, EveryProjectionDrawsAsOnOneThread) {
  FixtureRandom r{2024};
  testkit::WriteFile(Dir + "/COAST.MP3",
                     WithDamage(testkit::Mp3Bytes({-180, -90, 180, 90}, Coasts(r, LargeFile)), r));
  for (bool table : {false, true}) {
    if (table) {
      LoadTrigTable(std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN");
      ASSERT_TRUE(Projection.FastTrig);
    }
    for (const ViewCase& v : EveryView) {
      Frame(v.Kind, v.Window, v.MidLon, v.MidLat);
      const std::string what = "projection " + std::to_string(int(v.Kind)) + (table ? " table" : "");
      const Outcome one = ExpectSameOnEveryCount("COAST.MP3", what);
      EXPECT_GT(testkit::LitPixels(one.Picture), 1000) << what;
      EXPECT_FALSE(one.Interrupted) << what;
    }
  }
}

// A key typed while any part of the file is drawn (its first block, the
// first chunk, one further on, the last) stops, pauses or goes on at the
// same point; after a stop the next drawing is whole again.
TEST_F(ThreadedPassTest, KeysStopOrPauseAtTheSamePointAnywhere) {
  FixtureRandom r{99};
  testkit::WriteFile(Dir + "/KEYS.MP3", testkit::Mp3Bytes({-180, -90, 180, 90}, Coasts(r, LargeFile)));
  Frame(None, {-200, 200, -80, 80});
  const uint32_t blocks = HeapBlocksInUse();
  const Outcome whole = DrawWith("KEYS.MP3", 1);
  struct KeyCase {
    const char* Keys;
    bool Stops;
  };
  const KeyCase keyCases[] = {{"Qy", true}, {"\x1by", true}, {"Qn", false}, {"xz", false}, {"xQy", true}};
  for (int stopAt : {700, 30000, 150000, 265000})
    for (const KeyCase& k : keyCases) {
      const std::string what = std::string("keys ") + k.Keys + " at point " + std::to_string(stopAt);
      const bool beforePass = stopAt < FullRecordsPerBlock && k.Stops;  // within the first block
      const Outcome one = ExpectSameOnEveryCount("KEYS.MP3", what, stopAt, k.Keys, beforePass ? 0 : 1);
      EXPECT_EQ(one.Interrupted, k.Stops) << what;
      EXPECT_EQ(one.Picture == whole.Picture, !k.Stops) << what;
    }
  ExpectSame(whole, DrawWith("KEYS.MP3", 4), "drawn whole after the stops");
  EXPECT_EQ(HeapBlocksInUse(), blocks);
}

// A file that ends in part of a record, and one that ends while it is
// drawn (its size still says more): both end as on one thread, where the
// reader meets the end.
TEST_F(ThreadedPassTest, AFileCutShortEndsAsOnOneThread) {
  FixtureRandom r{5};
  const std::string bytes = testkit::Mp3Bytes({-180, -90, 180, 90}, Coasts(r, LargeFile));
  testkit::WriteFile(Dir + "/PART.MP3", bytes + std::string("\x01\x02\x03", 3));
  Frame(Mercator, {-150, 170, -85, 85});
  ExpectSameOnEveryCount("PART.MP3", "a part-record at the end");

  // The end comes in the third chunk, inside a record and inside a run.
  VisibleBytes = int64_t(1480 + 2 * 62160 + 5000) * 25 + 7;
  testkit::WriteFile(Dir + "/CUT.MP3", bytes.substr(0, size_t(VisibleBytes)));
  const Outcome cut = DrawWith("CUT.MP3", 1);
  FileOps.Read = ClampedRead;
  FileOps.ReadAt = ClampedReadAt;
  testkit::WriteFile(Dir + "/ENDS.MP3", bytes);
  const Outcome one = ExpectSameOnEveryCount("ENDS.MP3", "a file that ends while drawn");
  ExpectSame(cut, one, "the file cut at that point");
  ExpectSameOnEveryCount("ENDS.MP3", "stopped in the last chunk read", 128000, "Qy");

  // A read of the pass that fails leaves the rest to the reader, whose
  // reads decide: here they get the data, and the whole file is drawn.
  FileOps = HostFileOps;
  const Outcome whole = DrawWith("ENDS.MP3", 1);
  FileOps.ReadAt = FailingReadAt;
  ExpectSame(whole, DrawWith("ENDS.MP3", 4), "the pass's reads failing from the third chunk on");
  EXPECT_GT(testkit::LitPixels(whole.Picture), testkit::LitPixels(cut.Picture));
}

// Chunks whose records all fall on pixels of their own keep more than a
// slot holds: the rest of such a chunk is drawn on the program's thread.
TEST_F(ThreadedPassTest, ChunksThatKeepEveryRecordDrawAsOnOneThread) {
  testkit::WriteFile(Dir + "/DENSE.MP3", testkit::Mp3Bytes({-180, -90, 180, 90}, DistinctPixels(LargeFile)));
  Frame(None, {-200, 200, -85, 85});
  ExpectSameOnEveryCount("DENSE.MP3", "every record kept");
  ExpectSameOnEveryCount("DENSE.MP3", "stopped where a chunk went on alone", 100000, "Qy");
}

// The quit question's memory refused halfway through the file: the heap's
// shortage hook gives the fast trig table up, and every point after it is
// projected exactly, on one thread as on several.
TEST_F(ThreadedPassTest, TheTrigTableGivenUpWhileDrawingChangesTheRestAlike) {
  FixtureRandom r{77};
  testkit::WriteFile(Dir + "/LAMB.MP3", testkit::Mp3Bytes({-180, -90, 180, 90}, Coasts(r, LargeFile)));
  SetShortageHook(OnMemoryShortage);
  for (const ViewCase& v : {EveryView[3], EveryView[4]}) {
    std::vector<Outcome> outcomes;
    for (int threads : {1, 4}) {
      LoadTrigTable(std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN");
      ASSERT_TRUE(Projection.FastTrig);
      Frame(v.Kind, v.Window, v.MidLon, v.MidLat);
      Typing.RefuseNextAllocation = true;
      outcomes.push_back(DrawWith("LAMB.MP3", threads, 120000, "Qn"));
      Typing.RefuseNextAllocation = false;
      EXPECT_FALSE(Projection.FastTrig) << "the table was given up";
      EXPECT_FALSE(outcomes.back().Interrupted);
    }
    ExpectSame(outcomes[0], outcomes[1], "projection " + std::to_string(int(v.Kind)));
    // The table's points differ from the exact ones: the case is seen.
    LoadTrigTable(std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN");
    Frame(v.Kind, v.Window, v.MidLon, v.MidLat);
    EXPECT_FALSE(DrawWith("LAMB.MP3", 4, 120000, "Qn").Picture == outcomes[0].Picture);
    FreeTrigTable();
    Projection.FastTrig = false;
  }
}

// The pass is for ".MP3" files with two chunks or more after their first
// block; smaller files, the other formats and the vector copy's road keep
// to one thread, and draw the same.
TEST_F(ThreadedPassTest, OnlyLargeFullRecordFilesTakeThePass) {
  FixtureRandom r{3};
  const std::vector<FixturePoint> points = Coasts(r, LargeFile);
  constexpr size_t First = FullRecordsPerBlock - 1,
                   Chunk = 6 * 7 * FullRecordsPerBlock;  // points, not header
  struct SizeCase {
    const char* Name;
    size_t Points;
    int Passes;
  };
  const SizeCase sizes[] = {{"ONEBLOCK", First - 100, 0},
                            {"ONECHUNK", First + Chunk, 0},
                            {"TWOCHUNKS", First + Chunk + 1, 1},
                            {"LARGE", LargeFile, 1}};
  Frame(None, {-200, 200, -80, 80});
  for (const SizeCase& c : sizes) {
    testkit::WriteFile(
        Dir + "/" + c.Name + ".MP3",
        testkit::Mp3Bytes({-180, -90, 180, 90}, {points.begin(), points.begin() + long(c.Points)}));
    ExpectSameOnEveryCount(std::string(c.Name) + ".MP3", c.Name, 0, "", c.Passes);
  }
  std::vector<FixturePoint> compact = points;
  for (FixturePoint& p : compact) p.StartsLine = p.StartsLine && p.Lat >= 0;  // what the format can hold
  testkit::WriteMapFile(Dir, "COMPACT", CompactRecords, compact);
  ExpectSameOnEveryCount("COMPACT.MP0", "compact records", 0, "", 0);
  StartVectorCopy();
  ExpectSameOnEveryCount("LARGE.MP3", "the vector copy's road", 0, "", 0);
  StopVectorCopy();
}

// The pass takes nothing from the heap: with none of the budget left it
// still runs, and the heap is as it was.
TEST_F(ThreadedPassTest, APassNeedsNoHeap) {
  FixtureRandom r{31};
  testkit::WriteFile(Dir + "/FULL.MP3", testkit::Mp3Bytes({-180, -90, 180, 90}, Coasts(r, LargeFile)));
  Frame(Orthographic, {-180, 180, -90, 90}, 20, 40);
  const Outcome roomy = DrawWith("FULL.MP3", 1);
  const uint32_t blocks = HeapBlocksInUse();
  SetHeapBudget(0);
  ASSERT_EQ(MemAvail(), 0u);
  ExpectSameOnEveryCount("FULL.MP3", "no heap left");
  ExpectSame(roomy, DrawWith("FULL.MP3", 4), "against a roomy heap");
  EXPECT_EQ(MemAvail(), 0u);
  EXPECT_EQ(HeapBlocksInUse(), blocks);
  SetHeapBudget(600u * 1024u);
}

}  // namespace
