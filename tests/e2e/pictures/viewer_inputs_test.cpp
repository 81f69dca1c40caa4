// Picture files met again by the program and by the viewers: a file of
// another mode appended to, one of another driver refused, and the two
// viewers on damaged, random and hostile input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::Image;

class ViewerInputsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("viewer-inputs-e2e");
    ASSERT_FALSE(Dir.empty());
  }
  // exitCode: 1 for a run that shows an error.
  testkit::RunResult Run(const std::string& keys, const std::string& shot, int exitCode = 0) {
    testkit::RunResult r = testkit::RunGlobrix(
        {"--keys", keys, "--screenshot", Dir + "/" + shot, "--transcript", Dir + "/transcript.txt"}, Dir);
    EXPECT_EQ(r.ExitCode, exitCode) << r.Stderr;
    return r;
  }
  testkit::RunResult Tool(const std::string& name, const std::vector<std::string>& args) {
    return testkit::RunProgram(testkit::ToolPath(name), args, Dir);
  }
  std::vector<std::string> Messages() {
    return testkit::LinesOfKind(testkit::ReadLines(Dir + "/transcript.txt"), "message");
  }
  // A viewer ends with its own exit code on any input, never by a signal.
  void ExpectCleanEnd(const std::string& tool, const std::string& bytes, const std::string& what) {
    testkit::WriteFile(Dir + "/input.bin", bytes);
    testkit::RunResult r = Tool(tool, {"input.bin", tool == "globrix-pic2png" ? "pic" : "page.png"});
    EXPECT_FALSE(r.TimedOut) << what;
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << what << ": exit " << r.ExitCode << "\n" << r.Stderr;
  }
  std::string Dir;
};

bool SamePixels(const Image& a, const Image& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

Image Png(const std::string& path) {
  Image image;
  EXPECT_TRUE(testkit::ReadPng(path, image)) << path;
  return image;
}

TEST_F(ViewerInputsE2E, AFileOfAnotherModeOfTheDriverIsAppendedTo) {
  // VGA 640x350 through the configuration, then the detected 640x480.
  testkit::WriteFile(Dir + "/GLOBRIX.CNF", "MOD 1\r\n");
  Run("SQy", "first.png");
  std::remove((Dir + "/GLOBRIX.CNF").c_str());
  Run("SQy", "second.png");
  for (const std::string& m : Messages()) EXPECT_EQ(m.find("illegal format"), std::string::npos) << m;
  std::string bytes = testkit::ReadFile(Dir + "/SCREEN.PIC");
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes[4], 1) << "the first screen is of mode 1";
  testkit::RunResult tool = Tool("globrix-pic2png", {"SCREEN.PIC", "out"});
  ASSERT_EQ(tool.ExitCode, 0) << tool.Stderr;
  EXPECT_EQ(tool.Stdout, "out-1.png\nout-2.png\n");
  EXPECT_TRUE(SamePixels(Png(Dir + "/out-1.png"), Png(Dir + "/first.png")));
  EXPECT_TRUE(SamePixels(Png(Dir + "/out-2.png"), Png(Dir + "/second.png")));
}

TEST_F(ViewerInputsE2E, AFileOfAnotherDriverIsRefusedAndKept) {
  // An EGA screen, then a VGA run that tries to add to it.
  testkit::RunResult ega = testkit::RunGlobrix({"--adapter", "ega", "--keys", "SQy"}, Dir);
  ASSERT_EQ(ega.ExitCode, 0) << ega.Stderr;
  const std::string before = testkit::ReadFile(Dir + "/SCREEN.PIC");
  ASSERT_FALSE(before.empty());
  Run("S{Idle}xQy", "shot.png", 1);
  std::vector<std::string> messages = Messages();
  int refused = 0;
  for (const std::string& m : messages) refused += m == "File SCREEN.PIC has illegal format";
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(testkit::ReadFile(Dir + "/SCREEN.PIC"), before);
}

TEST_F(ViewerInputsE2E, ASaveWithoutTheStripBufferWritesTheSameFile) {
  // CGA keeps its screen in one strip; 12 KiB of heap cannot hold it.
  testkit::RunResult whole = testkit::RunGlobrix({"--adapter", "cga", "--keys", "SQy"}, Dir);
  ASSERT_EQ(whole.ExitCode, 0) << whole.Stderr;
  const std::string full = testkit::ReadFile(Dir + "/SCREEN.PIC");
  ASSERT_FALSE(full.empty());
  std::remove((Dir + "/SCREEN.PIC").c_str());
  testkit::RunResult shortage = testkit::RunGlobrix({"--adapter", "cga", "--heap", "12", "--transcript",
                                                     Dir + "/transcript.txt", "--keys", "{Idle}x{Idle}SQy"},
                                                    Dir);
  ASSERT_EQ(shortage.ExitCode, 0) << shortage.Stderr;
  bool warned = false;
  for (const std::string& line : testkit::ReadLines(Dir + "/transcript.txt"))
    warned = warned || line.find("not enough free memory for preserving") != std::string::npos;
  EXPECT_TRUE(warned);
  for (const std::string& m : Messages()) EXPECT_EQ(m.find("I/O error"), std::string::npos) << m;
  EXPECT_TRUE(testkit::ReadFile(Dir + "/SCREEN.PIC") == full);
}

