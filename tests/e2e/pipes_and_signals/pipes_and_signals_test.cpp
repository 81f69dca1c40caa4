// Ports and files that never end or go away: a printer pipe whose reader
// leaves, a printer FIFO without a reader, and list, map and command files
// that never end (/dev/zero, a pipe that never delivers) or a printer pipe
// that takes no more while a signal comes. Every such run ends through the
// exit chain with the farewell.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Lines;
using testkit::RunResult;

using testkit::Farewell;
const char* const CheckPrinter = "message: Please, check the printer!";

// Seconds a run may take; a run that blocks on a port or a file is killed then.
constexpr int RunLimit = 30;

class PipesAndSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("pipes");
    ASSERT_FALSE(Dir.empty());
  }
  std::string Dir;
};

// Polls ready until it holds; false after a time only a hung run takes.
bool WaitUntil(const std::function<bool()>& ready) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RunLimit);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits until process pid has a file open whose link target is target:
// then it is reading or writing it.
bool WaitForOpenFile(int pid, const std::string& target) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  return WaitUntil([&] {
    for (int fd = 3; fd < 64; ++fd) {
      char link[4096];
      ssize_t n = readlink((fds + std::to_string(fd)).c_str(), link, sizeof link - 1);
      if (n > 0 && std::string(link, size_t(n)) == target) return true;
    }
    return false;
  });
}

// Waits until process pid sleeps (state S in /proc): waiting for a pipe
// that delivers nothing or takes nothing.
bool WaitForSleep(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  return WaitUntil([&] {
    std::string stat = testkit::ReadFile(path);
    size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
  });
}

TEST_F(PipesAndSignals, PrinterPipesEndWithTheCheckPrinterMessageAndTheFarewell) {
  const std::string fifo = Dir + "/PRINTER.FIFO";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  struct PipeCase {
    const char* What;
    bool Reader;       // a reader is there when the printout starts, and then goes away
    bool BrokenWrite;  // the I/O error of the failed write is reported at the end
  } const cases[] = {
      {"a FIFO that nobody reads", false, false},
      {"a pipe whose reader goes away during the printout", true, true},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.What);
    int reader = -1;
    if (c.Reader) {
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      // A small pipe: the printout cannot fit in it before the reader leaves.
      fcntl(reader, F_SETPIPE_SZ, 4096);
    }
    std::string transcript = Dir + "/t.txt";
    std::remove(transcript.c_str());
    int got = 0;
    RunResult r = testkit::RunGlobrixAlongside(
        {"--transcript", transcript, "--printer", "1=" + fifo, "--keys", "H"}, Dir, RunLimit, [&](int) {
          if (reader < 0) return;
          // Read the printer's first bytes, then leave.
          struct pollfd wanted = {reader, POLLIN, 0};
          if (poll(&wanted, 1, 10000) == 1) {
            char bytes[4];
            got = int(read(reader, bytes, sizeof bytes));
          }
          close(reader);
        });
    ASSERT_FALSE(r.TimedOut) << "the printer port waited without bound";
    EXPECT_EQ(r.ExitCode, 1) << "a printout given up fails the run\n" << r.Stderr;
    EXPECT_EQ(r.Stdout, Farewell);
    Lines lines = testkit::ReadLines(transcript);
    EXPECT_TRUE(testkit::HasLine(lines, CheckPrinter));
    EXPECT_EQ(testkit::HasLine(lines, "message: Some I/O error occurred - hardcopy may have gone awry!"),
              c.BrokenWrite);
    if (c.Reader) {
      EXPECT_GT(got, 0) << "the printout had begun";
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "stdout: Thanks for calling.");
  }
}

TEST_F(PipesAndSignals, ASignalDuringAnEndlessFileEndsTheRunWithTheFarewell) {
  const std::string pipe = Dir + "/SLOW.FIFO";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The pipe's writer stays, writes part of a line and never more.
  int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "WORLD", 5), 5);
  ASSERT_EQ(symlink("/dev/zero", (Dir + "/ZERO.LST").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (Dir + "/ZERO.MP1").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (Dir + "/ZERO.CMD").c_str()), 0);
  ASSERT_EQ(symlink(pipe.c_str(), (Dir + "/SLOW.LST").c_str()), 0);
  ASSERT_EQ(symlink(pipe.c_str(), (Dir + "/SLOW.CMD").c_str()), 0);
  testkit::WriteFile(Dir + "/MAPS.LST", "ZERO.MP1 14\r\n");
  // A printer whose reader takes nothing: the printout waits for room.
  const std::string printer = Dir + "/PRINTER.FIFO";
  ASSERT_EQ(mkfifo(printer.c_str(), 0600), 0);
  int reader = open(printer.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);

  struct SignalCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Reads;  // the endless file that the run has open when the signal comes
    int Signal;
  } const cases[] = {
      {"a list file of zeros", {"--keys", "LZERO\\rD"}, "/dev/zero", SIGTERM},
      {"a list file on a silent pipe", {"--keys", "LSLOW\\rD"}, pipe, SIGTERM},
      {"a map file of zeros", {"--keys", "LMAPS\\rD"}, "/dev/zero", SIGTERM},
      {"a command file of zeros", {"ZERO"}, "/dev/zero", SIGINT},
      {"a command file on a silent pipe", {"--keys", "XSLOW\\r"}, pipe, SIGHUP},
      {"a printout to a full pipe", {"--printer", "1=" + printer, "--keys", "H"}, printer, SIGTERM},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.What);
    bool seen = false;
    RunResult r = testkit::RunGlobrixAlongside(c.Args, Dir, RunLimit, [&](int pid) {
      seen = WaitForOpenFile(pid, c.Reads);
      // A pipe is waited on: the signal comes during that wait. /dev/zero
      // is read on and on, so once it is open, the signal comes mid-read.
      if (seen && c.Reads != "/dev/zero") seen = WaitForSleep(pid);
      kill(pid, c.Signal);
    });
    ASSERT_TRUE(seen) << "the run never opened " << c.Reads << " or never waited on it";
    ASSERT_FALSE(r.TimedOut) << "the signal was not seen during the read";
    EXPECT_EQ(r.ExitCode, 128 + c.Signal) << r.Stderr;
    EXPECT_EQ(r.Stdout, Farewell);
    EXPECT_NE(r.Stderr.find("stopped by signal " + std::to_string(c.Signal)), std::string::npos) << r.Stderr;
  }
  close(writer);
  close(reader);
}

}  // namespace
