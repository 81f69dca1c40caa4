// The record of a session (--record): scripted sessions with cursor picks,
// failed commands, saves and prints are recorded; the recording, replayed
// headless in a fresh copy of the same directory, gives the same last
// screen, picture file and printer bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace {

const char* const Coasts =
    "# small coasts\n"
    "> west europe\n-10 36\n-9 43\n-2 47\n5 52\n10 55\n"
    "> south\n130 -30\n140 -35\n150 -25\n153 -20\n"
    "> north to south\n-50 10\n-45 0\n-40 -10\n-35 -20\n"
    "> arctic\n-60 80\n-30 83\n0 84.5\n30 86.25\n"
    "> north america\n-125 49\n-110 45\n-95 30\n-80 26\n-70 43\n";

struct Session {
  const char* Name;
  const char* Keys;                        // the session at the prompt
  std::vector<std::string> ExpectedLines;  // the recording, line by line
};

// Numbers the cursor picked depend on the projection's arithmetic; the
// tables name them "#" and the test reads them back as numbers.
const Session Sessions[] = {
    {"picks before drawing, failures before the drawing",
     "Z-50\\r-60\\r{Right}66\\rPO{Up}88\\rG15\\r30\\rC14LNOSUCH\\rKxLWORLD\\rD{Idle}NREC\\rSH{Idle}W\\rMxQY",
     {"Z -50 -60 # #", "P O # #", "G 15 30", "C 14", "L NOSUCH", "K", "L WORLD", "D", "N REC", "S", "H",
      "; W", "; M", "Q"}},
    {"failures right before the save, the print and the quit",
     "PMZ{Down}4\\r\\rG\\rLWORLD\\rD{Idle}C99xNREC.PIC\\rLNOSUCH\\rS7xH P X\\r\\e",
     {"P M", "Z # #", "G", "L WORLD", "D", "C 99", "N REC.PIC", "L NOSUCH",
      "; the message line is cleared, as at the prompt:", "N", "S", "7", "H", "", "P X",
      "; the message line is cleared, as at the prompt:", "N", "Q"}},
};

bool IsNumber(const std::string& word) {
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0';
}

// Whether a recorded line matches a table line, "#" standing for any number.
bool Matches(const std::string& line, const std::string& expected) {
  std::vector<std::string> got, want;
  auto split = [](const std::string& s, std::vector<std::string>& out) {
    size_t at = 0;
    while (at <= s.size()) {
      size_t blank = s.find(' ', at);
      if (blank == std::string::npos) blank = s.size();
      out.push_back(s.substr(at, blank - at));
      at = blank + 1;
    }
  };
  if (line == expected) return true;
  split(line, got);
  split(expected, want);
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (want[i] == "#" ? !IsNumber(got[i]) : got[i] != want[i]) return false;
  return true;
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("record");
    ASSERT_FALSE(Dir.empty());
    ASSERT_EQ(std::system(("mkdir '" + Dir + "/session' '" + Dir + "/replay'").c_str()), 0);
    for (const char* sub : {"/session", "/replay"}) {
      std::string d = Dir + sub;
      testkit::WriteFile(d + "/coast.txt", Coasts);
      testkit::RunResult r =
          testkit::RunProgram(testkit::ToolPath("globrix-mapconv"),
                              {"-q", "coast.txt", "-o", "COAST.MP3", "-l", "WORLD.LST", "-c", "14"}, d);
      ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    }
  }
  std::string Dir;
};

