// A private virtual X server for the window tests, with helpers to start
// programs on it, drive them with xdotool, read the screen and ask the
// window to close as a window manager would (WM_DELETE_WINDOW). Every wait
// is for a state (a transcript line, a window size, a picture on the
// screen) and ends only when that state holds; its time limit is there for
// a hung run alone, so that a broken window fails a test instead of hanging
// it, however busy the machine is.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace xsession {

inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Starts program with args, DISPLAY set, output to files; returns its pid.
// The child leads its own process group, so that killing it takes its
// children along.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& display, const std::string& cwd,
                   const std::string& out, const std::string& err) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  int in = open("/dev/null", O_RDONLY);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || o < 0 || e < 0 || (!cwd.empty() && chdir(cwd.c_str()) != 0)) _exit(126);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Waits for pid up to seconds; the exit code (128 + signal when killed by
// one), or -1 after killing it because it took too long.
inline int WaitFor(pid_t pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (got < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

inline void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Seconds after which a wait gives up: only a hung run takes this long.
constexpr int HungSeconds = 60;

// Looks again and again until ready() holds; false when it still does not
// after seconds.
inline bool WaitUntil(const std::function<bool()>& ready, int seconds = HungSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pause(20);
  }
}

// Asks the window (an X window id in decimal) to close, as a window
// manager's close button does; false when the request could not be sent.
bool SendDeleteWindow(const std::string& display, const std::string& windowId);
// The whole X screen (a 24-bit TrueColor one) as an image; false when it
// could not be read.
bool GrabScreen(const std::string& display, testkit::Image& image);
// True once a window manager has announced itself on the display.
bool WindowManagerRunning(const std::string& display);

// A test with its own X server at a display number nobody uses, and a
// temporary directory that every program started here runs in.
class XTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    Dir = testkit::MakeTempDir("window");
    ASSERT_FALSE(Dir.empty());
    // The server picks a free display itself and writes its number to its
    // standard output, so tests running side by side never share one. It
    // must not reset when its last client goes, or a window opened right
    // after another one closed can find no server.
    Server =
        Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", ScreenGeometry, "-nolisten", "tcp", "-noreset"}, "",
              Dir, Dir + "/xvfb.out", Dir + "/xvfb.err");
    WaitUntil([&] {
      std::string out = testkit::ReadFile(Dir + "/xvfb.out");
      if (out.find('\n') != std::string::npos) DisplayName = ':' + out.substr(0, out.find('\n'));
      return !DisplayName.empty();
    });
    ASSERT_FALSE(DisplayName.empty()) << "Xvfb did not start: " << testkit::ReadFile(Dir + "/xvfb.err");
  }
  void TearDown() override {
    if (Program > 0) {
      kill(-Program, SIGKILL);
      WaitFor(Program, 5);
    }
    if (Manager > 0) {
      kill(-Manager, SIGTERM);
      WaitFor(Manager, 5);
    }
    if (Server > 0) {
      kill(-Server, SIGTERM);
      WaitFor(Server, 5);
    }
  }

  // Starts openbox on the display and waits until it manages windows; false
  // when it is not installed or did not come up.
  bool StartWindowManager() {
    if (!OnPath("openbox")) return false;
    Manager = Spawn({"openbox"}, DisplayName, Dir, Dir + "/openbox.out", Dir + "/openbox.err");
    return WaitUntil([&] { return WindowManagerRunning(DisplayName); });
  }

  // Starts globrix in the window back-end.
  void StartGlobrix(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {GLOBRIX_BINARY};
    args.insert(args.end(), extra.begin(), extra.end());
    Program = Spawn(args, DisplayName, Dir, Dir + "/out.txt", Dir + "/err.txt");
  }

  // Waits for globrix to end; its exit code, -1 when it had to be killed.
  int WaitForGlobrix(int seconds = HungSeconds) {
    int code = WaitFor(Program, seconds);
    Program = -1;
    return code;
  }

  // Runs a program on the display; its standard output.
  std::string Run(const std::vector<std::string>& args, int seconds = HungSeconds) {
    pid_t pid = Spawn(args, DisplayName, Dir, Dir + "/run.out", Dir + "/run.err");
    WaitFor(pid, seconds);
    return testkit::ReadFile(Dir + "/run.out");
  }

  std::string XDo(const std::vector<std::string>& args, int seconds = HungSeconds) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all, seconds);
  }

  // The id of the shown globrix window, empty when it did not appear in time.
  std::string FindWindow() {
    std::string out = XDo({"search", "--sync", "--onlyvisible", "--name", "^GLOBRIX 2\\.0$"});
    size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end);
  }

  // The whole X screen as an image; false when it could not be taken.
  bool Screenshot(testkit::Image& image) { return GrabScreen(DisplayName, image); }

  std::vector<std::string> Stdout() { return testkit::ReadLines(Dir + "/out.txt"); }

  // What a run given --transcript t.txt has written so far.
  std::vector<std::string> Transcript() { return testkit::ReadLines(Dir + "/t.txt"); }

  // Lines of the transcript that start with prefix.
  std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : Transcript())
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

  // Waits until the transcript has a line starting with text.
  bool WaitForTranscript(const std::string& text) { return WaitForLines(text, 1); }

  // Waits until the transcript has at least count lines starting with prefix.
  bool WaitForLines(const std::string& prefix, size_t count) {
    return xsession::WaitUntil([&] { return Lines(prefix).size() >= count; });
  }

  // Waits until the window has the size asked for; its place then.
  bool WaitForSize(const std::string& window, int width, int height, int& x, int& y) {
    int w = 0, h = 0;
    if (xsession::WaitUntil([&] { return Locate(window, x, y, w, h) && w == width && h == height; }))
      return true;
    ADD_FAILURE() << "the window is " << w << "x" << h << ", not " << width << "x" << height;
    return false;
  }

  // Where the window lies on the X screen.
  bool Locate(const std::string& window, int& x, int& y, int& width, int& height) {
    std::string shell = XDo({"getwindowgeometry", "--shell", window});
    auto field = [&](const std::string& name) {
      size_t at = shell.find(name + "=");
      return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
    };
    x = field("X");
    y = field("Y");
    width = field("WIDTH");
    height = field("HEIGHT");
    return x >= 0 && y >= 0 && width > 0 && height > 0;
  }

  void ExpectFarewell(int code) {
    EXPECT_EQ(code, 0) << testkit::ReadFile(Dir + "/err.txt");
    std::vector<std::string> out = Stdout();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "Thanks for calling.");
  }

  std::string ScreenGeometry = "1600x1200x24";  // the X screen, set before SetUp to change it
  std::string Dir, DisplayName;
  pid_t Server = -1, Program = -1, Manager = -1;
};

}  // namespace xsession
