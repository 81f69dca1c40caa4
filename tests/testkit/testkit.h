// Helpers shared by the tests: temporary directories, running the real
// globrix binary headless, reading files and PNG screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// What the program writes to standard output when it ends normally.
inline constexpr const char* Farewell =
    "GLOBRIX 2.0  --  World maps in six projections, on screen, file and printer\n"
    "\n"
    "Thanks for calling.\n";

// A fresh empty directory under the system's temporary directory. It is
// removed when the test that made it ends (a directory made outside a test:
// when its test suite or the program ends), except when that test failed:
// then it stays and its path is printed. GLOBRIX_KEEP_TEST_DIRS=1 keeps all.
std::string MakeTempDir(const std::string& tag);

struct RunResult {
  int ExitCode = -1;      // exit status, or 128 + signal, or -1 when it could not run
  bool TimedOut = false;  // killed after the time limit
  std::string Stdout;     // everything written to standard output
  std::string Stderr;     // everything written to standard error
};

// Runs a program with arguments in directory cwd, no standard input, and a
// time limit after which it is killed.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     int timeoutSeconds = 60);

// Runs the globrix binary; "--headless" is put in front of args.
RunResult RunGlobrix(const std::vector<std::string>& args, const std::string& cwd, int timeoutSeconds = 60);

// RunGlobrix with alongside(pid) called on a thread of its own while the
// program runs: to send it a signal, or to play the other end of a pipe.
RunResult RunGlobrixAlongside(const std::vector<std::string>& args, const std::string& cwd,
                              int timeoutSeconds, const std::function<void(int pid)>& alongside);

// Path of a companion tool built beside globrix (e.g. "globrix-pic2png").
std::string ToolPath(const std::string& name);

std::string ReadFile(const std::string& path);  // empty when missing
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Waits (up to a minute) until dir has stood unchanged for longer than
// settleMs by the clock the file system stamps it with, as the viewer's
// kept directory names want; false when it does not.
bool WaitUntilSettled(const std::string& dir, int settleMs);
std::vector<std::string> ReadLines(const std::string& path);  // lines without line ends
// The lines as a DOS text file has them: each ends with CR LF.
std::string CrlfLines(const std::vector<std::string>& lines);

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB, row by row
  uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};
// Reads an 8-bit RGB, RGBA or palette PNG; false when it cannot.
bool ReadPng(const std::string& path, Image& image);

}  // namespace testkit
