// A screenshot or an SVG picture written into a FIFO whose reader stops
// reading neither blocks the end of the run for ever nor swallows a signal:
// a termination signal ends the run with 128 + its number, and a reader that
// takes nothing for the time-out fails the write with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testkit/testkit.h"

namespace {

constexpr int PipeBytes = 4096;  // the smallest a pipe holds

// A directory with a map of many random lines, so that the screenshot of
// its drawing is far larger than the pipe.
std::string MakeScribbleDir() {
  const std::string dir = testkit::MakeTempDir("blocked");
  EXPECT_EQ(mkdir((dir + "/MAPS").c_str(), 0755), 0);
  testkit::WriteFile(dir + "/GLOBRIX.CNF", "MPX MAPS\r\n");
  std::string coast = "> a\n";
  uint32_t seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int lon = int(seed >> 8) % 358 - 179;
    seed = seed * 1103515245u + 12345u;
    const int lat = int(seed >> 8) % 170 - 85;
    coast += std::to_string(lon) + " " + std::to_string(lat) + "\n";
  }
  testkit::WriteFile(dir + "/coast.txt", coast);
  testkit::RunResult made = testkit::RunProgram(testkit::ToolPath("globrix-mapconv"),
                                                {"-q", "coast.txt", "-o", "MAPS/TEST.MP1"}, dir);
  EXPECT_EQ(made.ExitCode, 0) << made.Stderr;
  return dir;
}

// Waits until the pipe behind reader holds as much as it can: the writer is
// then stuck in its write. False when the run ended first.
bool WaitUntilFull(int reader, int pid) {
  for (;;) {
    int held = 0;
    if (ioctl(reader, FIONREAD, &held) == 0 && held >= PipeBytes) return true;
    if (kill(pid, 0) != 0) return false;
    struct pollfd none = {-1, 0, 0};
    poll(&none, 0, 20);  // looks again shortly: the state, not the time, decides
  }
}

TEST(BlockedOutput, ASignalEndsAWriteIntoAFullFifo) {
  struct Case {
    const char* Option;
    int Signal;
  } cases[] = {{"--screenshot", SIGTERM}, {"--svg", SIGINT}, {"--screenshot", SIGHUP}};
  const std::string dir = MakeScribbleDir();
  for (const Case& c : cases) {
    const std::string name = std::string(c.Option) == "--svg" ? "out.svg" : "out.png";
    const std::string fifo = dir + "/" + name;
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the program writes, and never read.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, PipeBytes), PipeBytes);
    bool full = false;
    testkit::RunResult run =
        testkit::RunGlobrixAlongside({"--keys", "LTEST\\rD", c.Option, name}, dir, 60, [&](int pid) {
          full = WaitUntilFull(reader, pid);
          if (full) kill(pid, c.Signal);
        });
    close(reader);
    ASSERT_FALSE(run.TimedOut) << c.Option << " " << c.Signal;
    EXPECT_TRUE(full) << c.Option << ": the write never filled the pipe\n" << run.Stderr;
    EXPECT_EQ(run.ExitCode, 128 + c.Signal) << c.Option << "\n" << run.Stderr;
    EXPECT_NE(run.Stderr.find("globrix: stopped by signal " + std::to_string(c.Signal)), std::string::npos)
        << run.Stderr;
  }
}

TEST(BlockedOutput, AReaderThatTakesNothingMeetsTheTimeOut) {
  const std::string dir = MakeScribbleDir();
  ASSERT_EQ(mkfifo((dir + "/out.svg").c_str(), 0600), 0);
  const int reader = open((dir + "/out.svg").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  testkit::RunResult run = testkit::RunGlobrix({"--keys", "LTEST\\rD", "--svg", "out.svg"}, dir, 120);
  close(reader);
  ASSERT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(
      run.Stderr.find("globrix: cannot write the SVG picture out.svg: nothing was taken for 10 seconds"),
      std::string::npos)
      << run.Stderr;
  EXPECT_EQ(run.Stdout, testkit::Farewell);
}

}  // namespace
