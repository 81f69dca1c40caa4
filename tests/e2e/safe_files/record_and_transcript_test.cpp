// The record and the transcript never lose lines in silence: a failed write
// is said once on standard error and fails the run, and a FIFO that nothing
// reads is refused at once instead of blocking the start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testkit/testkit.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RecordAndTranscript, AFailedWriteIsSaidOnceAndFailsTheRun) {
  struct Case {
    const char* Option;
    const char* Said;
  } cases[] = {
      {"--record", "globrix: cannot write the record file /dev/full: No space left on device\n"},
      {"--transcript", "globrix: cannot write the transcript /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("fullrecord");
    // Several commands, each a line of the record and of the transcript.
    testkit::RunResult run =
        testkit::RunGlobrix({c.Option, "/dev/full", "--keys", "M\\rW\\rNP\\rS"}, dir, 30);
    ASSERT_FALSE(run.TimedOut) << c.Option;
    EXPECT_EQ(run.ExitCode, 1) << c.Option << "\n" << run.Stderr;
    EXPECT_EQ(Count(run.Stderr, c.Said), 1u) << c.Option << "\n" << run.Stderr;
    EXPECT_EQ(run.Stdout, testkit::Farewell) << c.Option << ": the session itself ran to its end";
    EXPECT_TRUE(testkit::FileExists(dir + "/P.PIC")) << c.Option;
  }
}

TEST(RecordAndTranscript, AFifoThatNothingReadsIsRefusedAtOnce) {
  for (const char* option : {"--record", "--transcript"}) {
    const std::string dir = testkit::MakeTempDir("fiforecord");
    ASSERT_EQ(mkfifo((dir + "/out").c_str(), 0600), 0);
    testkit::RunResult run = testkit::RunGlobrix({option, "out"}, dir, 30);
    ASSERT_FALSE(run.TimedOut) << option << ": the start blocked";
    EXPECT_EQ(run.ExitCode, 2) << option;
    EXPECT_NE(run.Stderr.find("'out': nothing reads from it\n"), std::string::npos) << option << "\n"
                                                                                    << run.Stderr;
  }
}

}  // namespace
