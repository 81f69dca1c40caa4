// Robustness of the whole program under faults: every allocation refused in
// turn (GLOBRIX_FAIL_ALLOC), a heap too small for the picture strips, and a
// disk that fills at every interesting byte of a screen save
// (GLOBRIX_FAULT_WRITE_AFTER). Each run must end in the documented way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::RunResult;

using testkit::Farewell;
const std::string MemoryLine = "Not enough memory to run Globrix properly\n";
const char* const SaveError = "Some I/O error occurred - save may have gone awry!";
const std::vector<std::string> StripReport = {
    "text: Your system has not enough free memory for preserving Globrix pictures.",
    "text: Hence, pictures will be erased on certain commands.",
    "text: Try to remove some resident programmes you have loaded,",
    "text: or switch to a lower resolution graphics mode before the next run."};

// A session that allocates at every step: the start, an error message, the
// status screen (picture strips), the drawing of a list file, the cursor and
// the quit question. The first Enter is there for the key wait of a strip
// report; at the prompt it does nothing. {Idle} keeps the later keys from
// stopping the drawing.
const char* const SessionKeys = "\\rB\\rM\\rLWORLD\\rD{Idle}W{Right}{Right}\\e{Idle}Qy";

// Runs beyond the last allocation that match the plain run, in a row, that
// end the sweep; a refused allocation can pass unseen (one of the trig
// table's, which only costs the table), but never this many in a row.
constexpr int QuietRunsThatEndTheSweep = 8;
constexpr int SweepLimit = 400;

struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : Name(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(Name); }
  const char* Name;
};

using Outcome = testkit::TranscriptRun;
using testkit::CountLine;

bool Contains(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

class ReliabilityE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("reliability");
    ASSERT_FALSE(Dir.empty());
    testkit::WriteFile(Dir + "/WORLD.MP1",
                       "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n80 60\r\n\r\n10 10\r\n20 20\r\n");
    testkit::WriteFile(Dir + "/WORLD.LST", "WORLD.MP1 14\r\n");
  }

  void WithTrigTable() const {
    std::string table = testkit::ReadFile(std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN");
    ASSERT_EQ(table.size(), 2u * 36004u);
    testkit::WriteFile(Dir + "/TRIG3.BIN", table);
  }

  Outcome Run(std::vector<std::string> args) const {
    return testkit::RunWithTranscript(std::move(args), Dir, Dir + "/t.txt", 60);
  }

  Outcome RunSession(uint32_t failAllocation) const {
    if (failAllocation == 0) return Run({"--keys", SessionKeys});
    ScopedEnv fault("GLOBRIX_FAIL_ALLOC", std::to_string(failAllocation));
    return Run({"--keys", SessionKeys});
  }

  std::string Dir;
};

// Whether the run showed an error message (headless, copied to standard
// error as "globrix: TEXT"); the strip report is a notice, not an error.
bool ShowedError(const RunResult& r) {
  for (size_t from = 0; from < r.Stderr.size();) {
    size_t end = r.Stderr.find('\n', from);
    if (end == std::string::npos) end = r.Stderr.size();
    const std::string line = r.Stderr.substr(from, end - from);
    from = end + 1;
    if (line.rfind("globrix: ", 0) != 0) continue;
    if (std::find(StripReport.begin(), StripReport.end(), "text: " + line.substr(9)) == StripReport.end())
      return true;
  }
  return false;
}

// Whether the run got as far as the session's unknown command.
bool ReachedSession(const Outcome& o) {
  return CountLine(o.Transcript, "message: ERROR: unknown command") == 1;
}

// The endings every run may have: 0 or 1, no crash, no report of a run-time
// error or a sanitizer, the farewell last, the memory line only right before
// it. Exit code 1 without an error shown is a start whose memory was refused.
void ExpectDocumentedEnding(const Outcome& o) {
  const RunResult& r = o.Result;
  ASSERT_FALSE(r.TimedOut);
  EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << "exit code " << r.ExitCode << "\n" << r.Stderr;
  // Standard error carries the messages shown (a failed save says "I/O
  // error"), but never a run-time error report or a heap fault.
  EXPECT_EQ(r.Stderr.find("Runtime error"), std::string::npos) << r.Stderr;
  EXPECT_EQ(r.Stderr.find("heap fault"), std::string::npos) << r.Stderr;
  EXPECT_EQ(r.Stderr.find("Sanitizer"), std::string::npos) << r.Stderr;
  EXPECT_TRUE(r.Stdout == Farewell || r.Stdout == MemoryLine + Farewell) << r.Stdout;
  EXPECT_EQ(r.ExitCode == 1, ShowedError(r) || r.Stdout == MemoryLine + Farewell) << r.Stderr;
  if (r.ExitCode == 1 && !ShowedError(r)) {
    EXPECT_EQ(r.Stdout, MemoryLine + Farewell);
  }
}

