// Batch runs as a script sees them: the viewer's command line (options in
// any order, "--", -h and -V, unknown options), errors on standard error,
// the key file's limits, and an exit code for every way a run can end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Lines;
using testkit::RunResult;

using testkit::Farewell;
const char* const Hint = "Try 'globrix --help' for more information.";

// SetUp runs before each TEST_F and Run starts the viewer in Dir, so the plain file names on its
// command line and in its scripts mean the files a test writes there.
class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("batch");
    // A fatal failure here keeps the test body from running. With an empty Dir the paths below
    // would start at "/" and the files would go to the root directory.
    ASSERT_FALSE(Dir.empty());
    testkit::WriteFile(Dir + "/WORLD.MP1", "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n");
    // The list names the map file above, so the keys "LWORLD\\r" or the command "L WORLD" followed
    // by D give a drawing without any error. The cases that expect an empty standard error or exit
    // code 0 after a drawing rest on this pair.
    testkit::WriteFile(Dir + "/WORLD.LST", "WORLD.MP1 14\r\n");
  }
  RunResult Run(const std::vector<std::string>& args) const { return testkit::RunGlobrix(args, Dir, 30); }
  std::string Dir;
};

// The lines of standard error that carry the messages shown on the screen.
Lines StderrLines(const RunResult& r) {
  Lines lines;
  size_t from = 0;
  // A newline ends a line and does not start another: "a\nb\n" gives "a" and "b" with no empty
  // third entry, while an empty line in between is kept. Empty input gives an empty list.
  while (from < r.Stderr.size()) {
    size_t end = r.Stderr.find('\n', from);
    // Text after the last newline still counts as a line. The end is then the size, from becomes
    // size + 1, and the loop stops.
    if (end == std::string::npos) end = r.Stderr.size();
    lines.push_back(r.Stderr.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

TEST_F(Batch, ErrorsShownOnTheScreenAreWrittenToStandardError) {
  // Each of these files is itself found and fails one step later: the list names a map that does
  // not exist, "1x" is no number, and NEST.CMD calls a command file that is missing.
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
    // The count must be exactly 1, so a message written twice fails as well as one that is
    // missing.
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

// What the screen said reaches standard error in the order shown, notices
// too, and with the reason when the system gave one.
TEST_F(Batch, MessagesShownReachStandardErrorInTheirOrderWithTheirReasons) {
  // A directory under a map's name exists but cannot be read as a file, which gives the system a
  // reason to report. The good map after it in the list must add no line of its own.
  ASSERT_EQ(mkdir((Dir + "/DIRMAP.MP1").c_str(), 0755), 0);
  testkit::WriteFile(Dir + "/DIRS.LST", "DIRMAP.MP1 3\r\nWORLD.MP1 14\r\n");
  // Stderr holds the whole expected output, not a part of it: an extra line, a missing one or two
  // in the wrong order all fail the comparison.
  struct MessageCase {
    const char* What;
    std::vector<std::string> Args;
    const char* WriteFault;  // GLOBRIX_FAULT_WRITE_AFTER, nullptr for none
    Lines Stderr;            // standard error, line by line
  } const cases[] = {
      {"a list that is not there, then a drawing",
       {"--keys", "LWORLDX\\rD"},
       nullptr,
       {"globrix: List file WORLDX.LST not found", "globrix: Trying to find a corresponding map file...",
        "globrix: No file WORLDX found", "globrix: List file EMPTY.LST not found"}},
      {"a map file that is a directory",
       {"--keys", "LDIRS\\rD"},
       nullptr,
       {"globrix: Map file DIRMAP.MP1 not found (is a directory)"}},
      {"a printer file that cannot be made",
       {"--printer", "1=" + Dir + "/WORLD.LST/LPT1.PRN", "--keys", "H"},
       nullptr,
       {"globrix: Please, check the printer! (" + Dir + "/WORLD.LST/LPT1.PRN: not a directory)"}},
      {"a save on a full disk",
       {"--keys", "S"},
       "0",
       {"globrix: Some I/O error occurred - save may have gone awry! (no space left on device)"}},
      {"a help file that is not there",
       {"--keys", "?x"},
       nullptr,
       {"globrix: Help file GLOBRIX.HLP not found. You're on your own."}},
      {"too little memory to keep the picture",
       {"--heap", "60", "--keys", "\\rQy"},
       nullptr,
       {"globrix: Your system has not enough free memory for preserving Globrix pictures.",
        "globrix: Hence, pictures will be erased on certain commands.",
        "globrix: Try to remove some resident programmes you have loaded,",
        "globrix: or switch to a lower resolution graphics mode before the next run."}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Run has no parameter for the environment, so the variable is set in the test process itself.
    if (c.WriteFault) setenv("GLOBRIX_FAULT_WRITE_AFTER", c.WriteFault, 1);
    RunResult r = Run(c.Args);
    // Cleared straight after the run and before the first assertion: ASSERT_FALSE below leaves the
    // test body on failure, and the variable would then stay set for the tests that follow.
    unsetenv("GLOBRIX_FAULT_WRITE_AFTER");
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(StderrLines(r), c.Stderr) << r.Stderr;
    EXPECT_EQ(r.Stdout, Farewell);
    // All cases share one Dir, so a picture file left by one must not be there for the next. Where
    // none was made, remove fails and its result is ignored.
    std::remove((Dir + "/SCREEN.PIC").c_str());
  }
}

// A batch run that showed an error did not do what it was asked: exit code
// 1. A notice, a stop the user asked for and a clean run keep 0.
TEST_F(Batch, AHeadlessRunThatShowedAnErrorEndsWithExitCodeOne) {
  testkit::WriteFile(Dir + "/GOOD.CMD", testkit::CrlfLines({"L WORLD", "D"}));
  // The first two commands are those of GOOD.CMD, so only the bad number in the third can make the
  // exit codes differ. It also shows that work done before an error does not hide it.
  testkit::WriteFile(Dir + "/BAD.CMD", testkit::CrlfLines({"L WORLD", "D", "Z 10 north"}));
  struct ExitCase {
    const char* What;
    std::vector<std::string> Args;
    int ExitCode;
  } const cases[] = {
      {"a clean drawing", {"--keys", "LWORLD\\rD{Idle}Qy"}, 0},
      {"a clean command file", {"GOOD"}, 0},
      {"a drawing the user stopped", {"--keys", "LWORLD\\rDqy{Idle}Qy"}, 0},
      {"a notice only", {"--keys", "?x{Idle}Qy"}, 0},
      {"an unknown command, then a clean drawing", {"--keys", "B{Idle}xLWORLD\\rD{Idle}Qy"}, 1},
      {"a command file with a bad number", {"BAD"}, 1},
      {"a map that is not there", {"--keys", "LNOMAP\\r{Idle}Qy"}, 1},
      {"a command file that is not there", {"NOPE"}, 1},
  };
  // The case that starts with an unknown command and then draws cleanly expects 1: an error counts
  // until the end of the run, whatever succeeds after it.
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.What);
    RunResult r = Run(c.Args);
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Stderr;
    EXPECT_EQ(r.Stdout, Farewell);
  }
}

// The screenshot is PNG: a name that promises another kind, and an empty
// name for either picture, is a bad option.
TEST_F(Batch, PictureNamesThatCannotBeMetAreBadOptions) {
  // The names test the ending and nothing else: "out.png.txt" has .png in the middle, and "png"
  // lacks the dot. Both ways of giving a value, as the next word and after "=", are covered.
  struct NameCase {
    std::vector<std::string> Args;
    const char* Says;
  } const bad[] = {
      {{"--screenshot", "out.jpg"}, "--screenshot writes PNG only: the name must end in .png, not 'out.jpg'"},
      {{"--screenshot", "out.png.txt"},
       "--screenshot writes PNG only: the name must end in .png, not 'out.png.txt'"},
      {{"--screenshot", "png"}, "--screenshot writes PNG only: the name must end in .png, not 'png'"},
      {{"--screenshot=out.pn"}, "--screenshot writes PNG only: the name must end in .png, not 'out.pn'"},
      {{"--screenshot", ""}, "--screenshot wants a file name"},
      {{"--svg", ""}, "--svg wants a file name"},
      {{"--svg="}, "--svg wants a file name"},
  };
  for (const NameCase& c : bad) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
    std::vector<std::string> args = c.Args;
    // With a good name these keys would end the run with exit code 0, so the 2 expected below can
    // come only from the refused option.
    args.insert(args.end(), {"--keys", "Qy"});
    RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "") << "nothing ran";
    EXPECT_NE(r.Stderr.find(std::string("globrix: ") + c.Says), std::string::npos) << r.Stderr;
    EXPECT_EQ(testkit::CountLine(StderrLines(r), Hint), 1) << r.Stderr;
  }
  // The ending is accepted in capitals and in mixed case, and the file gets the name exactly as
  // typed.
  for (const char* name : {"OUT.PNG", "out.Png"}) {
    SCOPED_TRACE(name);
    RunResult r = Run({"--screenshot", name, "--keys", "Qy"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    // These eight bytes are the PNG signature. It contains no zero byte, so comparing with a plain
    // string literal covers all of it, and a missing or short file simply compares unequal.
    EXPECT_EQ(testkit::ReadFile(Dir + "/" + name).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
}

TEST_F(Batch, OptionsAreOptionsWhereverTheyStand) {
  testkit::WriteFile(Dir + "/DRAW.CMD", testkit::CrlfLines({"L WORLD", "D", "Q"}));
  RunResult r = Run({"DRAW.CMD", "--screenshot", "after.png", "--transcript=t.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, Farewell);
  // Had "after.png" been taken for a command file instead of the option's value, the notice about
  // an ignored second file would stand here.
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

  // Without the "--" the word -X is an unknown option and ends with exit code 2. After it, the
  // word is a name and gets .CMD added like any other.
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
  // The notice about the ignored file contains SECOND but not FROMSECOND, so this text could
  // appear only if SECOND.CMD had been run.
  EXPECT_EQ(two.Stderr.find("FROMSECOND"), std::string::npos) << "the second file is not run";
}

TEST_F(Batch, ShortOptionsAndUnknownOptions) {
  RunResult help = Run({"-h"});
  EXPECT_EQ(help.ExitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // output begins with the usage line.
  EXPECT_EQ(help.Stdout.rfind("Usage: globrix [OPTIONS] [COMMANDFILE]", 0), 0u) << help.Stdout;
  EXPECT_NE(help.Stdout.find("-h, --help"), std::string::npos);
  RunResult version = Run({"-V"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "GLOBRIX 2.0\n");

  // A word with a leading "-" is never taken for a command file.
  testkit::WriteFile(Dir + "/-X.CMD", testkit::CrlfLines({"Q"}));
  // -X.CMD exists, yet "-X" must still be refused. WORLD.CMD does not exist, so the 2 for that
  // case shows that the options are checked before a command file is looked for: a missing one
  // would give 1.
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
  // One byte over the limit, 1048577 in all, is the smallest size that must be refused.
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
    // /dev/zero never ends, so a reader that looked for the end of the file before checking the
    // limit would hang. This is checked first because the other results mean nothing then.
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_NE(r.Stderr.find(c.Says), std::string::npos) << r.Stderr;
  }
}

TEST_F(Batch, EveryEndingHasItsExitCode) {
  // On Linux this link can be opened, but reading from its start fails, since nothing is mapped at
  // address 0. That gives a read error on a file that was found, which a missing file could not.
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
    // Compared as a truth value, so the farewell must be present when the exit chain ran and
    // absent when a bad option stopped the program before it.
    EXPECT_EQ(r.Stdout.find("Thanks for calling.") != std::string::npos, c.Farewell) << r.Stdout;
    // An empty string is found at position 0 of any text, so the cases with "" always pass here.
    EXPECT_NE(r.Stderr.find(c.Stderr), std::string::npos) << r.Stderr;
  }
}

}  // namespace