TEST_F(ViewerInputsE2E, PrinterPreviewRefusesAPageOfGigabytes) {
  // 125 form feeds and 3600 characters put one dot near the far corner of a
  // page of 32401 x 99008 pixels.
  std::string stream(125, '\x0c');
  stream += std::string(3600, 'a');
  stream += std::string("\x1bK\x01\x00\x80", 5);
  testkit::WriteFile(Dir + "/huge.prn", stream);
  testkit::RunResult tool = Tool("globrix-prn2png", {"huge.prn", "huge.png"});
  EXPECT_EQ(tool.ExitCode, 1);
  EXPECT_NE(tool.Stderr.find("pixels"), std::string::npos) << tool.Stderr;
  EXPECT_FALSE(testkit::FileExists(Dir + "/huge.png"));
}

TEST_F(ViewerInputsE2E, PrinterPreviewEndsCleanlyOnAnyStream) {
  std::mt19937 random(20240);
  // Every prefix of a short hardcopy ends inside or between its escapes.
  std::string band = std::string("\x1b\x33\x18\x0a\x1b\x2a\x06\x03\x00", 9) + "\x81\x42\x24" + "\r\n\x1b\x32";
  for (size_t cut = 1; cut < band.size(); ++cut)
    ExpectCleanEnd("globrix-prn2png", band.substr(0, cut), "prefix");
  // Random bytes, and random bytes rich in escapes.
  const char commands[] = "*KLYZ3AJ012@";
  for (int file = 0; file < 48; ++file) {
    std::string bytes;
    size_t size = 1 + random() % 4096;
    while (bytes.size() < size) {
      if (file % 2 == 1 && random() % 4 == 0) {
        bytes += '\x1b';
        bytes += commands[random() % (sizeof commands - 1)];
      }
      bytes += char(random() & 0xFF);
    }
    ExpectCleanEnd("globrix-prn2png", bytes, "random stream " + std::to_string(file));
  }
}

TEST_F(ViewerInputsE2E, ViewersSayWhenTheirInputCannotBeRead) {
  ASSERT_EQ(mkdir((Dir + "/folder").c_str(), 0755), 0);
  struct {
    const char* Tool;
    std::vector<std::string> Args;
  } const cases[] = {{"globrix-prn2png", {"folder", "page.png"}},
                     {"globrix-prn2png", {"missing.prn", "page.png"}},
                     {"globrix-pic2png", {"folder", "pic"}},
                     {"globrix-pic2png", {"missing.PIC", "pic"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.Args[0]);
    testkit::RunResult r = Tool(c.Tool, c.Args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Stderr.find("cannot read " + c.Args[0]), std::string::npos) << r.Stderr;
  }
}

TEST_F(ViewerInputsE2E, PictureViewerEndsCleanlyOnGarbage) {
  testkit::RunResult r = testkit::RunGlobrix({"--adapter", "cga", "--keys", "SQy"}, Dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  const std::string good = testkit::ReadFile(Dir + "/SCREEN.PIC");
  ASSERT_FALSE(good.empty());
  std::mt19937 random(4711);
  for (int file = 0; file < 24; ++file) {
    std::string bytes = file % 3 == 0 ? std::string() : good;
    std::string tail(1 + random() % 3000, '\0');
    for (char& c : tail) c = char(random() & 0xFF);
    if (file % 3 == 2) {
      // A plausible header in front of the garbage.
      tail.replace(0, std::min<size_t>(tail.size(), 6), std::string("\x02\x00\x01\x00\x00\x00", 6));
    }
    bytes += tail;
    ExpectCleanEnd("globrix-pic2png", bytes, "garbage " + std::to_string(file));
  }
  // A good screen followed by garbage: the screen comes out, then the error.
  testkit::WriteFile(Dir + "/tail.PIC", good + std::string("\x02\x05garbage", 9));
  testkit::RunResult tool = Tool("globrix-pic2png", {"tail.PIC", "tail"});
  EXPECT_EQ(tool.ExitCode, 1);
  EXPECT_EQ(tool.Stdout, "tail-1.png\n");
  EXPECT_NE(tool.Stderr.find("screen 2"), std::string::npos) << tool.Stderr;
}

}  // namespace