TEST_F(RecordTest, ReplayingARecordedSessionGivesTheSameScreenPictureFileAndPrint) {
  for (const Session& s : Sessions) {
    SCOPED_TRACE(s.Name);
    std::string session = Dir + "/session", replay = Dir + "/replay";
    std::system(("rm -f '" + session + "'/*.PIC '" + session + "'/*.PRN '" + session + "'/*.CMD '" + replay +
                 "'/*.PIC '" + replay + "'/*.PRN")
                    .c_str());
    testkit::RunResult first =
        testkit::RunGlobrix({"--record", "REC.CMD", "--screenshot", "shot.png", "--keys", s.Keys}, session);
    ASSERT_EQ(first.ExitCode, 1) << "each session shows errors\n" << first.Stderr;

    std::string text = testkit::ReadFile(session + "/REC.CMD");
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "every line ends with CR LF";
    std::vector<std::string> lines = testkit::ReadLines(session + "/REC.CMD");
    for (std::string& l : lines)
      if (!l.empty() && l.back() == '\r') l.pop_back();
    ASSERT_EQ(lines.size(), s.ExpectedLines.size()) << testkit::ReadFile(session + "/REC.CMD");
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(Matches(lines[i], s.ExpectedLines[i])) << "line " << i + 1 << ": " << lines[i];

    testkit::WriteFile(replay + "/REC.CMD", testkit::ReadFile(session + "/REC.CMD"));
    testkit::RunResult second = testkit::RunGlobrix({"--screenshot", "shot.png", "REC.CMD"}, replay);
    ASSERT_EQ(second.ExitCode, 1) << "and so does its replay\n" << second.Stderr;
    testkit::Image a, b;
    ASSERT_TRUE(testkit::ReadPng(session + "/shot.png", a));
    ASSERT_TRUE(testkit::ReadPng(replay + "/shot.png", b));
    EXPECT_TRUE(a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels) << "screens differ";
    std::string pic = testkit::ReadFile(session + "/REC.PIC");
    EXPECT_GT(pic.size(), 1000u);
    EXPECT_EQ(pic, testkit::ReadFile(replay + "/REC.PIC")) << "picture files differ";
    std::string print = testkit::ReadFile(session + "/LPT1.PRN");
    EXPECT_GT(print.size(), 1000u);
    EXPECT_EQ(print, testkit::ReadFile(replay + "/LPT1.PRN")) << "printer bytes differ";
  }
}

