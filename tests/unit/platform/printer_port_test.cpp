// The printer service on pipes: a FIFO without a reader, a reader that stops
// reading, and one that goes away. None of them may block the program or
// kill it; each is a status that the hardcopy's check can report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_files.h"
#include "platform/dos_files_ops.h"
#include "platform/printer_port.h"
#include "testkit/testkit.h"

namespace {

constexpr uint8_t ErrorBits = PrinterTimeOut | PrinterIoError | PrinterOutOfPaper;

class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the machine does at its start: a broken pipe is a failed write.
    OldPipeAction = signal(SIGPIPE, SIG_IGN);
    ResetPrinterPorts();
    Dir = testkit::MakeTempDir("printer-port");
    Fifo = Dir + "/printer.fifo";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    SetPrinterPortPath(0, Fifo.c_str());
  }
  void TearDown() override {
    ResetPrinterPorts();
    FileOps = HostFileOps;
    if (Reader >= 0) close(Reader);
    signal(SIGPIPE, OldPipeAction);
  }
  void OpenReader(int pipeBytes) {
    Reader = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Reader, 0);
    ASSERT_GE(fcntl(Reader, F_SETPIPE_SZ, pipeBytes), pipeBytes);
  }
  // Prints bytes until one fails; how many were taken.
  int PrintUntilFailure(int limit, uint8_t& failedStatus) {
    for (int n = 0; n < limit; ++n) {
      failedStatus = BiosPrinter(PrinterPrintByte, uint8_t(n), 0);
      if (failedStatus & ErrorBits) return n;
    }
    return limit;
  }
  void (*OldPipeAction)(int) = SIG_DFL;
  std::string Dir, Fifo;
  int Reader = -1;
};

TEST_F(PrinterPortTest, AFifoWithoutReaderIsATimeOutAtOnce) {
  (void)PrinterIoResult();  // reading clears what an earlier test left
  for (uint8_t function : {PrinterStatus, PrinterInitialise, PrinterPrintByte})
    EXPECT_EQ(BiosPrinter(function, 'x', 0), PrinterTimeOut) << int(function);
  EXPECT_EQ(PrinterIoResult(), IoOk) << "a printer that does not answer is no runtime error";
  // Once a reader comes, the port opens and prints.
  OpenReader(4096);
  EXPECT_EQ(BiosPrinter(PrinterStatus, 0, 0) & ErrorBits, 0);
  EXPECT_EQ(BiosPrinter(PrinterPrintByte, 'A', 0) & ErrorBits, 0);
  char got = 0;
  EXPECT_EQ(read(Reader, &got, 1), 1);
  EXPECT_EQ(got, 'A');
}

TEST_F(PrinterPortTest, AReaderThatStopsReadingIsATimeOutAfterTheWait) {
  OpenReader(4096);
  SetPrinterTimeOut(50);
  uint8_t status = 0;
  int taken = PrintUntilFailure(100000, status);
  EXPECT_GE(taken, 4096) << "the pipe took what it holds";
  EXPECT_LT(taken, 100000);
  EXPECT_EQ(status, PrinterTimeOut);
  // The status reports the time-out once, then the port is asked afresh.
  EXPECT_EQ(BiosPrinter(PrinterStatus, 0, 0), PrinterTimeOut);
  EXPECT_EQ(BiosPrinter(PrinterStatus, 0, 0) & ErrorBits, 0);
  EXPECT_EQ(PrinterIoResult(), IoOk);
  // Room again: printing goes on.
  char drain[8192];
  while (read(Reader, drain, sizeof drain) > 0) {}
  EXPECT_EQ(BiosPrinter(PrinterPrintByte, 'B', 0) & ErrorBits, 0);
}

TEST_F(PrinterPortTest, AReaderThatGoesAwayIsAnIoErrorThenNoReader) {
  OpenReader(4096);
  EXPECT_EQ(BiosPrinter(PrinterPrintByte, 'A', 0) & ErrorBits, 0);
  close(Reader);
  Reader = -1;
  EXPECT_EQ(BiosPrinter(PrinterPrintByte, 'B', 0), PrinterIoError);
  EXPECT_EQ(PrinterIoResult(), IoDiskWrite);
  EXPECT_EQ(BiosPrinter(PrinterStatus, 0, 0), PrinterIoError) << "the failed byte, once";
  EXPECT_EQ(BiosPrinter(PrinterStatus, 0, 0), PrinterTimeOut) << "the pipe has no reader now";
}

// The port's host calls go through the file operations table, so a host
// that refuses the byte, or never has room for it, is seen as the printer
// that fails or does not answer.
TEST_F(PrinterPortTest, WhatTheHostDoesWithTheByteIsThePrintersStatus) {
  struct Case {
    const char* What;
    int64_t (*Write)(int, const void*, size_t);
    uint8_t Status;  // of printing the byte
    int16_t Result;  // PrinterIoResult after it
  };
  const Case cases[] = {
      {"a failed write",
       [](int, const void*, size_t) -> int64_t {
         errno = EIO;
         return -1;
       },
       PrinterIoError, IoDiskWrite},
      {"no room, ever",
       [](int, const void*, size_t) -> int64_t {
         errno = EAGAIN;
         return -1;
       },
       PrinterTimeOut, IoOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ResetPrinterPorts();
    SetPrinterTimeOut(30);
    SetPrinterPortPath(0, (Dir + "/LPT1.PRN").c_str());
    FileOps.Write = c.Write;
    FileOps.Poll = [](struct pollfd*, size_t, int) { return 0; };  // the wait finds no room
    EXPECT_EQ(BiosPrinter(PrinterPrintByte, 'A', 0), c.Status);
    EXPECT_EQ(PrinterIoResult(), c.Result);
    FileOps = HostFileOps;
    EXPECT_EQ(testkit::ReadFile(Dir + "/LPT1.PRN"), "") << "nothing reached the file";
  }
}

}  // namespace
