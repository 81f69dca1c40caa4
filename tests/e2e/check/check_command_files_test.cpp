// The check of command files (--check): faulty files give exact report
// lines on standard output and exit code 1; the demo's command files are
// clean; a check opens no window and writes no file.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Lines carry no line ends, because CrlfLines adds them when the file is written. Name is relative
// to the directory of the case.
struct FileText {
  const char* Name;
  std::vector<std::string> Lines;
};

// The loop that runs these cases expects exit code 1 from every one, so a command file without
// faults does not fit in this table.
struct CheckCase {
  const char* What;
  std::vector<FileText> Files;    // written into the directory (CR LF lines)
  std::vector<std::string> Args;  // after --check
  std::string Report;             // standard output, exactly
};

const std::vector<CheckCase> Cases = {
    {"unknown command", {{"F.CMD", {"; comment", "K"}}}, {"F.CMD"}, "F.CMD:2: ERROR: unknown command\n"},
    {"unreadable number", {{"F.CMD", {"Z 10 abc 20 30"}}}, {"F"}, "F.CMD:1: ERROR: real number expected\n"},
    {"degrees without degrees", {{"F.CMD", {"G :30"}}}, {"F.CMD"}, "F.CMD:1: ERROR: real number expected\n"},
    {"unknown projection",
     {{"F.CMD", {"P O 45 10", "P X"}}},
     {"F.CMD"},
     "F.CMD:2: ERROR: unknown projection type\n"},
    {"colour out of range", {{"F.CMD", {"C 3", "C 16"}}}, {"F.CMD"}, "F.CMD:2: Illegal value\n"},
    {"missing command file",
     {{"F.CMD", {"X NOPE"}}},
     {"F.CMD"},
     "F.CMD:1: Command file NOPE.CMD not found\n"},
    {"missing file on the command line", {}, {"nope"}, "globrix: Command file nope.CMD not found\n"},
    {"a file on the command line named as given",
     {{"lower.cmd", {"K"}}},
     {"lower.cmd", "Lower"},
     "lower.cmd:1: ERROR: unknown command\nLower.CMD:1: ERROR: unknown command\n"},
    {"nested files report their own lines",
     {{"OUTER.CMD", {"G 10 10", "X INNER", "K"}}, {"INNER.CMD", {"C 1", "P Q"}}},
     {"OUTER.CMD"},
     "INNER.CMD:2: ERROR: unknown projection type\nOUTER.CMD:3: ERROR: unknown command\n"},
    {"a file that runs itself",
     {{"SELF.CMD", {"X SELF"}}},
     {"SELF.CMD"},
     "SELF.CMD:1: Command file SELF.CMD not run: command files nested too deeply\n"},
    {"no list file to draw", {{"F.CMD", {"D"}}}, {"F.CMD"}, "F.CMD:1: List file EMPTY.LST not found\n"},
    {"a name that is no list and no map",
     {{"F.CMD", {"L NOLIST", "L ODD.TXT"}}},
     {"F.CMD"},
     "F.CMD:1: No file NOLIST found\nF.CMD:2: Illegal map file extension ODD.TXT\n"
     "F.CMD:2: No file ODD.TXT found\n"},
    {"missing map file in a list",
     {{"F.CMD", {"L WORLD", "D", "L COAST.MP1", "D"}},
      {"WORLD.LST", {"; maps", "COAST 3", "NOMAP 2", "END", "LATER"}},
      {"COAST.MP1", {"0 0 10 10", "1 1 1", "0 2 2"}}},
     {"F.CMD"},
     "WORLD.LST:3: Map file NOMAP not found\n"},
    {"a list chosen and never drawn",
     {{"F.CMD", {"L BAD"}}, {"BAD.LST", {"NOMAP 99", "OTHER.MP2"}}},
     {"F.CMD"},
     "BAD.LST:1: Map file NOMAP not found\nBAD.LST:2: Illegal map file extension OTHER.MP2\n"
     "BAD.LST:2: Map file OTHER.MP2 not found\n"},
    {"several files, one after another",
     {{"A.CMD", {"K"}}, {"B.CMD", {"G 1", "Z x"}}},
     {"A", "B.CMD"},
     "A.CMD:1: ERROR: unknown command\nB.CMD:2: ERROR: real number expected\n"},
    {"the configuration in force",
     {{"GLOBRIX.CNF", {"GRC 3", "FOO 1"}}, {"F.CMD", {"Q"}}},
     {"F.CMD"},
     "GLOBRIX.CNF:2: Illegal specification FOO in configuration file\n"},
};

