// SDL2 is loaded only when a window is tried: a headless run and every
// tool start without it, and where the library cannot be loaded a run with
// a live display goes headless, as it does without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "x_session.h"

namespace {

const std::string NoDisplay = "globrix: no display available, running headless\n";

// The dynamic loader's account of the libraries a program loads: it names
// every library it looks for on standard error.
testkit::RunResult RunTracingLibraries(const std::string& program, const std::vector<std::string>& args,
                                       const std::string& dir) {
  setenv("LD_DEBUG", "libs", 1);
  testkit::RunResult result = testkit::RunProgram(program, args, dir);
  unsetenv("LD_DEBUG");
  return result;
}

TEST(SdlLibrary, NoHeadlessRunAndNoToolLoadsIt) {
  const std::string dir = testkit::MakeTempDir("sdl-library");
  struct Case {
    std::string Program;
    std::vector<std::string> Args;
  };
  const Case cases[] = {
      {GLOBRIX_BINARY, {"--headless", "--keys", "Qy"}},
      {GLOBRIX_BINARY, {"--version"}},
      {testkit::ToolPath("globrix-mapconv"), {"--version"}},
      {testkit::ToolPath("globrix-trigtable"), {"--version"}},
      {testkit::ToolPath("globrix-pic2png"), {"--version"}},
      {testkit::ToolPath("globrix-prn2png"), {"--version"}},
      {testkit::ToolPath("globrix-demo"), {"--version"}},
  };
  for (const Case& c : cases) {
    const testkit::RunResult run = RunTracingLibraries(c.Program, c.Args, dir);
    EXPECT_EQ(run.ExitCode, 0) << c.Program;
    // The trace is there (the check below could not pass on an empty one)...
    EXPECT_NE(run.Stderr.find("find library=libc.so.6"), std::string::npos)
        << c.Program << ": " << run.Stderr;
    // ...and names no SDL library.
    EXPECT_EQ(run.Stderr.find("libSDL2"), std::string::npos) << c.Program;
  }
}

// A library that is there but cannot be loaded, found first through
// LD_LIBRARY_PATH, stands for a missing one.
class SdlLibraryMissing : public xsession::XTest {};

TEST_F(SdlLibraryMissing, ALiveDisplayWithoutTheLibraryRunsHeadless) {
  const std::string libraries = testkit::MakeTempDir("no-sdl");
  testkit::WriteFile(libraries + "/libSDL2-2.0.so.0", "not a shared library\n");
  setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
  // No keys: in a window nobody sees, the program would wait for ever.
  StartGlobrix({"--screenshot", "s.png"});
  unsetenv("LD_LIBRARY_PATH");
  const int code = WaitForGlobrix();
  EXPECT_EQ(code, 0) << (code == -1 ? "it hung" : "");
  EXPECT_EQ(testkit::ReadFile(Dir + "/err.txt"), NoDisplay);
  const std::vector<std::string> out = testkit::ReadLines(Dir + "/out.txt");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Thanks for calling.");
  EXPECT_TRUE(testkit::FileExists(Dir + "/s.png"));
}

// The same display with the library in its place opens the window.
TEST_F(SdlLibraryMissing, TheSameDisplayWithTheLibraryOpensTheWindow) {
  setenv("LD_DEBUG", "libs", 1);
  StartGlobrix({"--screenshot", "s.png"});
  unsetenv("LD_DEBUG");
  EXPECT_FALSE(FindWindow().empty());
  EXPECT_NE(testkit::ReadFile(Dir + "/err.txt").find("find library=libSDL2-2.0.so.0"), std::string::npos);
}

}  // namespace
