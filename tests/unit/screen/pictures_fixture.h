// A graphics screen in a temporary current directory, with the message line
// recorded in a transcript, for the picture-file and printer tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/settings.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/heap.h"
#include "platform/keyboard_internal.h"
#include "platform/transcript.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"
#include "testkit/testkit.h"

class PicturesTest : public ::testing::Test {
 protected:
  // Starts the graphics of adapter in a fresh directory.
  void Start(int16_t adapter) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    OldDir = here;
    Dir = testkit::MakeTempDir("pictures");
    ASSERT_FALSE(Dir.empty());
    ASSERT_EQ(chdir(Dir.c_str()), 0);
    ResetKeyboard();
    SetHeapBudget(600u * 1024u);
    SelectAdapter(adapter);
    InitScreenState();
    StartGraphics();
    ASSERT_TRUE(ScreenImagesComplete());
    Settings.Interactive = false;
    Settings.PictureDir = "";
    Settings.ScreenFileName = "SCREEN.PIC";
    Settings.ScreenFileOpen = false;
    TranscriptPath = Dir + "/transcript.txt";
    ASSERT_TRUE(TranscriptOpen(TranscriptPath));
  }
  void TearDown() override {
    if (Settings.ScreenFileOpen) (void)FileClose(Settings.ScreenFile);  // a test that failed left it open
    Settings.ScreenFileOpen = false;
    TranscriptClose();
    StopGraphics();
    if (!OldDir.empty()) {
      EXPECT_EQ(chdir(OldDir.c_str()), 0);
    }
  }
  // Lines put on the message line so far.
  std::vector<std::string> Messages() {
    TranscriptClose();
    std::vector<std::string> found;
    for (const std::string& line : testkit::ReadLines(TranscriptPath))
      if (line.rfind("message: ", 0) == 0) found.push_back(line.substr(9));
    TranscriptOpen(TranscriptPath);
    return found;
  }
  // A command line as the dispatcher leaves it: a blank appended, the
  // command character read.
  static void SetBuffer(const std::string& line) {
    Settings.CommandBuffer = line + " ";
    Settings.ReadPos = 2;
  }
  // Diagonals and a few dots in several colours, different in every strip.
  static void DrawPicture() {
    ClearDevice();
    SetColor(Screen.MaxColour);
    Line(0, 0, Screen.MaxX, Screen.MaxY);
    SetColor(1);
    Line(Screen.MaxX, 0, 0, Screen.MaxY);
    for (int x = 0; x <= Screen.MaxX; x += 37)
      PutPixel(x, (x * 13) % (Screen.MaxY + 1), uint16_t(x % (Screen.MaxColour + 1)));
    PutPixel(Screen.MaxX, Screen.MaxY, Screen.MaxColour);
  }
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::string text = testkit::ReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  static std::vector<uint8_t> Framebuffer() {
    FramebufferView view = GraphFramebuffer();
    return std::vector<uint8_t>(view.Pixels, view.Pixels + size_t(view.Width) * size_t(view.Height));
  }

  std::string Dir;
  std::string OldDir;
  std::string TranscriptPath;
};
