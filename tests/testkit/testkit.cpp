/*
 * Runs programs for the tests under a time limit, hands out scratch directories, and reads back
 * files, text lines and PNG pictures. The public run functions all end in Run, which forks the
 * program, collects both its output streams through pipes and turns its end into a RunResult.
 * MakeTempDir notes each directory in a registry under the test, suite or program that is active,
 * and a GoogleTest listener empties those lists as each scope ends. The listener and the
 * environment setting are installed by static initialisers, so both are in place before main.
 */
#include "testkit/testkit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef GLOBRIX_BINARY
// execv does not search PATH, and the child changes directory first, so this plain name is looked
// up in the run's cwd.
#define GLOBRIX_BINARY "globrix"
#endif

namespace testkit {

namespace {

// The tests run the build as it is, without the data directory it brings
// along (help file, trig table): each test puts the files it wants into its
// own directory. Set once here, so every program a test starts inherits it.
[[maybe_unused]] const bool WithoutInstalledData = setenv("GLOBRIX_DATA_DIR", "", 1) == 0;

// The scratch directories made so far, by the scope that owns them.
struct ScratchRegistry {
  std::vector<std::string> Program;  // made outside any test suite
  std::vector<std::string> Suite;    // made in the running suite, outside its tests
  std::vector<std::string> Test;     // made by the running test
  bool InSuite = false;
  bool InTest = false;
};

ScratchRegistry Scratch;

// Unset, empty and "0" mean no; other values keep the directories, even "false".
bool KeepEverything() {
  const char* keep = std::getenv("GLOBRIX_KEEP_TEST_DIRS");
  return keep != nullptr && *keep != '\0' && std::strcmp(keep, "0") != 0;
}

// Removes the directories of a scope, or names them when the scope failed.
void Release(std::vector<std::string>& dirs, bool failed, const std::string& owner) {
  bool keep = failed || KeepEverything();
  for (const std::string& dir : dirs) {
    if (keep) {
      std::fprintf(stderr, "testkit: kept %s, the scratch directory of %s\n", dir.c_str(), owner.c_str());
      continue;
    }
    std::error_code error;
    // The error_code form does not throw, so a directory that cannot be removed gives a message
    // and leaves the test's result alone.
    std::filesystem::remove_all(dir, error);
    if (error) std::fprintf(stderr, "testkit: cannot remove %s: %s\n", dir.c_str(), error.message().c_str());
  }
  // Cleared for kept directories too, so that the next scope's end does not judge them again by
  // its own result.
  dirs.clear();
}

// Keeps the two scope flags in step with GoogleTest's events. SetUpTestSuite and TearDownTestSuite
// run between the suite events but outside the test events, so directories made there land in the
// suite's list. A suite counts as failed as soon as one of its tests failed, and the program
// likewise, which keeps the shared directories of that scope as well.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite&) override { Scratch.InSuite = true; }
  void OnTestStart(const ::testing::TestInfo&) override { Scratch.InTest = true; }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    Scratch.InTest = false;
    Release(Scratch.Test, info.result()->Failed(),
            std::string("test ") + info.test_suite_name() + "." + info.name());
  }
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
    Scratch.InSuite = false;
    Release(Scratch.Suite, suite.Failed(), std::string("test suite ") + suite.name());
  }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    Release(Scratch.Program, unit.Failed(), "the test program");
  }
};

// Installed with the first use of the kit, before main runs the tests.
[[maybe_unused]] const bool CleanerInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
  return true;
}();

}  // namespace

// Returns an empty string when no directory could be made. InSuite is also set while a test runs,
// so InTest has to be asked first to pick the narrowest scope.
std::string MakeTempDir(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/globrix-" + tag + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  std::string dir(buf.data());
  (Scratch.InTest ? Scratch.Test : Scratch.InSuite ? Scratch.Suite : Scratch.Program).push_back(dir);
  return dir;
}

