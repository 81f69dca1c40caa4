// N takes no name with a wildcard for the file to save into: "*" and "?"
// stand for many files, so nothing is created under such a name. A DOS
// device name is a name like any other and is kept as the user's choice.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && name != "t.txt") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

TEST(WildcardNames, NRefusesNamesWithWildcards) {
  struct Case {
    const char* Typed;  // after N
    const char* Said;   // the message, or nullptr for none
    const char* Made;   // the file made, or nullptr for none
  } cases[] = {
      {"*.PIC", "Cannot open file *.PIC for screen saves", nullptr},
      {"?", "Cannot open file ?.PIC for screen saves", nullptr},
      {"A?B", "Cannot open file A?B.PIC for screen saves", nullptr},
      {"SUB*", "Cannot open file SUB*.PIC for screen saves", nullptr},
      {"LPT1", nullptr, "LPT1.PIC"},
  };
  for (const Case& c : cases) {
    const std::string dir = testkit::MakeTempDir("wildcards");
    testkit::TranscriptRun run =
        testkit::RunWithTranscript({"--keys", std::string("N") + c.Typed + "\\rS"}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.Typed;
    EXPECT_EQ(run.Result.ExitCode, c.Said ? 1 : 0) << c.Typed;
    const testkit::Lines messages = testkit::LinesOfKind(run.Transcript, "message");
    if (c.Said) {
      EXPECT_NE(std::find(messages.begin(), messages.end(), c.Said), messages.end()) << c.Typed;
    }
    // Nothing is made under a refused name (the S after it answers the error).
    std::vector<std::string> expected;
    if (c.Made) expected.push_back(c.Made);
    EXPECT_EQ(Names(dir), expected) << c.Typed;
  }
}

}  // namespace
