// Command files: name completion and search, nesting, comments and blank
// lines, quitting inside a file, stops from the keyboard, the depth limit.
//
// An X line naming a file that does not exist is a marker: its message
// "Command file NAME.CMD not found" shows in the transcript where it ran.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "control/command_files.h"
#include "control/commands.h"
#include "control/settings.h"
#include "screen/console.h"
#include "unit/control/config_fixture.h"

namespace {

using Lines = std::vector<std::string>;

std::string Marker(const std::string& name) { return "Command file " + name + ".CMD not found"; }

class CommandFilesTest : public ConfigTest {
 protected:
  // Runs one command line as a command file line would; keys are what the
  // keyboard holds before it starts.
  void Run(const std::string& line, const std::string& keys = "") {
    SetScriptKeys(keys);
    Settings.CommandBuffer = line;
    DispatchCommand();
  }
  // The messages without the quit questions and prompt lines.
  std::vector<std::string> Messages() const { return Transcript("message"); }
};

TEST_F(CommandFilesTest, RunsEveryLineInOrderThroughNestedFiles) {
  WriteLines("OUTER.CMD", {"X M1", "; a comment X M9", "X INNER", "", " X M8", "X M4"});
  WriteLines("INNER.CMD", {"X M2", "X M3"});
  Run("X OUTER");
  // The empty line shows the prompt; the line starting with a blank hides it again.
  EXPECT_EQ(Messages(), (Lines{Marker("M1"), Marker("M2"), Marker("M3"),
                               "/ /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):", Marker("M4")}));
  EXPECT_FALSE(Settings.PromptShown);
  EXPECT_FALSE(Settings.Interactive);
  EXPECT_EQ(CommandFileDepth(), 0);
}

TEST_F(CommandFilesTest, BlankLineInvertsThePrompt) {
  WriteLines("ONE.CMD", {""});
  Run("X ONE");
  EXPECT_TRUE(Settings.PromptShown);
  Settings.PromptShown = false;
  ClearMessage();
}

// Inside a file nothing is asked: the X line without a name runs nothing.
TEST_F(CommandFilesTest, InteractiveIsOffInsideAndComesBackAfter) {
  WriteLines("ONE.CMD", {"X"});
  testkit::WriteFile(Dir + "/EMPTY.CMD", "");
  const std::string prompt = "Enter name of command file (? For available files):";
  struct Case {
    bool Before;
    const char* Line;
    const char* Keys;
    Lines Expected;
  };
  const Case cases[] = {
      {true, "X", "ONE\r", {prompt}},
      {false, "X ONE", "", {}},
      {true, "X", "empty\r", {prompt}},
      {false, "X EMPTY", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    NewTranscript();
    Settings.Interactive = c.Before;
    Run(c.Line, c.Keys);
    EXPECT_EQ(Settings.Interactive, c.Before);
    EXPECT_EQ(Messages(), c.Expected);
  }
}

TEST_F(CommandFilesTest, QuitInsideAFileLetsTheFilesRunToTheirEnds) {
  WriteLines("OUTER.CMD", {"X INNER", "X M3"});
  WriteLines("INNER.CMD", {"X M1", "q", "X M2"});
  Run("X OUTER");
  EXPECT_TRUE(Settings.QuitRequested);
  EXPECT_EQ(Messages(), (Lines{Marker("M1"), Marker("M2"), Marker("M3")}));
}

TEST_F(CommandFilesTest, ConfirmedStopEndsOnlyTheInnermostFile) {
  WriteLines("OUTER.CMD", {"X INNER", "X M3"});
  WriteLines("INNER.CMD", {"; the keys are checked after this line", "X M1"});
  Run("X OUTER", "qy");
  EXPECT_EQ(Messages(), (Lines{"Do you really want to quit?", Marker("M3")}));
  EXPECT_EQ(CommandFileDepth(), 0);
}

TEST_F(CommandFilesTest, DeclinedStopAndOtherKeysOnlyPause) {
  WriteLines("ONE.CMD", {";", "X M1", "X M2"});
  struct Case {
    const char* Keys;
    Lines Expected;
  };
  const Case cases[] = {
      {"nk", {Marker("M1"), Marker("M2")}},  // N is a pause key here
      {"\x1bn", {"Do you really want to quit?", Marker("M1"), Marker("M2")}},
      {"ab", {Marker("M1"), Marker("M2")}},
      {"aq"
       "n",
       {"Do you really want to quit?", Marker("M1"), Marker("M2")}},
      {"a\x1by", {"Do you really want to quit?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    NewTranscript();
    Run("X ONE", c.Keys);
    EXPECT_EQ(Messages(), c.Expected);
  }
}

TEST_F(CommandFilesTest, CtrlZEndsTheFile) {
  testkit::WriteFile(Dir + "/ONE.CMD", "X M1\r\n\x1aX M2\r\n");
  Run("X ONE");
  EXPECT_EQ(Messages(), (Lines{Marker("M1")}));
}

struct NameCase {
  const char* Argument;    // what follows the X
  const char* CommandDir;  // configured directory
  Lines Expected;          // messages
};

TEST_F(CommandFilesTest, NamesAreCompletedAndSearched) {
  ASSERT_EQ(mkdir((Dir + "/SUB").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((Dir + "/WORK").c_str(), 0755), 0);
  WriteLines("DEMO.CMD", {"X HERE"});
  WriteLines("DEMO.TXT", {"X TXT"});
  WriteLines("PLAIN", {"X PLAIN"});
  WriteLines("SUB/DEMO.CMD", {"X SUB"});
  WriteLines("SUB/ONLY.CMD", {"X INSUB"});
  const NameCase cases[] = {
      {"DEMO", "", {Marker("HERE")}},
      {"demo", "", {Marker("HERE")}},
      {"  demo.cmd", "", {Marker("HERE")}},
      {"DEMO.TXT", "", {Marker("TXT")}},
      {"DEMO.", "", {"Command file DEMO. not found"}},
      {"missing", "", {Marker("MISSING")}},
      {"ONLY", "", {Marker("ONLY")}},
      {"ONLY", "SUB\\", {Marker("INSUB")}},
      {"A:\\X\\ONLY", "SUB\\", {Marker("INSUB")}},
      {"A:\\X\\NONE", "SUB\\", {"Command file A:\\X\\NONE.CMD not found"}},
      {"SUB\\DEMO", "", {Marker("SUB")}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Argument);
    NewTranscript();
    Settings.CommandDir = c.CommandDir;
    Run(std::string("X") + c.Argument);
    EXPECT_EQ(Messages(), c.Expected);
  }
  // A name with a "." in its directory part is taken as it stands.
  ASSERT_EQ(chdir((Dir + "/WORK").c_str()), 0);
  NewTranscript();
  Settings.CommandDir.Clear();
  Run("X ..\\PLAIN");
  EXPECT_EQ(Messages(), (Lines{Marker("PLAIN")}));
}

TEST_F(CommandFilesTest, QuestionMarkListsBothDirectoriesThenTakesTheNextWord) {
  ASSERT_EQ(mkdir((Dir + "/SUB").c_str(), 0755), 0);
  WriteLines("FIRST.CMD", {"X M1"});
  WriteLines("SUB/SECOND.CMD", {});
  WriteLines("NOTCMD.TXT", {});
  Settings.CommandDir = "SUB\\";
  Run("X ? FIRST", "k");
  std::vector<std::string> text = Transcript("text");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), "Available command files:");
  std::string all;
  for (const auto& line : text) all += line + "\n";
  EXPECT_NE(all.find("FIRST.CMD"), std::string::npos) << all;
  EXPECT_NE(all.find("SECOND.CMD"), std::string::npos) << all;
  EXPECT_EQ(all.find("NOTCMD"), std::string::npos) << all;
  EXPECT_NE(all.find("Hit any key to continue..."), std::string::npos) << all;
  EXPECT_EQ(Messages(), (Lines{Marker("M1")}));
}

TEST_F(CommandFilesTest, InteractiveNameIsAskedAgainAfterTheListing) {
  Settings.Interactive = true;
  WriteLines("FIRST.CMD", {"X M1"});
  // "?" and Enter, a key for the listing's pause, then the name.
  Run("X", "?\rkfirst\r");
  const std::string prompt = "Enter name of command file (? For available files):";
  EXPECT_EQ(Messages(), (Lines{prompt, prompt, Marker("M1")}));
  EXPECT_TRUE(Settings.Interactive);
}

TEST_F(CommandFilesTest, MissingFileIsReportedInteractively) {
  Settings.Interactive = true;
  Run("X", "nope\r");
  EXPECT_EQ(Messages(), (Lines{"Enter name of command file (? For available files):", Marker("NOPE")}));
}

// Fifteen files may run inside one another and start a sixteenth; an X line
// in the sixteenth runs nothing.
TEST_F(CommandFilesTest, NestingStopsAtSixteenFiles) {
  for (int depth : {15, 16}) {
    SCOPED_TRACE(depth);
    NewTranscript();
    for (int i = 1; i <= depth; ++i) {
      std::string next = i < depth ? "X F" + std::to_string(i + 1) : "X END";
      WriteLines("F" + std::to_string(i) + ".CMD", {next, "X BACK" + std::to_string(i)});
    }
    Run("X F1");
    Lines expected;
    if (depth == 15)
      expected.push_back(Marker("END"));
    else
      expected.push_back("Command file END.CMD not run: command files nested too deeply");
    for (int i = depth; i >= 1; --i) {
      std::string back = "BACK" + std::to_string(i);
      expected.push_back(i < 16 ? Marker(back)
                                : "Command file " + back + ".CMD not run: command files nested too deeply");
    }
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(CommandFileDepth(), 0);
  }
}

TEST_F(CommandFilesTest, FileThatRunsItselfEndsWithOneMessage) {
  WriteLines("SELF.CMD", {"X SELF"});
  for (int run = 0; run < 3; ++run) {
    NewTranscript();
    Run("X SELF");
    EXPECT_EQ(Messages(), (Lines{"Command file SELF.CMD not run: command files nested too deeply"}));
    EXPECT_EQ(CommandFileDepth(), 0);
  }
}

}  // namespace