namespace {

// ExitCode stays -1 when no child could be started. A child that cannot enter cwd ends with 126,
// and one whose program cannot be executed with 127.
RunResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
              int timeoutSeconds, const std::function<void(int pid)>& alongside) {
  RunResult result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // The child leads a process group of its own, so that the kill at the deadline also reaches
    // processes it started.
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit rather than exit: the forked copy must not flush the parent's stdio buffers or run its
    // exit handlers.
    _exit(127);
  }
  // While the parent held these write ends, read could not report the end of the output and each
  // run would last until the deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  std::thread helper;
  // The thread is joined after the program has ended and has no time limit of its own, so
  // alongside must return by itself.
  if (alongside) helper = std::thread(alongside, int(pid));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool outOpen = true, errOpen = true;
  char chunk[65536];
  // Both pipes are drained together, since a program blocked on one full pipe would never finish
  // the other. The loop ends when both streams are closed, not when the process exits.
  while (outOpen || errOpen) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      result.TimedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    // poll ignores an entry whose descriptor is -1, which drops a stream already at its end.
    struct pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    int n = poll(fds, 2, int(left < 1000 ? left : 1000));
    if (n < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe with no data left may report POLLHUP alone; read then returns 0 and the
      // stream is marked closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? result.Stdout : result.Stderr).append(chunk, size_t(got));
      }
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  // Also collects a child killed at the deadline: SIGKILL is 9, so its ExitCode becomes 128 + 9 =
  // 137.
  waitpid(pid, &status, 0);
  if (helper.joinable()) helper.join();
  if (WIFEXITED(status))
    result.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.ExitCode = 128 + WTERMSIG(status);
  return result;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                     int timeoutSeconds) {
  return Run(program, args, cwd, timeoutSeconds, nullptr);
}

RunResult RunGlobrix(const std::vector<std::string>& args, const std::string& cwd, int timeoutSeconds) {
  std::vector<std::string> all{"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(GLOBRIX_BINARY, all, cwd, timeoutSeconds);
}

RunResult RunGlobrixAlongside(const std::vector<std::string>& args, const std::string& cwd,
                              int timeoutSeconds, const std::function<void(int pid)>& alongside) {
  std::vector<std::string> all{"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  return Run(GLOBRIX_BINARY, all, cwd, timeoutSeconds, alongside);
}

// For a binary "build/globrix" and the name "t" this tries "build/t", then returns
// "build/tools/t/t" without checking that it exists.
std::string ToolPath(const std::string& name) {
  std::string bin = GLOBRIX_BINARY;
  auto slash = bin.rfind('/');
  std::string dir = slash == std::string::npos ? "." : bin.substr(0, slash);
  std::string candidate = dir + "/" + name;
  if (FileExists(candidate)) return candidate;
  return dir + "/tools/" + name + "/" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Compares the directory's age with the limit plus 20 ms: settleMs = 50 asks for more than 70 ms.
// The later of the two stamps counts, so a change of attributes restarts the wait as a new entry
// does. The wall clock is needed because file stamps are in it. A directory that cannot be
// examined gives false at once.
bool WaitUntilSettled(const std::string& dir, int settleMs) {
  constexpr int64_t MarginNs = 20'000'000;
  auto ns = [](const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  for (int i = 0; i < 6000; ++i) {
    struct stat st;
    struct timespec now;
    if (stat(dir.c_str(), &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    if (ns(now) - std::max(ns(st.st_mtim), ns(st.st_ctim)) > int64_t(settleMs) * 1'000'000 + MarginNs)
      return true;
    usleep(10 * 1000);  // the state waited for is the directory's age
  }
  return false;
}

std::string CrlfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = ReadFile(path), line;
  std::istringstream in(text);
  // A final line without a line end still counts, and a final line end adds no empty line:
  // "a\r\nb\r\n" gives two lines.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool ReadPng(const std::string& path, Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  // libpng wants the structure zeroed and its version set before the first call.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows without padding, so pixel i starts at byte 3 * i. The caller's
  // image is untouched when this fails.
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image.Width = int(png.width);
  image.Height = int(png.height);
  image.Pixels.resize(size_t(png.width) * png.height);
  // Bytes 255, 128, 0 become 0xFF8000.
  for (size_t i = 0; i < image.Pixels.size(); ++i)
    image.Pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}

}  // namespace testkit
