// The machine's command line: the key script's escapes and the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/options.h"
#include "testkit/testkit.h"

namespace {

// Feeds key scripts to DecodeKeyScript and command lines to ParseMachineOptions, and compares the
// decoded bytes, the filled options or the error text with what is expected. Every Options test
// reaches the parser through Parse, which turns a list of words into argc and argv. Accepted input
// is judged by the option fields, refused input by a false return and, in nearly all cases, by the
// message. The last test works the other way round: it reads the option names out of the usage
// text and tries each on the parser.
struct KeyCase {
  const char* Text;      // --keys text
  std::string Expected;  // decoded key codes
};

TEST(KeyScript, DecodesEscapesAndNamedKeys) {
  // Expected codes that hold a zero byte are built with an explicit length, because a plain C
  // string would end at the zero. {Up} is the two bytes 0 and 0x48, so q{Up}y\r comes to five.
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
  // Key names are case-sensitive, so {up} fails where {Up} is known. \x wants two hex digits, and
  // a backslash may not be the last character.
  const char* bad[] = {"{Foo}", "{Up", "\\x4", "\\xG0", "\\q", "abc\\", "{up}"};
  for (const char* text : bad) {
    std::string keys, error;
    EXPECT_FALSE(DecodeKeyScript(text, keys, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// The words are taken by value because argv needs writable characters. The pointers last only
// until Parse returns, so whatever the tests read from options afterwards must be a copy. The
// program name goes in first, which makes the first word argv[1].
bool Parse(std::vector<std::string> words, MachineOptions& options, std::string& error) {
  std::vector<char*> argv;
  static char name[] = "globrix";
  argv.push_back(name);
  for (std::string& w : words) argv.push_back(w.data());
  return ParseMachineOptions(int(argv.size()), argv.data(), options, error);
}

TEST(Options, ParsesEveryOptionWhereverItStands) {
  std::string dir = testkit::MakeTempDir("opts");
  MachineOptions o;
  std::string error;
  // Options after the command file are options too.
  ASSERT_TRUE(Parse({"--headless",         "--keys",       "ab",           "--keys=\\r",
                     "--adapter",          "ega",          "--screenshot", "s.png",
                     "--transcript=t.txt", "WORLD",        "--drive",      "c=" + dir,
                     "--printer",          "2=/tmp/p.prn", "--heap",       "64",
                     "--scale=3",          "--aspect",     "square",       "--fullscreen"},
                    o, error))
      << error;
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Keys, "ab\r");
  EXPECT_EQ(o.Adapter, 3);
  EXPECT_EQ(o.Screenshot, "s.png");
  EXPECT_EQ(o.Transcript, "t.txt");
  // A lower-case drive letter lands in the same slot as its capital, here index 2. Printers are
  // numbered from 1 on the command line but stored from 0, so 2= fills Printers[1].
  EXPECT_EQ(o.Drives['C' - 'A'], dir);
  EXPECT_EQ(o.Printers[1], "/tmp/p.prn");
  EXPECT_EQ(o.HeapKiB, 64u);
  EXPECT_EQ(o.Scale, 3);
  EXPECT_TRUE(o.SquarePixels);
  EXPECT_TRUE(o.Fullscreen);
  // The program name is argv[0] and nine words stand before WORLD, options and their values alike.
  EXPECT_EQ(o.FirstParam, 10);
  EXPECT_EQ(o.Params, std::vector<std::string>{"WORLD"});
  EXPECT_FALSE(o.ShowHelp);
  EXPECT_FALSE(o.ShowVersion);
}

TEST(Options, ParametersComeInOrderAndDoubleDashEndsTheOptions) {
  // FirstParam is 0 when there are no parameters, as argv[0] is the program name. In the second
  // row --keys, a and -- take places 1 to 3, so -X is at 4; the later --keys is then a plain
  // parameter and Keys stays "a".
  struct ParamCase {
    std::vector<std::string> Words;
    std::vector<std::string> Params;  // the system's parameters
    int FirstParam;                   // argv index of the first one
    std::string Keys;                 // what --keys gave
  } const cases[] = {
      {{"ONE", "--keys", "a", "TWO"}, {"ONE", "TWO"}, 1, "a"},
      {{"--keys", "a", "--", "-X", "--keys", "b"}, {"-X", "--keys", "b"}, 4, "a"},
      {{"--", "--"}, {"--"}, 2, ""},
      {{"A", "--", "-"}, {"A", "-"}, 1, ""},
      {{"--keys", "-x"}, {}, 0, "-x"},  // a value may start with "-"
      {{"--keys", "a", "--"}, {}, 0, "a"},
      {{}, {}, 0, ""},
  };
  for (const ParamCase& c : cases) {
    std::string trace;
    for (const std::string& w : c.Words) trace += w + " ";
    SCOPED_TRACE(trace);
    MachineOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.Words, o, error)) << error;
    EXPECT_EQ(o.Params, c.Params);
    EXPECT_EQ(o.FirstParam, c.FirstParam);
    EXPECT_EQ(o.Keys, c.Keys);
  }
}

TEST(Options, ShortHelpAndVersion) {
  // Short flags may share one dash, as in -hV, and still count after a command file, but not after
  // --.
  struct FlagCase {
    std::vector<std::string> Words;
    bool Help, Version;
  } const cases[] = {
      {{"-h"}, true, false},        {{"-V"}, false, true},        {{"-hV"}, true, true},
      {{"--help"}, true, false},    {{"--version"}, false, true}, {{"X.CMD", "-h"}, true, false},
      {{"--", "-h"}, false, false},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.Words.back());
    MachineOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.Words, o, error)) << error;
    EXPECT_EQ(o.ShowHelp, c.Help);
    EXPECT_EQ(o.ShowVersion, c.Version);
  }
}

