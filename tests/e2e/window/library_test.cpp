// SDL2 is loaded only when a window is tried: a headless run and every
// tool start without it, and where the library cannot be loaded a run with
// a live display goes headless, as it does without a display. libpng and
// the shared C++ runtime wait likewise for the work that needs them.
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

bool Loads(const testkit::RunResult& run, const std::string& library) {
  return run.Stderr.find("find library=" + library) != std::string::npos;
}

// libpng, and zlib with it, is loaded when a PNG is written and not before.
TEST(PngLibrary, LoadedOnlyWhenAPngIsWritten) {
  const std::string dir = testkit::MakeTempDir("png-library");
  struct Case {
    std::string Program;
    std::vector<std::string> Args;
    const char* Png;  // the file the run writes, or nullptr
  };
  const Case cases[] = {
      {GLOBRIX_BINARY, {"--headless", "--keys", "Qy"}, nullptr},
      {GLOBRIX_BINARY, {"--version"}, nullptr},
      {testkit::ToolPath("globrix-pic2png"), {"--version"}, nullptr},
      {testkit::ToolPath("globrix-prn2png"), {"--version"}, nullptr},
      {testkit::ToolPath("globrix-mapconv"), {"--version"}, nullptr},
      {GLOBRIX_BINARY, {"--headless", "--screenshot", "shot.png", "--keys", "Qy"}, "shot.png"},
  };
  for (const Case& c : cases) {
    const testkit::RunResult run = RunTracingLibraries(c.Program, c.Args, dir);
    ASSERT_EQ(run.ExitCode, 0) << c.Program << ": " << run.Stderr;
    ASSERT_TRUE(Loads(run, "libc.so.6")) << c.Program << ": no trace";
    EXPECT_EQ(Loads(run, "libpng16.so.16"), c.Png != nullptr) << c.Program << " " << c.Args.back();
    EXPECT_EQ(Loads(run, "libz.so.1"), c.Png != nullptr) << c.Program << " " << c.Args.back();
    if (c.Png != nullptr) {
      testkit::Image image;
      EXPECT_TRUE(testkit::ReadPng(dir + "/" + c.Png, image)) << c.Png;
    }
  }
}

// A libpng that cannot be loaded (found first through LD_LIBRARY_PATH)
// fails the PNG with its reason, and only the PNG: the run starts and ends
// as usual.
TEST(PngLibrary, OneThatCannotBeLoadedFailsOnlyThePngWithItsReason) {
  const std::string libraries = testkit::MakeTempDir("no-png");
  testkit::WriteFile(libraries + "/libpng16.so.16", "not a shared library\n");
  const std::string dir = testkit::MakeTempDir("no-png-run");
  setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
  const testkit::RunResult run =
      testkit::RunProgram(GLOBRIX_BINARY, {"--headless", "--screenshot", "s.png", "--keys", "Qy"}, dir);
  unsetenv("LD_LIBRARY_PATH");
  EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
  EXPECT_NE(run.Stdout.find("Thanks for calling."), std::string::npos) << run.Stdout;
  EXPECT_EQ(
      run.Stderr,
      "globrix: cannot write the screenshot s.png: the PNG library libpng16.so.16 could not be loaded\n");
  EXPECT_FALSE(testkit::FileExists(dir + "/s.png"));
}

// The converter starts without the shared C++ runtime whenever the viewer
// does (the runtime linked into each program; a sanitizer build links the
// shared one into all of them): only its GDAL module, loaded for an input
// that needs it, brings the shared one.
TEST(CxxRuntime, TheConverterStartsWithoutItWhenTheViewerDoes) {
  const std::string dir = testkit::MakeTempDir("cxx-runtime");
  const testkit::RunResult viewer = RunTracingLibraries(GLOBRIX_BINARY, {"--version"}, dir);
  ASSERT_TRUE(Loads(viewer, "libc.so.6")) << "no trace";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"--help"}}) {
    const testkit::RunResult converter = RunTracingLibraries(testkit::ToolPath("globrix-mapconv"), args, dir);
    ASSERT_EQ(converter.ExitCode, 0) << converter.Stderr;
    ASSERT_TRUE(Loads(converter, "libc.so.6")) << "no trace";
    EXPECT_EQ(Loads(converter, "libstdc++.so.6"), Loads(viewer, "libstdc++.so.6")) << args[0];
    EXPECT_FALSE(Loads(converter, "libgdal")) << args[0];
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
