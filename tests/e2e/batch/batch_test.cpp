// Batch runs as a script sees them: the viewer's command line (options in
// any order, "--", -h and -V, unknown options), errors on standard error,
// the key file's limits, and an exit code for every way a run can end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Lines;
using testkit::RunResult;

using testkit::Farewell;
const char* const Hint = "Try 'globrix --help' for more information.";

class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("batch");
    ASSERT_FALSE(Dir.empty());
    testkit::WriteFile(Dir + "/WORLD.MP1", "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n");
    testkit::WriteFile(Dir + "/WORLD.LST", "WORLD.MP1 14\r\n");
  }
  RunResult Run(const std::vector<std::string>& args) const { return testkit::RunGlobrix(args, Dir, 30); }
  std::string Dir;
};

// The lines of standard error that carry the messages shown on the screen.
Lines StderrLines(const RunResult& r) {
  Lines lines;
  size_t from = 0;
  while (from < r.Stderr.size()) {
    size_t end = r.Stderr.find('\n', from);
    if (end == std::string::npos) end = r.Stderr.size();
    lines.push_back(r.Stderr.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

TEST_F(Batch, ErrorsShownOnTheScreenAreWrittenToStandardError) {
  testkit::WriteFile(Dir + "/BADMAP.LST", "NOWHERE 3\r\n");
  testkit::WriteFile(Dir + "/BADNUM.CMD", testkit::CrlfLines({"G 1x 20", "Q"}));
  testkit::WriteFile(Dir + "/NEST.CMD", testkit::CrlfLines({"X MISSING", "Q"}));
  struct ErrorCase {
    const char* What;
    std::vector<std::string> Args;
    const char* Message;  // shown on the message line and written as "globrix: MESSAGE"
  } const cases[] = {
      {"a command file that is not there", {"NOPE.CMD"}, "Command file NOPE.CMD not found"},
      {"a command file named inside a command file", {"NEST"}, "Command file MISSING.CMD not found"},
      {"a map file that is not there", {"--keys", "LBADMAP\\rD"}, "Map file NOWHERE not found"},
      {"a list file that is not there", {"--keys", "D"}, "List file EMPTY.LST not found"},
      {"a bad number", {"BADNUM"}, "ERROR: real number expected"},
      {"an unknown command", {"--keys", "B"}, "ERROR: unknown command"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.What);
    testkit::TranscriptRun run = testkit::RunWithTranscript(c.Args, Dir, Dir + "/t.txt", 30);
    EXPECT_EQ(run.Result.ExitCode, 1) << "a batch run that showed an error fails\n" << run.Result.Stderr;
    EXPECT_EQ(run.Result.Stdout, Farewell);
    EXPECT_EQ(testkit::CountLine(StderrLines(run.Result), std::string("globrix: ") + c.Message), 1)
        << run.Result.Stderr;
    // The screen shows it as before.
    EXPECT_EQ(testkit::CountLine(run.Transcript, std::string("message: ") + c.Message), 1);
  }
  // A run without errors writes nothing to standard error.
  RunResult clean = Run({"--keys", "LWORLD\\rD{Idle}Qy"});
  EXPECT_EQ(clean.ExitCode, 0);
  EXPECT_EQ(clean.Stderr, "");
}

TEST_F(Batch, OptionsAreOptionsWhereverTheyStand) {
  testkit::WriteFile(Dir + "/DRAW.CMD", testkit::CrlfLines({"L WORLD", "D", "Q"}));
  RunResult r = Run({"DRAW.CMD", "--screenshot", "after.png", "--transcript=t.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, Farewell);
  EXPECT_EQ(r.Stderr, "") << "no second command file, nothing ignored";
  testkit::Image shot;
  ASSERT_TRUE(testkit::ReadPng(Dir + "/after.png", shot)) << "the screenshot after the command file";
  EXPECT_EQ(shot.Width, 640);
  EXPECT_TRUE(testkit::HasLine(testkit::ReadLines(Dir + "/t.txt"), "stdout: Thanks for calling."));
}

TEST_F(Batch, DoubleDashEndsTheOptionsAndOneCommandFileRuns) {
  // Each command file names one that is not there, so the message tells
  // which of them ran.
  testkit::WriteFile(Dir + "/-X.CMD", testkit::CrlfLines({"X FROMDASH", "Q"}));
  testkit::WriteFile(Dir + "/FIRST.CMD", testkit::CrlfLines({"X FROMFIRST", "Q"}));
  testkit::WriteFile(Dir + "/SECOND.CMD", testkit::CrlfLines({"X FROMSECOND", "Q"}));

  RunResult dash = Run({"--", "-X"});
  EXPECT_EQ(dash.ExitCode, 1) << dash.Stderr;
  EXPECT_NE(dash.Stderr.find("globrix: Command file FROMDASH.CMD not found"), std::string::npos)
      << dash.Stderr;

  RunResult two = Run({"FIRST", "SECOND"});
  EXPECT_EQ(two.ExitCode, 1) << two.Stderr;
  Lines err = StderrLines(two);
  EXPECT_EQ(testkit::CountLine(err, "globrix: only one command file is run; 'SECOND' is ignored"), 1)
      << two.Stderr;
  EXPECT_EQ(testkit::CountLine(err, "globrix: Command file FROMFIRST.CMD not found"), 1);
  EXPECT_EQ(two.Stderr.find("FROMSECOND"), std::string::npos) << "the second file is not run";
}

TEST_F(Batch, ShortOptionsAndUnknownOptions) {
  RunResult help = Run({"-h"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Stdout.rfind("Usage: globrix [OPTIONS] [COMMANDFILE]", 0), 0u) << help.Stdout;
  EXPECT_NE(help.Stdout.find("-h, --help"), std::string::npos);
  RunResult version = Run({"-V"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "GLOBRIX 2.0\n");

  // A word with a leading "-" is never taken for a command file.
  testkit::WriteFile(Dir + "/-X.CMD", testkit::CrlfLines({"Q"}));
  struct UnknownCase {
    std::vector<std::string> Args;
    const char* Says;
  } const cases[] = {
      {{"-x"}, "globrix: unknown option '-x'"},
      {{"-X"}, "globrix: unknown option '-X'"},
      {{"WORLD.CMD", "-q"}, "globrix: unknown option '-q'"},
      {{"--bogus"}, "globrix: unknown option '--bogus'"},
      {{"-"}, "globrix: unknown option '-'"},
  };
  for (const UnknownCase& c : cases) {
    SCOPED_TRACE(c.Args.back());
    RunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "") << "nothing ran";
    Lines err = StderrLines(r);
    EXPECT_EQ(testkit::CountLine(err, c.Says), 1) << r.Stderr;
    EXPECT_EQ(testkit::CountLine(err, Hint), 1) << r.Stderr;
  }
}

TEST_F(Batch, KeyFilesThatAreNoScriptsAreRefused) {
  const std::string big = Dir + "/big.keys";
  testkit::WriteFile(big, std::string(1024 * 1024 + 1, 'x'));
  struct KeyFileCase {
    std::string Path;
    const char* Says;
  } const cases[] = {
      {"/dev/zero", "larger than 1 MiB"},
      {big, "larger than 1 MiB"},
      {Dir, "is a directory"},
      {Dir + "/none.keys", "cannot read the key file"},
  };
  for (const KeyFileCase& c : cases) {
    SCOPED_TRACE(c.Path);
    RunResult r = Run({"--keys-file", c.Path});
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_NE(r.Stderr.find(c.Says), std::string::npos) << r.Stderr;
  }
}

TEST_F(Batch, EveryEndingHasItsExitCode) {
  ASSERT_EQ(symlink("/proc/self/mem", (Dir + "/UNREAD.LST").c_str()), 0);
  struct EndingCase {
    const char* What;
    std::vector<std::string> Args;
    int ExitCode;
    bool Farewell;       // the exit chain ran
    const char* Stderr;  // part of standard error, "" for nothing to look for
  } const cases[] = {
      {"quit", {"--keys", "Qy"}, 0, true, ""},
      {"keys used up", {}, 0, true, ""},
      {"no memory for the graphics screen", {"--heap", "1"}, 1, true, ""},
      {"a bad option value", {"--heap", "0"}, 2, false, "--heap"},
      {"a read that fails", {"--keys", "LUNREAD\\rD"}, 100, true, "Runtime error 100: disk read error"},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.What);
    RunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Stderr;
    EXPECT_EQ(r.Stdout.find("Thanks for calling.") != std::string::npos, c.Farewell) << r.Stdout;
    EXPECT_NE(r.Stderr.find(c.Stderr), std::string::npos) << r.Stderr;
  }
}

}  // namespace
