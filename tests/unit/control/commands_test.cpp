// The dispatcher: command letters, the quit question, the prompt toggle, the
// A command and unknown characters.
#include <gtest/gtest.h>

#include <string>

#include "control/commands.h"
#include "control/settings.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "projection/projection_state.h"
#include "screen/console.h"
#include "screen/screen_state.h"
#include "unit/control/graphics_fixture.h"

namespace {

// The tests put one command line at a time into Settings.CommandBuffer, let DispatchCommand work
// on it and then check the shared Settings, Screen and Projection state. Run queues a K behind the
// scripted keys, so a ReadKey that returns K afterwards proves the command took exactly the keys
// meant for it. SetUp begins with the prompt flag on, and TearDown clears the flag before
// RefreshPrompt acts on it.
class CommandsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Settings.QuitRequested = false;
    Settings.PromptShown = true;
    Settings.AdaptiveScaling = false;
  }
  void TearDown() override { ClearMessageIfShown(); }
  static void ClearMessageIfShown() {
    Settings.PromptShown = false;
    RefreshPrompt();
  }
  // Runs one command line; the keys are what any question gets typed.
  static void Run(const std::string& line, const std::string& keys = "") {
    SetScriptKeys(keys + "K");
    Settings.CommandBuffer = line;
    DispatchCommand();
  }
};

TEST_F(CommandsTest, QuitFromFileAsksNothing) {
  // Escape and Ctrl-C as first character quit just as Q does, and text after the letter is
  // ignored.
  for (const char* line : {"Q", "q", "q rest of line", "\x1b", "\x03"}) {
    Settings.QuitRequested = false;
    Run(line);
    EXPECT_TRUE(Settings.QuitRequested) << line;
    EXPECT_EQ(ReadKey(), 'K') << "no key read for " << line;
  }
}

TEST_F(CommandsTest, QuitAtConsoleTakesTheAnswer) {
  struct Case {
    const char* Keys;
    bool Quit;
  } cases[] = {{"y", true},  {"Y", true},  {"\x1b", true},  {"\x03", true},
               {"n", false}, {"N", false}, {"abcN", false}, {"x0y", true}};
  Settings.Interactive = true;
  for (const Case& c : cases) {
    // The flag starts opposite to the expected result, so "n" has to clear it and "y" has to set
    // it. Other keys are skipped: in "abcN" only the N answers.
    Settings.QuitRequested = !c.Quit;
    Run("Q", c.Keys);
    EXPECT_EQ(Settings.QuitRequested, c.Quit) << c.Keys;
    EXPECT_EQ(ReadKey(), 'K') << "the answer ends the question: " << c.Keys;
  }
}

TEST_F(CommandsTest, BlankAndEmptyLinesTogglePrompt) {
  for (const char* line : {" ", "", "  Z 1 2 3 4"}) {
    bool before = Settings.PromptShown;
    Run(line);
    EXPECT_EQ(Settings.PromptShown, !before) << "'" << line << "'";
    // The saved background exists exactly while the prompt is on the screen.
    EXPECT_EQ(Screen.MessageSave != nullptr, Settings.PromptShown) << "'" << line << "'";
  }
}

TEST_F(CommandsTest, EnterAndCommentDoNothing) {
  for (const char* line : {"\r", ";", "; a comment line Q"}) {
    Run(line);
    EXPECT_FALSE(Settings.QuitRequested) << line;
    EXPECT_EQ(ReadKey(), 'K') << line;
  }
}

TEST_F(CommandsTest, UnknownCharacterWaitsForOneKey) {
  for (const char* line : {"B", "b", "1", "!", "\x7f"}) {
    Run(line, "x");
    EXPECT_EQ(ReadKey(), 'K') << "the error wait takes exactly one key for " << line;
    EXPECT_FALSE(Settings.QuitRequested);
  }
  // An extended key's 0 is unknown too.
  Run(std::string(1, '\0'), "H");
  // The H was eaten by the error wait. The line is built with an explicit length because a plain
  // literal would end at the 0 and become an empty line, which toggles the prompt instead.
  EXPECT_EQ(ReadKey(), 'K');
}

TEST_F(CommandsTest, AdaptiveScalingToggles) {
  Run("A");
  EXPECT_TRUE(Settings.AdaptiveScaling);
  Run("a");
  EXPECT_FALSE(Settings.AdaptiveScaling);
}

// Switching adaptive scaling on widens the window at once; switching it off
// leaves the window as it is.
TEST_F(CommandsTest, AdaptiveScalingOnAdaptsTheWindowOnce) {
  const ProjectionKind saved = Projection.Projection;
  const MapWindow savedWindow = Projection.Window;
  Projection.Projection = None;
  // The window is 200 wide but only 20 high, so adapting has to extend it north and south by equal
  // amounts.
  Projection.Window = MapWindow{-100.0f, 100.0f, -10.0f, 10.0f};
  Run("A");
  ASSERT_TRUE(Settings.AdaptiveScaling);
  const MapWindow adapted = Projection.Window;
  EXPECT_FLOAT_EQ(adapted.West, -100.0f);
  EXPECT_FLOAT_EQ(adapted.East, 100.0f);
  EXPECT_LT(adapted.South, -10.0f);
  EXPECT_FLOAT_EQ(adapted.North, -adapted.South);
  Run("A");
  EXPECT_FALSE(Settings.AdaptiveScaling);
  EXPECT_FLOAT_EQ(Projection.Window.South, adapted.South);
  EXPECT_FLOAT_EQ(Projection.Window.North, adapted.North);
  Projection.Projection = saved;
  Projection.Window = savedWindow;
}

TEST_F(CommandsTest, BufferGetsOneBlankUnlessFull) {
  Run("\r");
  EXPECT_EQ(Settings.CommandBuffer.Str(), "\r ");
  EXPECT_EQ(Settings.ReadPos, 2);
  // With the semicolon this makes 255 characters, which leaves no room for the added blank.
  std::string full = ";" + std::string(254, 'x');
  Run(full);
  EXPECT_EQ(Settings.CommandBuffer.Str(), full);
}

}  // namespace
