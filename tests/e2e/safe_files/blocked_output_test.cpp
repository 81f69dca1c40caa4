// A screenshot, an SVG picture, the transcript or the record written into a
// FIFO whose reader stops reading neither blocks the run for ever nor
// swallows a signal: a termination signal ends the run with 128 + its
// number, and a reader that takes nothing for the time-out fails the write
// with exit code 1, said once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// Keys of a session whose transcript and record outgrow the pipe long
// before it ends: a thousand grid commands, each a line of the record and
// three of the transcript.
std::string ManyCommands() {
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys += "G10\\r10\\r";
  return keys;
}

// The keys and the output option of each kind of output, writing into name.
std::vector<std::string> Args(const std::string& option, const std::string& name) {
  if (option == "--screenshot" || option == "--svg") return {"--keys", "LTEST\\rD", option, name};
  return {"--keys", ManyCommands(), option, name};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits until the pipe behind reader holds as much as it can take of writes
// of at most longest bytes each (a pipe takes a short write whole or not at
// all): the writer is then stuck, or one write before it. False when the
// run ended first.
bool WaitUntilFull(int reader, int pid, int longest) {
  for (;;) {
    int held = 0;
    if (ioctl(reader, FIONREAD, &held) == 0 && held > PipeBytes - longest) return true;
    if (kill(pid, 0) != 0) return false;
    struct pollfd none = {-1, 0, 0};
    poll(&none, 0, 20);  // looks again shortly: the state, not the time, decides
  }
}

// Opens the FIFO at path for reading, before the program writes, and makes
// its pipe as small as a pipe can be; it is never read. -1 on failure.
int OpenSmallPipe(const std::string& path) {
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (reader >= 0 && fcntl(reader, F_SETPIPE_SZ, PipeBytes) < PipeBytes) {
    close(reader);
    return -1;
  }
  return reader;
}

TEST(BlockedOutput, ASignalEndsAWriteIntoAFullFifo) {
  struct Case {
    const char* Option;
    int Signal;
    int Longest;  // bytes of the longest write: a picture fills the pipe to the last byte
  } cases[] = {{"--screenshot", SIGTERM, 1},   {"--svg", SIGINT, 1},    {"--screenshot", SIGHUP, 1},
               {"--transcript", SIGTERM, 100}, {"--record", SIGINT, 9}, {"--record", SIGHUP, 9}};
  const std::string dir = MakeScribbleDir();
  for (const Case& c : cases) {
    const std::string name = std::string(c.Option) == "--svg" ? "out.svg" : "out.png";
    const std::string fifo = dir + "/" + name;
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = OpenSmallPipe(fifo);
    ASSERT_GE(reader, 0);
    bool full = false;
    testkit::RunResult run = testkit::RunGlobrixAlongside(Args(c.Option, name), dir, 60, [&](int pid) {
      full = WaitUntilFull(reader, pid, c.Longest);
      if (full) kill(pid, c.Signal);
    });
    close(reader);
    ASSERT_FALSE(run.TimedOut) << c.Option << " " << c.Signal;
    EXPECT_TRUE(full) << c.Option << ": the write never filled the pipe\n" << run.Stderr;
    EXPECT_EQ(run.ExitCode, 128 + c.Signal) << c.Option << "\n" << run.Stderr;
    EXPECT_NE(run.Stderr.find("globrix: stopped by signal " + std::to_string(c.Signal)), std::string::npos)
        << run.Stderr;
    // The exit that follows does not wait for the stuck reader once more.
    EXPECT_EQ(run.Stderr.find("nothing was taken"), std::string::npos) << c.Option << "\n" << run.Stderr;
  }
}

TEST(BlockedOutput, AReaderThatTakesNothingMeetsTheTimeOut) {
  struct Case {
    const char* Option;
    const char* Name;
    const char* Said;
  } cases[] = {
      {"--svg", "out.svg",
       "globrix: cannot write the SVG picture out.svg: nothing was taken for 10 seconds\n"},
      {"--transcript", "out.txt",
       "globrix: cannot write the transcript out.txt: nothing was taken for 10 seconds\n"},
      {"--record", "out.cmd",
       "globrix: cannot write the record file out.cmd: nothing was taken for 10 seconds\n"},
  };
  const std::string dir = MakeScribbleDir();
  for (const Case& c : cases) {
    const std::string fifo = dir + "/" + c.Name;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = OpenSmallPipe(fifo);
    ASSERT_GE(reader, 0);
    testkit::RunResult run = testkit::RunGlobrix(Args(c.Option, c.Name), dir, 120);
    close(reader);
    ASSERT_FALSE(run.TimedOut) << c.Option;
    EXPECT_EQ(run.ExitCode, 1) << c.Option << "\n" << run.Stderr;
    EXPECT_EQ(Count(run.Stderr, c.Said), 1u) << c.Option << "\n" << run.Stderr;
    EXPECT_EQ(run.Stdout, testkit::Farewell) << c.Option << ": the session itself ran to its end";
  }
}

}  // namespace
