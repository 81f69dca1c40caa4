// The text screen's cursor rules and the lines it sends to the transcript.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "platform/transcript.h"
#include "testkit/testkit.h"
#include "testkit/text_screen.h"

namespace {

using testkit::TextRow;

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClrScr();  // ends whatever an earlier test left unfinished
    Dir = testkit::MakeTempDir("text");
    ASSERT_TRUE(TranscriptOpen(Dir + "/t.txt"));
  }
  void TearDown() override { TranscriptClose(); }
  std::vector<std::string> Transcript() { return testkit::ReadLines(Dir + "/t.txt"); }
  std::string Dir;
};

TEST_F(TextScreenTest, WritesAdvanceTheCursorAndLineEndsGoToColumnOne) {
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  TextWrite("Hello");
  EXPECT_EQ(WhereX(), 6);
  EXPECT_EQ(WhereY(), 1);
  TextWriteLn(", world  ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(TextRow(1), "Hello, world");
  EXPECT_EQ(Transcript(), std::vector<std::string>{"text: Hello, world"});
}

TEST_F(TextScreenTest, GotoXYPlacesTextAndIgnoresPositionsOffTheScreen) {
  GotoXY(50, 25);
  EXPECT_EQ(WhereX(), 50);
  EXPECT_EQ(WhereY(), 25);
  TextWrite("Hit any key to continue... ");
  EXPECT_EQ(WhereX(), 77);
  EXPECT_EQ(TextRow(25), std::string(49, ' ') + "Hit any key to continue...");
  GotoXY(0, 3);
  GotoXY(81, 3);
  GotoXY(3, 26);
  EXPECT_EQ(WhereX(), 77);
  EXPECT_EQ(WhereY(), 25);
  ClrScr();  // the unfinished line goes to the transcript when the screen is cleared
  EXPECT_EQ(Transcript(), std::vector<std::string>{"text: Hit any key to continue..."});
  EXPECT_EQ(TextRow(25), "");
}

TEST_F(TextScreenTest, WrapsAfterColumn80AndScrollsAtTheBottom) {
  for (int i = 1; i <= 25; ++i) TextWriteLn("line " + std::to_string(i));
  // 25 line ends from row 1: the last one scrolled line 1 off the top.
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(TextRow(1), "line 2");
  EXPECT_EQ(TextRow(24), "line 25");
  EXPECT_EQ(TextRow(25), "");
  TextWrite(std::string(80, 'a') + "bc");
  EXPECT_EQ(TextRow(23), "line 25");  // the wrap scrolled once more
  EXPECT_EQ(TextRow(24), std::string(80, 'a'));
  EXPECT_EQ(TextRow(25), "bc");
  EXPECT_EQ(WhereX(), 3);
  std::vector<std::string> lines = Transcript();
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[24], "text: line 25");
  EXPECT_EQ(lines[25], "text: " + std::string(80, 'a'));
}

TEST_F(TextScreenTest, StdoutLinesReachTheTranscript) {
  StdoutWriteLn("Thanks for calling.");
  TextWriteLn();
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"stdout: Thanks for calling.", "text: "}));
}

}  // namespace