TEST(Options, RejectsBadOptionsAndValues) {
  std::string dir = testkit::MakeTempDir("opts");
  struct BadCase {
    std::vector<std::string> Words;
    const char* Says;  // part of the message
  };
  // Short options are read letter by letter, so -hx is refused for its x and -X.CMD for its X. --s
  // could begin several options, such as --scale and --svg, and is refused as ambiguous. /dev/zero
  // never ends, so the size limit must take effect while reading. For a screenshot only the final
  // ending counts: .png.gif is refused.
  const std::vector<BadCase> bad = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--keys"}, "'--keys' needs a value"},
      {{"--keys", "{Foo}"}, "{Foo}"},
      {{"--adapter", "tandy"}, "tandy"},
      {{"--heap", "0"}, "--heap"},
      {{"--heap", "12k"}, "--heap"},
      {{"--scale", "9"}, "--scale"},
      {{"--drive", "1=" + dir}, "--drive"},
      {{"--drive", "C:" + dir}, "--drive"},
      {{"--drive", "D=" + dir + "/missing"}, "not a directory"},
      {{"--printer", "5=x"}, "--printer"},
      {{"--printer", "1"}, "--printer"},
      {{"--headless=yes"}, "'--headless' takes no value"},
      {{"--help=1"}, "'--help' takes no value"},
      {{"--keys-file", dir + "/none.txt"}, "cannot read"},
      {{"--keys-file", dir}, "is a directory"},
      {{"--keys-file", "/dev/zero"}, "larger than 1 MiB"},
      {{"-x"}, "unknown option '-x'"},
      {{"WORLD", "-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"-"}, "unknown option '-'"},
      {{"-X.CMD"}, "unknown option '-X'"},
      {{"--s", "1"}, "ambiguous option '--s'"},
      {{"--aspect", "4:3"}, "--aspect wants monitor or square"},
      {{"--aspect"}, "'--aspect' needs a value"},
      {{"--fullscreen=no"}, "'--fullscreen' takes no value"},
      {{"--screenshot", "s.jpg"}, "--screenshot writes PNG only"},
      {{"--screenshot", ".png.gif"}, "--screenshot writes PNG only"},
      {{"--screenshot", ""}, "--screenshot wants a file name"},
      {{"--svg="}, "--svg wants a file name"},
  };
  for (const BadCase& c : bad) {
    SCOPED_TRACE(c.Words[0]);
    MachineOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.Words, o, error));
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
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

TEST(Options, KeyFileUpToOneMebibyteIsRead) {
  std::string dir = testkit::MakeTempDir("opts");
  // The limit itself is still accepted: 1048576 letters decode to as many keys, and one byte more
  // is refused.
  const size_t limit = 1024 * 1024;
  testkit::WriteFile(dir + "/full.txt", std::string(limit, 'a'));
  testkit::WriteFile(dir + "/over.txt", std::string(limit + 1, 'a'));
  MachineOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--keys-file", dir + "/full.txt"}, o, error)) << error;
  EXPECT_EQ(o.Keys.size(), limit);
  EXPECT_FALSE(Parse({"--keys-file", dir + "/over.txt"}, o, error));
  EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
}

TEST(Options, KeysFileIsDecodedWithoutItsFinalLineEnd) {
  std::string dir = testkit::MakeTempDir("opts");
  // The \e is written as two characters for the decoder, while the \n is a real line end, which
  // must not become a key. Four bytes remain: x, 0, 0x4b and 0x1b.
  testkit::WriteFile(dir + "/keys.txt", "x{Left}\\e\n");
  MachineOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--keys-file", dir + "/keys.txt"}, o, error)) << error;
  EXPECT_EQ(o.Keys, std::string("x\0\x4b\x1b", 4));
  EXPECT_EQ(o.FirstParam, 0);
}

}  // namespace