bool SameAsPlain(const Outcome& o, const Outcome& plain) {
  return o.Result.ExitCode == plain.Result.ExitCode && o.Result.Stdout == plain.Result.Stdout &&
         o.Transcript == plain.Transcript;
}

// Refuses allocation 1, 2, 3, ... until the plan lies beyond the session's
// last allocation; returns the outcome of each N (index 0: the plain run).
std::vector<Outcome> Sweep(const std::function<Outcome(uint32_t)>& run) {
  std::vector<Outcome> outcomes;
  outcomes.push_back(run(0));
  int quiet = 0;
  for (uint32_t n = 1; n <= SweepLimit && quiet < QuietRunsThatEndTheSweep; ++n) {
    outcomes.push_back(run(n));
    quiet = SameAsPlain(outcomes.back(), outcomes[0]) ? quiet + 1 : 0;
  }
  return outcomes;
}

TEST_F(ReliabilityE2E, EveryRefusedAllocationEndsAsDocumented) {
  // Without the trig table nothing can be given up: a refusal after the
  // start is remembered and reported before the farewell.
  std::vector<Outcome> bare = Sweep([this](uint32_t n) { return RunSession(n); });
  ASSERT_LT(bare.size(), size_t(SweepLimit)) << "the sweep found no end";
  const Outcome& plain = bare[0];
  ASSERT_EQ(plain.Result.ExitCode, 1) << "the session's B is an unknown command";
  ASSERT_TRUE(ReachedSession(plain));
  ASSERT_EQ(plain.Result.Stdout, Farewell);
  ASSERT_EQ(CountLine(plain.Transcript, "message: Latitude: 0:00:00 / Longitude: 0:00:00"), 1)
      << "the session reached the cursor";

  int refusedAtStart = 0, strips = 0, reported = 0;
  std::vector<bool> reportedAt(bare.size(), false);
  for (size_t n = 1; n < bare.size(); ++n) {
    SCOPED_TRACE("GLOBRIX_FAIL_ALLOC=" + std::to_string(n) + " without TRIG3.BIN");
    const Outcome& o = bare[n];
    ExpectDocumentedEnding(o);
    bool stripReport = Contains(o.Transcript, StripReport);
    if (!ReachedSession(o)) {
      ++refusedAtStart;
      EXPECT_EQ(o.Result.ExitCode, 1);
      EXPECT_EQ(CountLine(o.Transcript, "stdout: Thanks for calling."), 1);
    } else if (stripReport) {
      // The picture strip is lost, the run goes on as usual.
      ++strips;
      EXPECT_EQ(o.Result.Stdout, Farewell);
      EXPECT_EQ(CountLine(o.Transcript, "message: Do you really want to quit?"), 1);
      EXPECT_EQ(CountLine(o.Transcript, "message: Latitude: 0:00:00 / Longitude: 0:00:00"), 1);
    } else if (o.Result.Stdout == MemoryLine + Farewell) {
      ++reported;
      reportedAt[n] = true;
    }
  }
  EXPECT_GT(refusedAtStart, 0) << "the small images are allocated first";
  EXPECT_GT(strips, 0) << "a refused strip is reported on the text screen";
  EXPECT_GT(reported, 0) << "refusals after the start are remembered";

  // With the trig table loaded, every refusal after the start is met by
  // giving the table up: nothing is reported, the session runs as planned.
  WithTrigTable();
  std::vector<Outcome> tabled;
  for (size_t n = 0; n < bare.size() + 4; ++n) tabled.push_back(RunSession(uint32_t(n)));
  for (size_t n = 1; n < tabled.size(); ++n) {
    SCOPED_TRACE("GLOBRIX_FAIL_ALLOC=" + std::to_string(n) + " with TRIG3.BIN");
    const Outcome& o = tabled[n];
    ExpectDocumentedEnding(o);
    EXPECT_EQ(o.Result.Stdout, !ReachedSession(o) ? MemoryLine + Farewell : std::string(Farewell));
  }
  // The allocations come in the same order with the table (its two blocks
  // are taken before the file is opened), so each refusal that was reported
  // without it is one that the table met.
  int met = 0, dropped = 0;
  for (size_t n = 1; n < bare.size(); ++n) {
    if (reportedAt[n]) met += ReachedSession(tabled[n]) && tabled[n].Result.Stdout == Farewell;
    dropped += CountLine(tabled[n].Transcript, "text: Not using fast trig table");
  }
  EXPECT_EQ(met, reported);
  EXPECT_EQ(CountLine(tabled[0].Transcript, "text: Using fast trig table"), 1);
  EXPECT_GT(dropped, 0) << "a refusal before the status screen shows the table given up";
}

