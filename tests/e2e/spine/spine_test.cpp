// The whole program, headless: start-up, title screen, main loop, quit,
// exit codes and the farewell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "testkit/testkit.h"
#include "testkit/transcript.h"

namespace {

using testkit::RunResult;

const char* const Prompt = "message: / /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):";
const char* const Question = "message: Do you really want to quit?";
const char* const UnknownCommand = "message: ERROR: unknown command";
using testkit::Farewell;

using testkit::CountLine;

struct SessionRun : testkit::TranscriptRun {
  std::string Dir;  // where it ran
};

SessionRun RunWith(const std::string& tag, std::vector<std::string> args) {
  std::string dir = testkit::MakeTempDir(tag);
  return {testkit::RunWithTranscript(std::move(args), dir, dir + "/t.txt"), dir};
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The message lines of a transcript, in order.
std::vector<std::string> Messages(const std::vector<std::string>& lines) {
  std::vector<std::string> messages;
  for (const std::string& l : lines)
    if (l.rfind("message: ", 0) == 0) messages.push_back(l);
  return messages;
}

TEST(Spine, QuitAtOnceSaysFarewell) {
  SessionRun run = RunWith("spine-quit", {"--keys", "Qy"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  EXPECT_TRUE(EndsWith(run.Result.Stdout, Farewell)) << run.Result.Stdout;
  EXPECT_EQ(run.Result.Stdout.find("Not enough memory"), std::string::npos);
  EXPECT_EQ(Messages(run.Transcript), (std::vector<std::string>{Prompt, Question}));
  EXPECT_EQ(CountLine(run.Transcript, "stdout: Thanks for calling."), 1);
}

TEST(Spine, KeyScripts) {
  struct Case {
    const char* Keys;
    std::vector<std::string> Messages;
  } cases[] = {
      // The error's key wait takes the blank, so the prompt is not toggled.
      {"B Qy", {Prompt, UnknownCommand, Prompt, Question}},
      // An extended key: its 0 is unknown, and the wait takes the scan code
      // (75, "K", which would be a second unknown command).
      {"{Left}Qy", {Prompt, UnknownCommand, Prompt, Question}},
      {"QnQy", {Prompt, Question, Prompt, Question}},
      {"qY", {Prompt, Question}},
      {"\\rQy", {Prompt, Prompt, Question}},  // Enter does nothing
      {" Qy", {Prompt, Question}},            // the prompt is off after one blank
      {"  Qy", {Prompt, Prompt, Prompt, Question}},
      {"\\e\\e", {Prompt, Question}},      // Esc quits, Esc answers yes
      {"\\x03\\x03", {Prompt, Question}},  // and so does Ctrl-C
  };
  for (const Case& c : cases) {
    SessionRun run = RunWith("spine-keys", {"--keys", c.Keys});
    ASSERT_FALSE(run.Result.TimedOut) << c.Keys;
    // A headless run that showed an error fails.
    const bool error = std::count(c.Messages.begin(), c.Messages.end(), UnknownCommand) > 0;
    EXPECT_EQ(run.Result.ExitCode, error ? 1 : 0) << c.Keys;
    EXPECT_EQ(Messages(run.Transcript), c.Messages) << c.Keys;
    EXPECT_TRUE(EndsWith(run.Result.Stdout, Farewell)) << c.Keys;
  }
}

TEST(Spine, RunWithoutKeysEndsByItself) {
  SessionRun run = RunWith("spine-nokeys", {});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  EXPECT_EQ(Messages(run.Transcript), (std::vector<std::string>{Prompt, Question}));
  EXPECT_TRUE(EndsWith(run.Result.Stdout, Farewell));
}

// Pixels of a text as the library draws it on an empty VGA screen.
std::vector<uint8_t> RenderText(int x, int y, int size, const std::string& text) {
  SelectAdapter(VGA);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  SetTextStyle(0, 0, uint16_t(size));
  SetColor(15);
  OutTextXY(x, y, text);
  FramebufferView view = GraphFramebuffer();
  std::vector<uint8_t> pixels(view.Pixels, view.Pixels + size_t(view.Width) * size_t(view.Height));
  CloseGraph();
  return pixels;
}

TEST(Spine, TitleScreenStaysUnderTheFrame) {
  SessionRun run = RunWith("spine-title", {"--keys", "Qy", "--screenshot", "title.png"});
  ASSERT_EQ(run.Result.ExitCode, 0);
  testkit::Image shot;
  ASSERT_TRUE(testkit::ReadPng(run.Dir + "/title.png", shot));
  ASSERT_EQ(shot.Width, 640);
  ASSERT_EQ(shot.Height, 480);
  const uint32_t white = 0xFFFFFF;

  // The title 7 times enlarged, centred, at MaxY div 3; the credit line in
  // the 8x8 font at 2 MaxY div 3. Both stay under the border and grid.
  const int titleX = (639 - 11 * 56) / 2, titleY = 479 / 3;
  const int creditX = (639 - 58 * 8) / 2, creditY = 2 * 479 / 3;
  std::vector<uint8_t> title = RenderText(titleX, titleY, 7, "GLOBRIX 2.0");
  std::vector<uint8_t> credit =
      RenderText(creditX, creditY, 1, "World maps in six projections, on screen, file and printer");
  int titlePixels = 0, left = 640, right = -1, top = 480, bottom = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      size_t i = size_t(y) * 640 + size_t(x);
      if (title[i] != 0) {
        ++titlePixels;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ASSERT_EQ(shot.At(x, y), white) << "title pixel " << x << "," << y;
      }
      if (credit[i] != 0) {
        ASSERT_EQ(shot.At(x, y), white) << "credit pixel " << x << "," << y;
      }
    }
  }
  EXPECT_GT(titlePixels, 1000);
  EXPECT_GE(left, titleX);
  EXPECT_LT(right, titleX + 616);
  EXPECT_GE(top, titleY);
  EXPECT_LT(bottom, titleY + 56);

  // Inside the title's box, what is lit besides the title is only the frame:
  // far fewer pixels than the title itself.
  int extra = 0;
  for (int y = titleY; y < titleY + 56; ++y)
    for (int x = titleX; x < titleX + 616; ++x)
      extra += title[size_t(y) * 640 + size_t(x)] == 0 && shot.At(x, y) != 0;
  EXPECT_LT(extra, titlePixels / 4);
}

TEST(Spine, StripShortageIsReportedAndTheRunGoesOn) {
  // 60 KiB: the small images and one picture strip of three.
  SessionRun run = RunWith("spine-strips", {"--heap", "60", "--keys", "xQy"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  const std::vector<std::string> report = {
      "text: Your system has not enough free memory for preserving Globrix pictures.",
      "text: Hence, pictures will be erased on certain commands.",
      "text: Try to remove some resident programmes you have loaded,",
      "text: or switch to a lower resolution graphics mode before the next run."};
  auto at = std::search(run.Transcript.begin(), run.Transcript.end(), report.begin(), report.end());
  EXPECT_NE(at, run.Transcript.end()) << "the four lines in order";
  // The report's key wait took the "x"; then the session went on as usual.
  EXPECT_EQ(Messages(run.Transcript), (std::vector<std::string>{Prompt, Question}));
  EXPECT_EQ(run.Result.Stdout, Farewell);
}

TEST(Spine, RefusedImageEndsWithExitCodeOne) {
  SessionRun run = RunWith("spine-images", {"--heap", "1", "--keys", "Qy"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1);
  EXPECT_EQ(run.Result.Stdout, std::string("Not enough memory to run Globrix properly\n") + Farewell);
  EXPECT_TRUE(Messages(run.Transcript).empty()) << "no prompt was shown";
}

TEST(Spine, CommandLineFileRunsBeforeTheFirstKey) {
  struct Case {
    const char* Name;     // as given on the command line
    const char* Content;  // of RUN.CMD
    std::vector<std::string> Messages;
  } cases[] = {
      // q in a file quits without a question and without reading a key.
      {"RUN.CMD", "q\r\n", {}},
      {"run", "Q\r\n", {}},
      // Without a quit the interactive loop follows, with Interactive back on
      // (the used-up script then reads Esc, and Esc answers the question).
      {"RUN", "; nothing but a comment\r\n", {Prompt, Question}},
  };
  for (const Case& c : cases) {
    std::string dir = testkit::MakeTempDir("spine-cmdline");
    testkit::WriteFile(dir + "/RUN.CMD", c.Content);
    // No scripted keys: the file polls the keyboard after every line, and
    // a waiting key would pause it.
    testkit::TranscriptRun run = testkit::RunWithTranscript({c.Name}, dir, dir + "/t.txt");
    ASSERT_FALSE(run.Result.TimedOut) << c.Name;
    EXPECT_EQ(run.Result.ExitCode, 0) << c.Name;
    EXPECT_EQ(run.Result.Stdout, Farewell) << c.Name;
    EXPECT_EQ(Messages(run.Transcript), c.Messages) << c.Name;
  }
}

TEST(Spine, MissingCommandLineFileIsReportedAndTheLoopStarts) {
  std::string dir = testkit::MakeTempDir("spine-nofile");
  testkit::TranscriptRun run = testkit::RunWithTranscript({"NOSUCH"}, dir, dir + "/t.txt");
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1) << "the missing file is an error";
  EXPECT_EQ(run.Result.Stdout, Farewell);
  std::vector<std::string> messages = Messages(run.Transcript);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].rfind("message: Command file ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("NOSUCH"), std::string::npos) << messages[0];
  EXPECT_TRUE(EndsWith(messages[0], " not found")) << messages[0];
  EXPECT_EQ(messages[1], Prompt);
  EXPECT_EQ(messages[2], Question);
}

}  // namespace
