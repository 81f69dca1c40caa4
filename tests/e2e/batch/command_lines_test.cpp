// Command-file lines given on the command line (-e, --command): they run in
// order after the command file and before the first key, exactly as the same
// lines of a command file would, are recorded, and are checked as "-e".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::RunResult;

class CommandLines : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("command-lines");
    ASSERT_FALSE(Dir.empty());
    testkit::WriteFile(Dir + "/WORLD.MP1", "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n60 40\r\n20 120\r\n");
    testkit::WriteFile(Dir + "/WORLD.LST", "WORLD.MP1 14\r\n");
  }
  // A run in Dir whose screenshot is returned as bytes (empty when none).
  std::string Picture(std::vector<std::string> args, RunResult* result = nullptr) const {
    std::string shot = Dir + "/shot.png";
    std::remove(shot.c_str());
    args.insert(args.begin(), {"--screenshot", shot});
    RunResult r = testkit::RunGlobrix(args, Dir, 60);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, testkit::Farewell);
    if (result) *result = r;
    return testkit::ReadFile(shot);
  }
  static std::vector<std::string> WithE(const std::vector<std::string>& lines) {
    std::vector<std::string> args;
    for (const std::string& line : lines) args.insert(args.end(), {"-e", line});
    return args;
  }
  std::string Dir;
};

TEST_F(CommandLines, RunAsTheSameLinesOfACommandFileAfterItAndBeforeTheFirstKey) {
  struct Case {
    const char* What;
    std::vector<std::string> File;        // the command file on the command line, none when empty
    std::vector<std::string> Lines;       // the -e lines
    const char* Keys;                     // typed after them
    std::vector<std::string> Equivalent;  // one command file that draws the same
  } cases[] = {
      {"the one-line picture", {}, {"P O 45 10", "L WORLD", "D"}, "", {"P O 45 10", "L WORLD", "D"}},
      {"after the command file",
       {"P M", "L WORLD"},
       {"G 10 10", "D"},
       "",
       {"P M", "L WORLD", "G 10 10", "D"}},
      {"in the order given", {}, {"P M", "P O 45 10", "L WORLD", "D"}, "", {"P O 45 10", "L WORLD", "D"}},
      {"before the first key", {}, {"E", "L WORLD"}, "{Idle}D", {"E", "L WORLD"}},
      {"a quit among them ends the run after them",
       {},
       {"L WORLD", "Q", "D"},
       "{Idle}G",
       {"L WORLD", "Q", "D"}},
  };
  const std::string blank = Picture({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> args = WithE(c.Lines);
    if (!c.File.empty()) {
      testkit::WriteFile(Dir + "/FIRST.CMD", testkit::CrlfLines(c.File));
      args.push_back("FIRST.CMD");
    }
    args.insert(args.end(), {"--keys", c.Keys});
    std::string given = Picture(args);
    testkit::WriteFile(Dir + "/SAME.CMD", testkit::CrlfLines(c.Equivalent));
    std::string same = Picture({"SAME.CMD", "--keys", c.Keys});
    ASSERT_FALSE(given.empty());
    EXPECT_TRUE(given == same) << "the lines drew another picture than their command file";
    EXPECT_FALSE(given == blank) << "nothing was drawn";
  }
  // The order counts: the other projection last draws another picture.
  EXPECT_FALSE(Picture(WithE({"P O 45 10", "P M", "L WORLD", "D"})) ==
               Picture(WithE({"P M", "P O 45 10", "L WORLD", "D"})));
  // --command=LINE and --command LINE are -e LINE.
  EXPECT_TRUE(Picture({"--command=L WORLD", "--command", "D"}) == Picture(WithE({"L WORLD", "D"})));
}

TEST_F(CommandLines, AreRecordedAndTheRecordReplaysThePicture) {
  std::string first =
      Picture({"--record", "R.CMD", "-e", "P O 45 10", "-e", "L WORLD", "--keys", "{Idle}G10\r10\r{Idle}D"});
  std::vector<std::string> record = testkit::ReadLines(Dir + "/R.CMD");
  ASSERT_GE(record.size(), 4u);
  EXPECT_EQ(record[0], "P O 45 10");
  EXPECT_EQ(record[1], "L WORLD");
  EXPECT_EQ(record[2], "G 10 10");
  EXPECT_EQ(record[3], "D");
  testkit::WriteFile(Dir + "/R2.CMD", testkit::ReadFile(Dir + "/R.CMD"));
  EXPECT_TRUE(Picture({"R2.CMD"}) == first);
}

TEST_F(CommandLines, ARecordOfLinesThatLeftAnErrorSavesTheSameScreen) {
  // The error of the -e lines is on the screen when the typed S comes; at
  // the prompt it was cleared, in the replay it must be cleared too.
  std::vector<std::string> args{"--record", "R.CMD", "-e", "L NOPE", "-e", "D", "--keys", "{Idle}x{Idle}S"};
  RunResult first = testkit::RunGlobrix(args, Dir, 60);
  EXPECT_EQ(first.ExitCode, 1) << first.Stderr;  // a headless run that showed an error
  std::string saved = testkit::ReadFile(Dir + "/SCREEN.PIC");
  ASSERT_FALSE(saved.empty());
  std::string replay = testkit::MakeTempDir("command-lines-replay");
  ASSERT_FALSE(replay.empty());
  for (const char* file : {"WORLD.MP1", "WORLD.LST", "R.CMD"})
    testkit::WriteFile(replay + "/" + file, testkit::ReadFile(Dir + "/" + file));
  RunResult second = testkit::RunGlobrix({"R.CMD"}, replay, 60);
  EXPECT_EQ(second.ExitCode, 1) << second.Stderr;
  EXPECT_TRUE(testkit::ReadFile(replay + "/SCREEN.PIC") == saved)
      << "the replay saved another screen; the record:\n"
      << testkit::ReadFile(Dir + "/R.CMD");
}

TEST_F(CommandLines, AreCheckedAsTheFileMinusE) {
  testkit::WriteFile(Dir + "/LIST.CMD", testkit::CrlfLines({"L WORLD"}));
  testkit::WriteFile(Dir + "/BAD.CMD", testkit::CrlfLines({"K"}));
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    int ExitCode;
    const char* Report;
  } cases[] = {
      {"clean lines", {"-e", "P O 45 10", "-e", "L WORLD", "-e", "D"}, 0, ""},
      {"faults by line",
       {"-e", "P X", "-e", "G 10 10", "-e", "K"},
       1,
       "-e:1: ERROR: unknown projection type\n-e:3: ERROR: unknown command\n"},
      {"after the file's own faults",
       {"BAD.CMD", "-e", "K"},
       1,
       "BAD.CMD:1: ERROR: unknown command\n-e:1: ERROR: unknown command\n"},
      {"in the state the first file left", {"LIST.CMD", "-e", "D"}, 0, ""},
      {"from the start without a file", {"-e", "D"}, 1, "-e:1: List file EMPTY.LST not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> args{"--check"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    RunResult r = testkit::RunGlobrix(args, Dir, 60);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Stderr;
    EXPECT_EQ(r.Stdout, c.Report);
  }
}

TEST_F(CommandLines, WantALine) {
  for (const char* option : {"-e", "--command"}) {
    RunResult r = testkit::RunGlobrix({option}, Dir, 30);
    EXPECT_EQ(r.ExitCode, 2) << option;
    EXPECT_NE(r.Stderr.find("option '--command' needs a value"), std::string::npos) << r.Stderr;
  }
}

}  // namespace