TEST_F(ReliabilityE2E, HeapTooSmallForStripsReportsAndGoesOn) {
  Outcome plain = Run({"--keys", "M\\r{Idle}Qy", "--screenshot", Dir + "/plain.png"});
  // 60 KiB holds the small images and one of the three picture strips.
  Outcome small = Run({"--heap", "60", "--keys", "\\rM\\r{Idle}Qy", "--screenshot", Dir + "/small.png"});
  ExpectDocumentedEnding(small);
  EXPECT_EQ(small.Result.ExitCode, 0);
  EXPECT_EQ(small.Result.Stdout, Farewell);
  ASSERT_TRUE(Contains(small.Transcript, StripReport)) << "the four lines in order";
  // The session went on: the status screen and the quit question followed.
  EXPECT_EQ(CountLine(small.Transcript, "text: Projection: Mercator"), 1);
  EXPECT_EQ(CountLine(small.Transcript, "message: Do you really want to quit?"), 1);

  // Back from the status screen, the strip that got memory shows the map as
  // before; the columns without a strip were not kept.
  testkit::Image p, s;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/plain.png", p));
  ASSERT_TRUE(testkit::ReadPng(Dir + "/small.png", s));
  ASSERT_EQ(p.Width, s.Width);
  ASSERT_EQ(p.Height, s.Height);
  int keptDiffer = 0, lostLitPlain = 0, lostLitSmall = 0;
  int third = p.Width / 3;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      if (x < third) keptDiffer += p.At(x, y) != s.At(x, y);
      if (x >= 2 * third && y > 16 && y < p.Height - 16) {
        lostLitPlain += p.At(x, y) != 0;
        lostLitSmall += s.At(x, y) != 0;
      }
    }
  }
  EXPECT_EQ(keptDiffer, 0);
  EXPECT_GT(lostLitPlain, 100) << "the plain run keeps the border and grid there";
  EXPECT_LT(lostLitSmall, lostLitPlain / 10);
}

// The strip records of a picture file: offset of each record and its end.
std::vector<size_t> RecordBoundaries(const std::string& bytes) {
  std::vector<size_t> cuts;
  for (size_t pos = 0; pos + 12 <= bytes.size();) {
    cuts.push_back(pos);
    cuts.push_back(pos + 12);
    pos += 12 + size_t(uint8_t(bytes[pos + 6]) | uint8_t(bytes[pos + 7]) << 8);
  }
  cuts.push_back(bytes.size());
  return cuts;
}

TEST_F(ReliabilityE2E, FullDiskDuringSavesLeavesWholeScreens) {
  const char* keys = "S\\rS\\r{Idle}Qy";
  Outcome plain = Run({"--keys", keys});
  ASSERT_EQ(plain.Result.ExitCode, 0);
  std::string whole = testkit::ReadFile(Dir + "/SCREEN.PIC");
  ASSERT_GT(whole.size(), 0u);
  ASSERT_EQ(whole.size() % 2, 0u);
  const size_t screen = whole.size() / 2;
  ASSERT_EQ(whole.substr(0, screen), whole.substr(screen)) << "two saves of the same screen";

  std::vector<size_t> limits;
  for (size_t cut : RecordBoundaries(whole)) {
    for (long d : {-1L, 0L, 1L, 7L}) {
      long n = long(cut) + d;
      if (n >= 0) limits.push_back(size_t(n));
    }
  }
  limits.push_back(screen / 5);
  limits.push_back(screen + screen / 3);
  std::sort(limits.begin(), limits.end());
  limits.erase(std::unique(limits.begin(), limits.end()), limits.end());

  for (size_t limit : limits) {
    SCOPED_TRACE("GLOBRIX_FAULT_WRITE_AFTER=" + std::to_string(limit));
    std::remove((Dir + "/SCREEN.PIC").c_str());
    ScopedEnv fault("GLOBRIX_FAULT_WRITE_AFTER", std::to_string(limit));
    Outcome o = Run({"--keys", keys});
    ExpectDocumentedEnding(o);
    size_t saved = std::min<size_t>(2, limit / screen);
    EXPECT_EQ(o.Result.ExitCode, saved == 2 ? 0 : 1) << "a failed save fails the run";
    std::string kept = testkit::ReadFile(Dir + "/SCREEN.PIC");
    EXPECT_EQ(kept, whole.substr(0, saved * screen));
    EXPECT_EQ(CountLine(o.Transcript, std::string("message: ") + SaveError), int(2 - saved));
  }
}

}  // namespace