// The set sorts the names, so two listings compare equal whatever order readdir returns them in.
// The entries "." and ".." are included.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  // A directory that cannot be opened gives an empty set, not a failure.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

class CheckTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test builds paths on an empty
  // Dir.
  void SetUp() override {
    Dir = testkit::MakeTempDir("check");
    ASSERT_FALSE(Dir.empty());
  }
  std::string Dir;
};

TEST_F(CheckTest, FaultyCommandFilesGiveTheirReportLines) {
  for (const CheckCase& c : Cases) {
    SCOPED_TRACE(c.What);
    // The index comes from the element's address, so c must stay a reference into Cases. The first
    // case runs in Dir/0, the next in Dir/1, and no F.CMD or GLOBRIX.CNF of one case is seen by
    // another.
    std::string dir = Dir + "/" + std::to_string(&c - Cases.data());
    ASSERT_EQ(std::system(("mkdir '" + dir + "'").c_str()), 0);
    for (const FileText& f : c.Files) testkit::WriteFile(dir + "/" + f.Name, testkit::CrlfLines(f.Lines));
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    testkit::RunResult r = testkit::RunGlobrix(args, dir);
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    // The whole output is compared, so an extra, missing or reordered line fails as well as a
    // wrong one.
    EXPECT_EQ(r.Stdout, c.Report);
  }
}

TEST_F(CheckTest, ACheckFindsFilesThroughTheDrivesAndDirectoriesInForce) {
  ASSERT_EQ(std::system(("mkdir '" + Dir + "/cmds' '" + Dir + "/run'").c_str()), 0);
  testkit::WriteFile(Dir + "/cmds/INNER.CMD", testkit::CrlfLines({"K"}));
  // In the file these read X A:\INNER and X ELSEWHERE\INNER. No directory ELSEWHERE is ever made,
  // so the second line can only succeed through the configured command directory.
  testkit::WriteFile(Dir + "/run/F.CMD", testkit::CrlfLines({"X A:\\INNER", "X ELSEWHERE\\INNER"}));
  // Without the drive and the directory neither X finds its file.
  testkit::RunResult bare = testkit::RunGlobrix({"--check", "F.CMD"}, Dir + "/run");
  EXPECT_EQ(bare.Stdout,
            "F.CMD:1: Command file A:\\INNER.CMD not found\nF.CMD:2: Command file ELSEWHERE\\INNER.CMD not "
            "found\n");
  // Written only after the bare run, which would otherwise find this configuration in its working
  // directory.
  testkit::WriteFile(Dir + "/run/GLOBRIX.CNF", testkit::CrlfLines({"CMD A:\\"}));
  testkit::RunResult mapped =
      testkit::RunGlobrix({"--drive", "A=" + Dir + "/cmds", "--check", "F.CMD"}, Dir + "/run");
  EXPECT_EQ(mapped.ExitCode, 1);
  // Places are named as the command file names them.
  EXPECT_EQ(mapped.Stdout,
            "A:\\INNER.CMD:1: ERROR: unknown command\nELSEWHERE\\INNER.CMD:1: ERROR: unknown command\n");
}

