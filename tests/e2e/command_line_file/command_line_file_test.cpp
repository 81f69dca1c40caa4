// A command file named on the command line runs before the first key is
// read; a missing one is reported and the interactive loop starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::EndsWith;
using testkit::MessageLines;

const char* const Prompt = "message: / /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):";
const char* const Question = "message: Do you really want to quit?";
using testkit::Farewell;

TEST(CommandLineFile, CommandLineFileRunsBeforeTheFirstKey) {
  struct Case {
    const char* Name;     // as given on the command line
    const char* Content;  // of RUN.CMD
    std::vector<std::string> Messages;
  } cases[] = {
      // q in a file quits without a question and without reading a key.
      {"RUN.CMD", "q\r\n", {}},
      {"run", "Q\r\n", {}},
      // Without a quit the interactive loop follows, with Interactive back on
      // (the used-up script then reads Esc, and Esc answers the question).
      {"RUN", "; nothing but a comment\r\n", {Prompt, Question}},
  };
  for (const Case& c : cases) {
    std::string dir = testkit::MakeTempDir("cmdline-file");
    testkit::WriteFile(dir + "/RUN.CMD", c.Content);
    // No scripted keys: the file polls the keyboard after every line, and
    // a waiting key would pause it.
    testkit::TranscriptRun run = testkit::RunWithTranscript({c.Name}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.Name;
    EXPECT_EQ(run.Result.ExitCode, 0) << c.Name;
    EXPECT_EQ(run.Result.Stdout, Farewell) << c.Name;
    EXPECT_EQ(MessageLines(run.Transcript), c.Messages) << c.Name;
  }
}

TEST(CommandLineFile, MissingCommandLineFileIsReportedAndTheLoopStarts) {
  std::string dir = testkit::MakeTempDir("cmdline-nofile");
  testkit::TranscriptRun run = testkit::RunWithTranscript({"NOSUCH"}, dir, dir + "/t.txt");
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1) << "the missing file is an error";
  EXPECT_EQ(run.Result.Stdout, Farewell);
  std::vector<std::string> messages = MessageLines(run.Transcript);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].rfind("message: Command file ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("NOSUCH"), std::string::npos) << messages[0];
  EXPECT_TRUE(EndsWith(messages[0], " not found")) << messages[0];
  EXPECT_EQ(messages[1], Prompt);
  EXPECT_EQ(messages[2], Question);
}

}  // namespace
