// The companion tools answer --help with their usage and success, and a
// wrong call with the usage on standard error and exit code 2. Options are
// parsed GNU style: anywhere, joined or with "=", "--" ends them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testkit/testkit.h"

namespace {

const char* const Tools[] = {"globrix-pic2png", "globrix-prn2png", "globrix-mapconv", "globrix-trigtable",
                             "globrix-demo"};

TEST(ToolsHelp, HelpAndWrongCalls) {
  std::string dir = testkit::MakeTempDir("tools");
  for (const char* tool : Tools) {
    std::string path = testkit::ToolPath(tool);
    ASSERT_TRUE(testkit::FileExists(path)) << path;
    for (const char* help : {"--help", "-h"}) {
      testkit::RunResult r = testkit::RunProgram(path, {help}, dir, 20);
      EXPECT_EQ(r.ExitCode, 0) << tool << " " << help;
      EXPECT_NE(r.Stdout.find(std::string(tool)), std::string::npos) << tool << ": " << r.Stdout;
      EXPECT_EQ(r.Stdout.rfind("Usage: " + std::string(tool) + " ", 0), 0u) << tool << ": " << r.Stdout;
      EXPECT_TRUE(r.Stderr.empty()) << tool << " " << help << ": " << r.Stderr;
    }
    testkit::RunResult version = testkit::RunProgram(path, {"--version"}, dir, 20);
    EXPECT_EQ(version.ExitCode, 0) << tool;
    EXPECT_EQ(version.Stdout, std::string(tool) + " 2.0\n");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"-x", "IN"}, {"IN", "--bogus=3"}}) {
      testkit::RunResult r = testkit::RunProgram(path, args, dir, 20);
      EXPECT_EQ(r.ExitCode, 2) << tool << " " << args[0];
      std::string word = args[0] == "IN" ? "--bogus" : args[0];
      EXPECT_NE(r.Stderr.find("unknown option " + word + "\n"), std::string::npos)
          << tool << ": " << r.Stderr;
      EXPECT_NE(r.Stderr.find("Try '" + std::string(tool) + " --help'."), std::string::npos)
          << tool << ": " << r.Stderr;
    }
  }
  // A wrong number of files.
  for (const char* tool : {"globrix-pic2png", "globrix-prn2png", "globrix-mapconv"}) {
    testkit::RunResult none = testkit::RunProgram(testkit::ToolPath(tool), {}, dir, 20);
    EXPECT_EQ(none.ExitCode, 2) << tool;
    EXPECT_FALSE(none.Stderr.empty()) << tool;
  }
  // An unknown option writes nothing, not even a table under its name.
  testkit::RunResult bogus =
      testkit::RunProgram(testkit::ToolPath("globrix-trigtable"), {"--bogus"}, dir, 20);
  EXPECT_EQ(bogus.ExitCode, 2);
  EXPECT_FALSE(testkit::FileExists(dir + "/--bogus"));
  EXPECT_FALSE(testkit::FileExists(dir + "/TRIG3.BIN"));
}

TEST(ToolsHelp, OptionsAreTakenInEveryGnuForm) {
  std::string dir = testkit::MakeTempDir("tools-gnu");
  testkit::WriteFile(dir + "/in.txt", "> a\n-20 40\n-10 50\n0 55\n10 70\n");
  std::string mapconv = testkit::ToolPath("globrix-mapconv");
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Written;  // the summary's first words
  } cases[] = {
      {"joined short value", {"in.txt", "-R-11/3/49/61", "-oJOINED.MP1"}, "JOINED.MP1: 1 lines, 2 points"},
      {"long with =", {"--window=-11/3/49/61", "--output=LONG.MP1", "in.txt"}, "LONG.MP1: 1 lines, 2 points"},
      {"separate, options last",
       {"in.txt", "-o", "LAST.MP1", "-R", "-11/3/49/61"},
       "LAST.MP1: 1 lines, 2 points"},
      {"-- ends the options", {"-o", "END.MP1", "--", "in.txt"}, "END.MP1: 1 lines, 4 points"},
  };
  for (const Case& c : cases) {
    testkit::RunResult r = testkit::RunProgram(mapconv, c.Args, dir, 20);
    EXPECT_EQ(r.ExitCode, 0) << c.Name << ": " << r.Stderr;
    EXPECT_EQ(r.Stdout.rfind(c.Written, 0), 0u) << c.Name << ": " << r.Stdout;
  }
  // The refused option is named as typed: in a cluster, and a long one
  // without its value.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-o", "X.MP1", "-qx", "in.txt"}, "unknown option -x\n"},
           {{"in.txt", "--output"}, "--output needs a value\n"},
           {{"in.txt", "-o"}, "-o needs a value\n"}}) {
    testkit::RunResult r = testkit::RunProgram(mapconv, args, dir, 20);
    EXPECT_EQ(r.ExitCode, 2) << message;
    EXPECT_NE(r.Stderr.find("globrix-mapconv: " + message), std::string::npos) << r.Stderr;
  }
  // A file whose name starts with "-", after "--".
  testkit::RunResult table =
      testkit::RunProgram(testkit::ToolPath("globrix-trigtable"), {"--", "-table.bin"}, dir, 20);
  EXPECT_EQ(table.ExitCode, 0) << table.Stderr;
  EXPECT_EQ(testkit::ReadFile(dir + "/-table.bin").size(), 2u * 9001u * 4u);
}

// A table that cannot be written leaves the old file as it was; a written
// one replaces it whole.
TEST(ToolsHelp, TrigTableKeepsTheOldFileWhenTheWriteFails) {
  const std::string dir = testkit::MakeTempDir("trigtable");
  ASSERT_FALSE(dir.empty());
  testkit::WriteFile(dir + "/TRIG3.BIN", "old table");
  // A file-size limit of one block, its signal ignored: the disk is full.
  testkit::RunResult full = testkit::RunProgram(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1 && exec \"$0\"", testkit::ToolPath("globrix-trigtable")},
      dir, 20);
  EXPECT_EQ(full.ExitCode, 1) << full.Stderr;
  EXPECT_NE(full.Stderr.find("globrix-trigtable: cannot write TRIG3.BIN: File too large"), std::string::npos)
      << full.Stderr;
  EXPECT_EQ(testkit::ReadFile(dir + "/TRIG3.BIN"), "old table");
  testkit::RunResult written = testkit::RunProgram(testkit::ToolPath("globrix-trigtable"), {}, dir, 20);
  EXPECT_EQ(written.ExitCode, 0) << written.Stderr;
  EXPECT_EQ(testkit::ReadFile(dir + "/TRIG3.BIN").size(), 2u * 9001u * 4u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary left
}

}  // namespace
