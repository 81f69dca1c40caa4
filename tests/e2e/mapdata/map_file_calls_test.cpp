// What a small map file costs the host, seen by strace: each map of a list
// is opened once (no probe open before it), read without a wait on its
// readiness and without a read after the short one at its end, and found
// in its directory through the names kept from it. A list of 40 maps
// against a list of 20 gives the cost of 20 maps alone, whatever the
// start-up costs. The names of a directory are kept once it has stood
// unchanged for two seconds (a change within one tick of the file system's
// clock would go unseen): the test waits for its directory to reach that
// state, as a user's map directory has.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "projection/projection.h"
#include "testkit/maps.h"
#include "testkit/testkit.h"

namespace {

using testkit::FixturePoint;

constexpr int FewMaps = 20, ManyMaps = 40;
// open, one read, close; and one look at the directory after the open, to
// see that the names kept from it still hold, which also vouches for the
// file opened as the regular file the directory listed.
constexpr int MostCallsPerMap = 4;

struct Trace {
  int Calls = 0;      // system calls
  int Polls = 0;      // of them poll
  int MapOpens = 0;   // opens of a map file
  std::string Error;  // why there is no trace
};

// The strace program on the PATH, empty when there is none.
std::string StracePath() {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// Runs the command file in dir under strace, the trace written into
// traces (not into dir, which would change it); the calls it made.
Trace Traced(const std::string& dir, const std::string& traces, const std::string& commandFile) {
  Trace t;
  const std::string out = traces + "/" + commandFile + ".trace";
  const testkit::RunResult run = testkit::RunProgram(
      StracePath(), {"-f", "-qq", "-o", out, GLOBRIX_BINARY, "--headless", commandFile}, dir);
  if (run.ExitCode != 0) {
    t.Error = "exit code " + std::to_string(run.ExitCode) + ": " + run.Stderr;
    return t;
  }
  for (const std::string& line : testkit::ReadLines(out)) {
    if (line.find('(') == std::string::npos) continue;
    ++t.Calls;
    if (line.find(" poll(") != std::string::npos) ++t.Polls;
    if (line.find("open") != std::string::npos && line.find(".mp") != std::string::npos) ++t.MapOpens;
  }
  std::remove(out.c_str());
  return t;
}

struct Format {
  const char* Extension;  // as the host names the files: lower case
  MapFileKind Kind;
};

TEST(MapFileCalls, EachSmallMapCostsAtMostFourCalls) {
  if (StracePath().empty() ||
      testkit::RunProgram(StracePath(), {"-qq", "-o", "/dev/null", "/bin/true"}, "/").ExitCode != 0)
    GTEST_SKIP() << "strace is not installed or cannot trace here";
  const Format formats[] = {{"mp3", FullRecords}, {"mp0", CompactRecords}, {"mp1", TextLines}};
  InitProjectionState();  // the derived fields of the ".MP3" records
  const std::string dir = testkit::MakeTempDir("map-calls");
  // Each format's maps by names of their own (a000, b000, c000...), all in
  // one directory, so that it settles once.
  char letter = 'a';
  for (const Format& format : formats) {
    std::string few, many;
    for (int i = 0; i < ManyMaps; ++i) {
      std::vector<FixturePoint> points;
      for (int j = 0; j < 50; ++j) points.push_back({j == 0, -170.0 + 6.0 * j, 2.0 * i});
      char name[16];
      std::snprintf(name, sizeof name, "%c%03d", letter, i);
      const std::string written = testkit::WriteMapFile(dir, "TMP", format.Kind, points);
      ASSERT_EQ(std::rename(written.c_str(), (dir + "/" + name + "." + format.Extension).c_str()), 0)
          << written;
      // No extension: the formats are tried in turn, and every name needs
      // the directory's names, as the host has them in lower case.
      (i < FewMaps ? few : many) += std::string(name) + " 11\r\n";
    }
    const std::string stem(1, char(letter - 'a' + 'A'));
    testkit::WriteFile(dir + "/" + stem + "FEW.LST", few);
    testkit::WriteFile(dir + "/" + stem + "MANY.LST", few + many);
    for (const char* list : {"FEW", "MANY"})
      testkit::WriteFile(dir + "/" + stem + list + ".CMD",
                         "Z -90 -180 90 180\r\nP N\r\nL " + stem + list + "\r\nD\r\nQ\r\n");
    ++letter;
  }
  ASSERT_TRUE(testkit::WaitUntilSettled(dir, 2000));  // the viewer's settling time
  const std::string traces = testkit::MakeTempDir("map-call-traces");
  letter = 'A';
  for (const Format& format : formats) {
    const std::string stem(1, letter++);
    const Trace a = Traced(dir, traces, stem + "FEW.CMD"), b = Traced(dir, traces, stem + "MANY.CMD");
    ASSERT_TRUE(a.Error.empty() && b.Error.empty()) << format.Extension << ": " << a.Error << b.Error;
    const int maps = ManyMaps - FewMaps;
    EXPECT_EQ(b.MapOpens - a.MapOpens, maps) << format.Extension << ": one open per map";
    EXPECT_EQ(b.Polls, a.Polls) << format.Extension << ": a regular file is never polled";
    EXPECT_LE(b.Calls - a.Calls, MostCallsPerMap * maps)
        << format.Extension << ": " << double(b.Calls - a.Calls) / maps << " calls per map";
    EXPECT_GT(b.Calls - a.Calls, 0) << format.Extension;  // the maps were drawn
  }
}

}  // namespace