TEST_F(CheckTest, TheDemoCommandFilesAreCleanAndACheckWritesNothing) {
  std::string source = std::string(GLOBRIX_SOURCE_DIR) + "/data/demo";
  // The pattern stays outside the quotes so that the shell expands it. With && the result is 0
  // only when both the copy and the mkdir succeeded.
  ASSERT_EQ(std::system(("cp " + source + "/*.CMD " + source + "/GLOBRIX.CNF '" + Dir + "'/ && mkdir '" +
                         Dir + "/MAPS'")
                            .c_str()),
            0);
  testkit::WriteFile(Dir + "/coast.txt", "> a line\n0 0\n10 10\n");
  std::vector<std::string> files;
  // The length test comes first because size() - 4 would wrap round for a shorter name and make
  // substr throw.
  for (const std::string& name : Listing(Dir))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".CMD") files.push_back(name);
  // Guards against an empty or partial copy, with which the clean result below would prove little.
  ASSERT_GE(files.size(), 7u);
  // The lists that the demo files load are made here, since a list that is not there would be
  // reported. "L WORLD", for example, gives WORLD.LST, pointing at the one small map built from
  // coast.txt.
  for (const std::string& file : files)
    for (std::string line : testkit::ReadLines(Dir + "/" + file)) {
      // A carriage return left on the line would end up inside the list's file name.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("L ", 0) != 0) continue;
      testkit::RunResult made =
          testkit::RunProgram(testkit::ToolPath("globrix-mapconv"),
                              {"-q", "coast.txt", "-o", "MAPS/TEST.MP3", "-l", line.substr(2) + ".LST"}, Dir);
      ASSERT_EQ(made.ExitCode, 0) << made.Stderr;
    }
  // Taken after the last fixture is made and before the check runs, so any difference comes from
  // the check.
  std::set<std::string> before = Listing(Dir);
  // Both picture options are given so that the check has files it could write; either would show
  // up in the listing.
  std::vector<std::string> args = {"--check", "--screenshot", "shot.png", "--svg", "shot.svg"};
  args.insert(args.end(), files.begin(), files.end());
  // Straight from the binary, without --headless and with a display named:
  // a check still opens no window.
  setenv("DISPLAY", ":9876", 1);
  testkit::RunResult r = testkit::RunProgram(GLOBRIX_BINARY, args, Dir);
  // Later child processes of this test program would otherwise inherit the made-up display.
  unsetenv("DISPLAY");
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(r.Stderr, "");
  EXPECT_EQ(Listing(Dir), before) << "a check writes no file (TOUR.CMD names a picture file)";
}

// Every file named is checked, however many there are and however long
// their paths: none is dropped and none is cut.
TEST_F(CheckTest, EveryFileNamedIsCheckedWhateverTheCountAndTheLength) {
  // Each level adds 101 characters, so three add 303 and pass 255, while each single name stays at
  // 100. The levels are made one by one because mkdir without -p needs the parent to exist.
  std::string deep = Dir;
  for (int i = 0; i < 3; ++i) {
    deep += "/" + std::string(100, char('a' + i));
    ASSERT_EQ(std::system(("mkdir '" + deep + "'").c_str()), 0);
  }
  testkit::WriteFile(deep + "/long.cmd", testkit::CrlfLines({"G 10 10", "K"}));
  std::vector<std::string> many = {"--check"};
  for (int i = 1; i <= 64; ++i) {
    std::string name = "good" + std::to_string(i) + ".cmd";
    testkit::WriteFile(Dir + "/" + name, testkit::CrlfLines({"G 10 10"}));
    many.push_back(name);
  }
  // The only faulty file comes last, so a check that stopped after 64 names would report nothing
  // and exit with 0.
  testkit::WriteFile(Dir + "/bad.cmd", testkit::CrlfLines({"; the 65th", "K"}));
  // Reports are built at run time because they contain the temporary path. The name of 5000
  // characters is beyond what Linux accepts, and the message must still repeat it whole, with .CMD
  // added.
  struct ManyCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Report;
  } cases[] = {
      {"64 good files and a bad one", many, "bad.cmd:2: ERROR: unknown command\n"},
      {"a path of more than 255 characters",
       {"--check", deep + "/long.cmd"},
       deep + "/long.cmd:2: ERROR: unknown command\n"},
      {"a path too long for the host",
       {"--check", deep + "/" + std::string(5000, 'x')},
       "globrix: Command file " + deep + "/" + std::string(5000, 'x') + ".CMD not found\n"},
  };
  // The case holds its own copy of the list, so the name has to be added here and not to many.
  cases[0].Args.push_back("bad.cmd");
  for (const ManyCase& c : cases) {
    SCOPED_TRACE(c.What);
    testkit::RunResult r = testkit::RunGlobrix(c.Args, Dir);
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_EQ(r.Stdout, c.Report);
  }
}

// The three lines are a check without a file, an unknown option, and --record combined with
// --check.
TEST_F(CheckTest, BadOptionsEndWithExitCodeTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--check"}, {"--check", "--nosuch", "F.CMD"}, {"--check", "--record", "R.CMD", "F.CMD"}}) {
    testkit::RunResult r = testkit::RunGlobrix(args, Dir);
    // The word count tells the cases apart in a failure: 1, 3 and 4.
    EXPECT_EQ(r.ExitCode, 2) << args.size();
    EXPECT_EQ(r.Stdout, "");
  }
}

}  // namespace
