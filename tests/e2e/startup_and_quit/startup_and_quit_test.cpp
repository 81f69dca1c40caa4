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

using testkit::EndsWith;
using testkit::MessageLines;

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

TEST(StartupAndQuit, QuitAtOnceSaysFarewell) {
  SessionRun run = RunWith("startup-quit", {"--keys", "Qy"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  EXPECT_TRUE(EndsWith(run.Result.Stdout, Farewell)) << run.Result.Stdout;
  EXPECT_EQ(run.Result.Stdout.find("Not enough memory"), std::string::npos);
  EXPECT_EQ(MessageLines(run.Transcript), (std::vector<std::string>{Prompt, Question}));
  EXPECT_EQ(CountLine(run.Transcript, "stdout: Thanks for calling."), 1);
}

TEST(StartupAndQuit, KeyScripts) {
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
    SessionRun run = RunWith("startup-keys", {"--keys", c.Keys});
    ASSERT_FALSE(run.Result.TimedOut) << c.Keys;
    // A headless run that showed an error fails.
    const bool error = std::count(c.Messages.begin(), c.Messages.end(), UnknownCommand) > 0;
    EXPECT_EQ(run.Result.ExitCode, error ? 1 : 0) << c.Keys;
    EXPECT_EQ(MessageLines(run.Transcript), c.Messages) << c.Keys;
    EXPECT_TRUE(EndsWith(run.Result.Stdout, Farewell)) << c.Keys;
  }
}

TEST(StartupAndQuit, RunWithoutKeysEndsByItself) {
  SessionRun run = RunWith("startup-nokeys", {});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 0);
  EXPECT_EQ(MessageLines(run.Transcript), (std::vector<std::string>{Prompt, Question}));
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

TEST(StartupAndQuit, TitleScreenStaysUnderTheFrame) {
  SessionRun run = RunWith("startup-title", {"--keys", "Qy", "--screenshot", "title.png"});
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

TEST(StartupAndQuit, StripShortageIsReportedAndTheRunGoesOn) {
  // 60 KiB: the small images and one picture strip of three.
  SessionRun run = RunWith("startup-strips", {"--heap", "60", "--keys", "xQy"});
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
  EXPECT_EQ(MessageLines(run.Transcript), (std::vector<std::string>{Prompt, Question}));
  EXPECT_EQ(run.Result.Stdout, Farewell);
}

TEST(StartupAndQuit, RefusedImageEndsWithExitCodeOne) {
  SessionRun run = RunWith("startup-images", {"--heap", "1", "--keys", "Qy"});
  ASSERT_FALSE(run.Result.TimedOut);
  EXPECT_EQ(run.Result.ExitCode, 1);
  EXPECT_EQ(run.Result.Stdout, std::string("Not enough memory to run Globrix properly\n") + Farewell);
  EXPECT_TRUE(MessageLines(run.Transcript).empty()) << "no prompt was shown";
}

}  // namespace
