// The machine's command line: the key script's escapes and the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/options.h"
#include "testkit/testkit.h"

namespace {

struct KeyCase {
  const char* Text;      // --keys text
  std::string Expected;  // decoded key codes
};

TEST(KeyScript, DecodesEscapesAndNamedKeys) {
  const KeyCase cases[] = {
      {"abc", "abc"},
      {"\\e", "\x1b"},
      {"\\r", "\r"},
      {"\\b", "\b"},
      {"\\\\", "\\"},
      {"\\x41\\x7f", "A\x7f"},
      {"\\x00", std::string(1, '\0')},
      {"{Up}", std::string("\0\x48", 2)},
      {"{Down}", std::string("\0\x50", 2)},
      {"{Left}", std::string("\0\x4b", 2)},
      {"{Right}", std::string("\0\x4d", 2)},
      {"{C-Up}", std::string("\0\x8d", 2)},
      {"{C-Down}", std::string("\0\x91", 2)},
      {"{C-Left}", std::string("\0\x73", 2)},
      {"{C-Right}", std::string("\0\x74", 2)},
      {"q{Up}y\\r", std::string("q\0\x48y\r", 5)},
      {"}", "}"},
      {"", ""},
  };
  for (const KeyCase& c : cases) {
    std::string keys, error;
    ASSERT_TRUE(DecodeKeyScript(c.Text, keys, error)) << c.Text << ": " << error;
    EXPECT_EQ(keys, c.Expected) << "script " << c.Text;
  }
}

TEST(KeyScript, RejectsMalformedScripts) {
  const char* bad[] = {"{Foo}", "{Up", "\\x4", "\\xG0", "\\q", "abc\\", "{up}"};
  for (const char* text : bad) {
    std::string keys, error;
    EXPECT_FALSE(DecodeKeyScript(text, keys, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

bool Parse(std::vector<std::string> words, MachineOptions& options, std::string& error) {
  std::vector<char*> argv;
  static char name[] = "globrix";
  argv.push_back(name);
  for (std::string& w : words) argv.push_back(w.data());
  return ParseMachineOptions(int(argv.size()), argv.data(), options, error);
}

TEST(Options, ParsesEveryOptionAndStopsAtTheFirstParameter) {
  std::string dir = testkit::MakeTempDir("opts");
  MachineOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--headless", "--keys", "ab", "--keys=\\r", "--adapter", "ega",
                     "--screenshot", "s.png", "--transcript=t.txt", "--drive", "c=" + dir,
                     "--printer", "2=/tmp/p.prn", "--heap", "64", "--scale", "3", "--aspect", "square",
                     "--fullscreen", "WORLD",
                     "--heap", "x"},
                    o, error))
      << error;
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Keys, "ab\r");
  EXPECT_EQ(o.Adapter, 3);
  EXPECT_EQ(o.Screenshot, "s.png");
  EXPECT_EQ(o.Transcript, "t.txt");
  EXPECT_EQ(o.Drives['C' - 'A'], dir);
  EXPECT_EQ(o.Printers[1], "/tmp/p.prn");
  EXPECT_EQ(o.HeapKiB, 64u);
  EXPECT_EQ(o.Scale, 3);
  EXPECT_TRUE(o.SquarePixels);
  EXPECT_TRUE(o.Fullscreen);
  EXPECT_EQ(o.FirstParam, 21);  // "WORLD"; what follows belongs to the system
}

TEST(Options, RejectsBadOptionsAndValues) {
  std::string dir = testkit::MakeTempDir("opts");
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"},         {"--keys"},
      {"--keys", "{Foo}"},      {"--adapter", "tandy"},
      {"--heap", "0"},          {"--heap", "12k"},
      {"--scale", "9"},         {"--drive", "1=" + dir},
      {"--drive", "C:" + dir},  {"--drive", "D=" + dir + "/missing"},
      {"--printer", "5=x"},     {"--printer", "1"},
      {"--headless=yes"},       {"--keys-file", dir + "/none.txt"},
      {"--aspect", "4:3"},      {"--aspect"},
      {"--fullscreen=no"},
  };
  for (const auto& words : bad) {
    MachineOptions o;
    std::string error;
    EXPECT_FALSE(Parse(words, o, error)) << words[0];
    EXPECT_FALSE(error.empty()) << words[0];
  }
}

TEST(Options, TheMonitorShapeInAWindowIsTheDefault) {
  MachineOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--keys", "x"}, o, error)) << error;
  EXPECT_FALSE(o.SquarePixels);
  EXPECT_FALSE(o.Fullscreen);
  // The last --aspect given counts.
  ASSERT_TRUE(Parse({"--aspect=square", "--aspect", "monitor"}, o, error)) << error;
  EXPECT_FALSE(o.SquarePixels);
}

TEST(Options, KeysFileIsDecodedWithoutItsFinalLineEnd) {
  std::string dir = testkit::MakeTempDir("opts");
  testkit::WriteFile(dir + "/keys.txt", "x{Left}\\e\n");
  MachineOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--keys-file", dir + "/keys.txt"}, o, error)) << error;
  EXPECT_EQ(o.Keys, std::string("x\0\x4b\x1b", 4));
  EXPECT_EQ(o.FirstParam, 0);
}

}  // namespace
