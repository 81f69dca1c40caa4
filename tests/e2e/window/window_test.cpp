// The window back-end under a virtual X server: the window appears with its
// title, real key presses reach the program, and every ending runs the exit
// chain (farewell on standard output).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace {

bool OnPath(const std::string& program) {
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
pid_t Spawn(const std::vector<std::string>& args, const std::string& display,
            const std::string& cwd, const std::string& out, const std::string& err) {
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

// Waits for pid up to seconds; the exit code, or -1 after killing it.
int WaitFor(pid_t pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    Dir = testkit::MakeTempDir("window");
    ASSERT_FALSE(Dir.empty());
    // A display number nobody uses: no lock file and no socket.
    for (int n = 77; n < 200 && Display.empty(); ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      if (access(lock.c_str(), F_OK) != 0 && access(sock.c_str(), F_OK) != 0) {
        Display = ":" + std::to_string(n);
        Socket = sock;
      }
    }
    ASSERT_FALSE(Display.empty());
    Server = Spawn({"Xvfb", Display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "",
                   Dir, Dir + "/xvfb.out", Dir + "/xvfb.err");
    for (int i = 0; i < 200 && access(Socket.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(access(Socket.c_str(), F_OK), 0) << "Xvfb did not start";
  }
  void TearDown() override {
    if (Program > 0) WaitFor(Program, 1);
    if (Server > 0) {
      kill(-Server, SIGTERM);
      WaitFor(Server, 5);
    }
  }

  // Starts globrix in the window back-end.
  void StartGlobrix(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {GLOBRIX_BINARY};
    args.insert(args.end(), extra.begin(), extra.end());
    Program = Spawn(args, Display, Dir, Dir + "/out.txt", Dir + "/err.txt");
  }

  // Runs xdotool with args; its standard output.
  std::string XDo(const std::vector<std::string>& args, int seconds = 20) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = Spawn(all, Display, Dir, Dir + "/xdo.out", Dir + "/xdo.err");
    WaitFor(pid, seconds);
    return testkit::ReadFile(Dir + "/xdo.out");
  }

  // The id of the globrix window, empty when it did not appear in time.
  std::string FindWindow() {
    std::string out = XDo({"search", "--sync", "--name", "^GLOBRIX 2.0$"}, 20);
    size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end);
  }

  void Key(const std::string& window, const std::string& key) {
    XDo({"key", "--window", window, key});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  std::vector<std::string> Stdout() { return testkit::ReadLines(Dir + "/out.txt"); }

  std::string Dir, Display, Socket;
  pid_t Server = -1, Program = -1;
};

TEST_F(WindowTest, QuitTypedInTheWindowEndsWithTheFarewell) {
  StartGlobrix();
  std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << "no window titled GLOBRIX 2.0";
  // Keys typed during the title screen's pause wait in the queue.
  Key(window, "q");
  Key(window, "y");
  int code = WaitFor(Program, 20);
  Program = -1;
  EXPECT_EQ(code, 0) << testkit::ReadFile(Dir + "/err.txt");
  std::vector<std::string> out = Stdout();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Thanks for calling.");
}

TEST_F(WindowTest, ScriptedKeysComeFirstInTheWindowToo) {
  StartGlobrix({"--keys", "qy", "--transcript", "t.txt"});
  int code = WaitFor(Program, 20);
  Program = -1;
  EXPECT_EQ(code, 0) << testkit::ReadFile(Dir + "/err.txt");
  std::vector<std::string> out = Stdout();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Thanks for calling.");
  std::vector<std::string> transcript = testkit::ReadLines(Dir + "/t.txt");
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.back(), "stdout: Thanks for calling.");
}

TEST_F(WindowTest, TerminationSignalRunsTheExitChain) {
  StartGlobrix();
  ASSERT_FALSE(FindWindow().empty());
  kill(Program, SIGTERM);
  int code = WaitFor(Program, 20);
  Program = -1;
  EXPECT_EQ(code, 128 + SIGTERM);
  std::vector<std::string> out = Stdout();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Thanks for calling.");
}

}  // namespace