// At the prompt every command starts on a clear message line; a replay
// clears it only where a command does so itself. A message left by a failed
// command must be gone from a saved screen after any later command, also
// one written as a comment (M, W) or one that leaves the line alone (A).
TEST_F(RecordTest, AMessageClearedAtThePromptIsGoneFromTheReplayedSave) {
  struct Case {
    const char* Name;
    const char* Keys;
    const char* Picture;  // the picture file the session saves to
  } cases[] = {
      {"a status screen", "LWORLD\\r{Idle}D{Idle}K{Idle}\\r{Idle}M{Idle}x{Idle}S", "SCREEN.PIC"},
      {"the cursor", "LWORLD\\r{Idle}D{Idle}K{Idle}x{Idle}W\\r{Idle}S", "SCREEN.PIC"},
      {"a command that leaves the line alone", "LWORLD\\r{Idle}D{Idle}K{Idle}x{Idle}A{Idle}S", "SCREEN.PIC"},
      {"a list not found", "LWORLD\\r{Idle}D{Idle}LNOSUCH\\r{Idle}A{Idle}S", "SCREEN.PIC"},
      {"a new picture file, which clears the line", "LWORLD\\r{Idle}D{Idle}K{Idle}x{Idle}NOTHER\\r{Idle}S",
       "OTHER.PIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string session = Dir + "/session", replay = Dir + "/replay";
    std::system(("rm -f '" + session + "'/*.PIC '" + session + "'/*.CMD '" + replay + "'/*.PIC").c_str());
    testkit::RunResult first =
        testkit::RunGlobrix({"--record", "REC.CMD", "--screenshot", "shot.png", "--keys", c.Keys}, session);
    // Each session shows an error, and so does its replay: a headless run
    // that showed one ends with exit code 1.
    ASSERT_EQ(first.ExitCode, 1) << first.Stderr;
    testkit::WriteFile(replay + "/REC.CMD", testkit::ReadFile(session + "/REC.CMD"));
    testkit::RunResult second = testkit::RunGlobrix({"--screenshot", "shot.png", "REC.CMD"}, replay);
    ASSERT_EQ(second.ExitCode, 1) << second.Stderr;
    std::string pic = testkit::ReadFile(session + "/" + c.Picture);
    EXPECT_GT(pic.size(), 1000u);
    EXPECT_EQ(pic, testkit::ReadFile(replay + "/" + c.Picture)) << "picture files differ; the record:\n"
                                                                << testkit::ReadFile(session + "/REC.CMD");
    testkit::Image a, b;
    ASSERT_TRUE(testkit::ReadPng(session + "/shot.png", a));
    ASSERT_TRUE(testkit::ReadPng(replay + "/shot.png", b));
    EXPECT_TRUE(a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels) << "screens differ";
  }
}

// The recorded session and its replay, each in its own copy of the same
// files; the replay runs the record as the command-line file.
struct Replayed {
  testkit::RunResult First, Second;
  std::string Record;  // the record's text
};

// Sessions whose replay once differed: a text left on the message line that
// only the prompt cleared, a command file named on the command line, and
// command files stopped by a key typed ahead.
struct ReplayCase {
  const char* Name;
  std::vector<std::string> Args;  // besides the record and the screenshot
  const char* Keys;
  std::vector<const char*> Pictures;  // picture files both runs write
  std::string MustNotRecord;          // a line the record must not hold ("" for none)
};

const ReplayCase ReplayCases[] = {
    {"an error, then M, then a save",
     {},
     "LWORLD\\r{Idle}D{Idle}K{Idle}\\r{Idle}M{Idle}x{Idle}S",
     {"SCREEN.PIC"},
     ""},
    {"an error, then W, then a save",
     {},
     "LWORLD\\r{Idle}D{Idle}K{Idle}\\r{Idle}W\\r{Idle}S",
     {"SCREEN.PIC"},
     ""},
    {"an error, then ?, then a save",
     {},
     "LWORLD\\r{Idle}D{Idle}K{Idle}\\r{Idle}?x{Idle}S",
     {"SCREEN.PIC"},
     ""},
    {"an error, then an adaptive window, then a save",
     {},
     "LWORLD\\r{Idle}D{Idle}K{Idle}\\r{Idle}A{Idle}S",
     {"SCREEN.PIC"},
     ""},
    {"an error, then a quit", {}, "LWORLD\\r{Idle}D{Idle}K{Idle}\\r{Idle}MxQy", {}, ""},
    {"a command file on the command line", {"START.CMD"}, "{Idle}S", {"SCREEN.PIC"}, ""},
    {"a command file stopped after an error", {}, "XMANY\\r{Idle}\\rqy{Idle}S", {"OUT.PIC"}, "X MANY"},
    {"a nested command file stopped", {}, "XOUTER\\r{Idle}\\rqy{Idle}S", {"OUT.PIC"}, "X OUTER"},
    {"the command-line file stopped", {"MANY.CMD"}, "{Idle}\\rqy{Idle}S", {"OUT.PIC"}, "X MANY.CMD"},
};

TEST_F(RecordTest, SessionsThatEndedDifferentlyFromAWholeReplayReplayTheSame) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> files = {
      {"START.CMD", {"P O 50 15", "G 15 15", "L WORLD", "D"}},
      {"MANY.CMD", {"L WORLD", "D", "N OUT", "S", "K", "C 5", "S", "S"}},
      {"OUTER.CMD", {"L WORLD", "D", "N OUT", "X INNER", "C 5", "S"}},
      {"INNER.CMD", {"S", "K", "S", "S"}},
  };
  for (const ReplayCase& c : ReplayCases) {
    SCOPED_TRACE(c.Name);
    std::string session = Dir + "/session", replay = Dir + "/replay";
    for (const std::string& d : {session, replay}) {
      std::system(("rm -f '" + d + "'/*.PIC '" + d + "'/*.CMD '" + d + "'/shot.png").c_str());
      for (const auto& [name, lines] : files) testkit::WriteFile(d + "/" + name, testkit::CrlfLines(lines));
    }
    std::vector<std::string> args = {"--record", "REC.CMD", "--screenshot", "shot.png", "--keys", c.Keys};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    testkit::RunResult first = testkit::RunGlobrix(args, session);
    ASSERT_FALSE(first.TimedOut);
    std::string record = testkit::ReadFile(session + "/REC.CMD");
    if (!c.MustNotRecord.empty()) {
      EXPECT_EQ(record.find(c.MustNotRecord + "\r\n"), std::string::npos) << record;
    }
    testkit::WriteFile(replay + "/REC.CMD", record);
    testkit::RunResult second = testkit::RunGlobrix({"--screenshot", "shot.png", "REC.CMD"}, replay);
    ASSERT_FALSE(second.TimedOut);
    EXPECT_EQ(first.ExitCode, second.ExitCode) << first.Stderr << second.Stderr;
    testkit::Image a, b;
    ASSERT_TRUE(testkit::ReadPng(session + "/shot.png", a));
    ASSERT_TRUE(testkit::ReadPng(replay + "/shot.png", b));
    EXPECT_TRUE(a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels) << "screens differ\n"
                                                                                    << record;
    for (const char* picture : c.Pictures) {
      std::string kept = testkit::ReadFile(session + "/" + picture);
      EXPECT_GT(kept.size(), 1000u) << picture;
      std::string again = testkit::ReadFile(replay + "/" + picture);
      EXPECT_TRUE(kept == again) << picture << " differs: " << kept.size() << " and " << again.size()
                                 << " bytes\n"
                                 << record;
    }
  }
}

