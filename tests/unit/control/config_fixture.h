// A graphics screen, a temporary current directory and a transcript for the
// tests of the configuration file, command files and the text screens.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/settings.h"
#include "platform/graph.h"
#include "platform/keyboard_internal.h"
#include "platform/text_screen.h"
#include "platform/text_screen_internal.h"
#include "platform/transcript.h"
#include "screen/screen_state.h"
#include "testkit/screen.h"
#include "testkit/testkit.h"
#include "testkit/transcript.h"

class ConfigTest : public testkit::VgaScreenTest<> {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    OldDir = cwd;
    Dir = testkit::MakeTempDir("config");
    ASSERT_EQ(chdir(Dir.c_str()), 0);
    TranscriptPath = Dir + "/transcript.txt";
    ClrScr();  // ends a line an earlier test left open, before the transcript starts
    ASSERT_TRUE(TranscriptOpen(TranscriptPath));
    ResetKeyboard();
    Settings.Interactive = false;
    Settings.Interrupted = false;
    Settings.QuitRequested = false;
    Settings.PromptShown = false;
    Settings.CommandDir.Clear();
    Settings.ListDir.Clear();
    Settings.PictureDir.Clear();
    Settings.MapDirCount = 0;
  }
  void TearDown() override {
    TranscriptClose();
    ASSERT_EQ(chdir(OldDir.c_str()), 0);
  }

  // Starts the transcript afresh, for tables that run many cases in one test.
  void NewTranscript() const {
    TranscriptClose();
    std::remove(TranscriptPath.c_str());
    ASSERT_TRUE(TranscriptOpen(TranscriptPath));
  }
  // A text file in the temporary directory; lines end with CR LF.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    testkit::WriteFile(Dir + "/" + name, testkit::CrlfLines(lines));
  }
  // The transcript lines of one kind ("message", "text"), without the kind.
  std::vector<std::string> Transcript(const std::string& kind) const {
    FlushTextLine();
    return testkit::LinesOfKind(testkit::ReadLines(TranscriptPath), kind);
  }

  std::string OldDir;          // current directory before the test
  std::string Dir;             // the test's own current directory
  std::string TranscriptPath;  // where the test's transcript goes
};