// Parse can be called from outside the unnamed namespace because its names stay visible in the
// rest of the file.
TEST(Options, ParsesRecordSvgAndCheck) {
  MachineOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--record", "R.CMD", "--svg=s.svg", "--check", "A.CMD", "B.CMD"}, o, error)) << error;
  EXPECT_EQ(o.Record, "R.CMD");
  EXPECT_EQ(o.Svg, "s.svg");
  EXPECT_TRUE(o.Check);
  EXPECT_EQ(o.Params, (std::vector<std::string>{"A.CMD", "B.CMD"}));
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--record"}, {"--svg"}, {"--check=yes"}}) {
    MachineOptions bad;
    EXPECT_FALSE(Parse(words, bad, error)) << words[0];
  }
}

namespace {

// The usage text is made from the option table: every option it names is
// one the parser knows, taking a value exactly when the usage shows one,
// and every help line starts in the same column.
TEST(Options, TheUsageShowsEachOptionAsItIsParsed) {
  const std::string usage = MachineUsage();
  std::vector<std::string> names;
  size_t helpColumn = 0;
  for (size_t at = 0; at < usage.size();) {
    // The walk counts on every usage line, the last included, ending in a line feed, since the
    // next one starts just past it.
    const size_t end = usage.find('\n', at);
    const std::string line = usage.substr(at, end - at);
    at = end + 1;
    if (line.rfind("  -", 0) != 0) continue;
    // In "  --keys TEXT  words" the name ends at 8 and a T follows the blank, so a value is shown;
    // the double blank at 13 puts the help at 15. In "  -h, --help   words" the name ends at 12
    // and a second blank follows, so there is no value, and the help is again at 15.
    const size_t longName = line.find("--");
    const size_t nameEnd = line.find(' ', longName);
    const std::string name = line.substr(longName, nameEnd - longName);
    const bool showsValue = line[nameEnd + 1] != ' ';
    const size_t help = line.find_first_not_of(' ', line.find("  ", nameEnd));
    if (helpColumn == 0) helpColumn = help;
    EXPECT_EQ(help, helpColumn) << line;
    names.push_back(name);
    MachineOptions options;
    std::string error;
    // Each option is misused on purpose: one with a value is given none, a flag is given one. The
    // exact message also proves the name is known, as an unknown one is reported differently.
    if (showsValue) {
      EXPECT_FALSE(Parse({name}, options, error)) << line;
      EXPECT_EQ(error, "option '" + name + "' needs a value") << line;
    } else {
      EXPECT_FALSE(Parse({name + "=x"}, options, error)) << line;
      EXPECT_EQ(error, "option '" + name + "' takes no value") << line;
    }
  }
  // Had the loop recognised no option lines, its checks would never have run; these names make
  // sure it did.
  for (const char* known : {"--headless", "--keys", "--check", "--fullscreen", "--help", "--version"})
    EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;
}

}  // namespace