// A drawing stopped half-way cannot be replayed as such: the record says so
// where it happened, at the prompt and inside a command file.
TEST_F(RecordTest, AStoppedDrawingIsMarkedInTheRecord) {
  std::string session = Dir + "/session";
  testkit::WriteFile(session + "/DRAW.CMD", testkit::CrlfLines({"D", "G 10 10"}));
  const std::string mark = "; the drawing above was stopped by a key; a replay draws it whole";
  struct StopCase {
    const char* Where;
    const char* Keys;
    std::string Record;
  } const cases[] = {
      {"at the prompt", "LWORLD\\r{Idle}Dqy{Idle}Qy", "L WORLD\r\nD\r\n" + mark + "\r\nQ\r\n"},
      {"in a command file", "LWORLD\\r{Idle}XDRAW\\rqy{Idle}Qy",
       "L WORLD\r\nD\r\n" + mark + "\r\nG 10 10\r\nQ\r\n"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Where);
    std::remove((session + "/REC.CMD").c_str());
    testkit::RunResult r = testkit::RunGlobrix({"--record", "REC.CMD", "--keys", c.Keys}, session);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(testkit::ReadFile(session + "/REC.CMD"), c.Record);
  }
}

TEST_F(RecordTest, TheRecordIsAppendedToAndCommandsOfCommandFilesAreNotRecorded) {
  std::string session = Dir + "/session";
  testkit::WriteFile(session + "/REC.CMD", "; kept\r\n");
  testkit::WriteFile(session + "/INNER.CMD", "G 10 10\r\nC 3\r\n");
  testkit::RunResult r =
      testkit::RunGlobrix({"--record", "REC.CMD", "--keys", "XINNER\\r{Idle}A\\e"}, session);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(testkit::ReadFile(session + "/REC.CMD"), "; kept\r\nX INNER\r\nA\r\nQ\r\n");
}

// Each line reaches the file as soon as its command is done, so a run ended
// by a signal while a command file hangs on a silent pipe keeps its record.
TEST_F(RecordTest, ARunEndedByASignalKeepsWhatItRecorded) {
  std::string session = Dir + "/session";
  testkit::WriteFile(session + "/REC.CMD", "");
  const std::string pipe = session + "/SLOW.FIFO";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // a writer that never writes
  ASSERT_GE(writer, 0);
  ASSERT_EQ(symlink(pipe.c_str(), (session + "/SLOW.CMD").c_str()), 0);
  bool flushed = false;
  testkit::RunResult r = testkit::RunGlobrixAlongside(
      {"--record", "REC.CMD", "--keys", "G15\\r30\\rC3\\rXSLOW\\r"}, session, 60, [&](int pid) {
        for (int tries = 0; tries < 1000 && !flushed; ++tries) {
          flushed = testkit::ReadFile(session + "/REC.CMD") == "G 15 30\r\nC 3\r\n";
          if (!flushed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGTERM);
      });
  close(writer);
  EXPECT_TRUE(flushed) << "the lines were not in the file while the run went on";
  EXPECT_EQ(r.ExitCode, 128 + SIGTERM) << r.Stderr;
  EXPECT_EQ(testkit::ReadFile(session + "/REC.CMD").substr(0, 14), "G 15 30\r\nC 3\r\n");
}

TEST_F(RecordTest, ARecordFileThatCannotBeOpenedIsABadOption) {
  testkit::RunResult r = testkit::RunGlobrix({"--record", "NO/SUCH/DIR/REC.CMD", "--keys", "Q"}, Dir);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Stderr.find("cannot open the record file"), std::string::npos) << r.Stderr;
}

}  // namespace
