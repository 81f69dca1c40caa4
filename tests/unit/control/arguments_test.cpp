// The word and number readers and the file-name helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "control/arguments.h"
#include "control/settings.h"
#include "graphics_fixture.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

namespace {

class ArgumentsTest : public GraphicsTest {};

// One word and what ReadNumber makes of it. Expected is narrowed to a single before the comparison
// and ignored when Valid is false.
struct NumberCase {
  const char* Word;
  bool Valid;
  double Expected;
};

// Up to three parts joined by colons count as units, sixtieths and 3600ths: 10:30:36 is 10 + 30/60
// + 36/3600 = 10.51. A minus in front covers the whole word, so -0:30 is -0.5, while a sign inside
// a later part affects that part: 10:-30 is 10 - 0.5 = 9.5. A colon may trail the first or second
// part but not the third. The first part may not be empty, and a decimal point needs digits on
// both sides. A value too large for a single is refused; one too small becomes 0.
const NumberCase NumberCases[] = {
    {"10", true, 10.0},
    {"-10", true, -10.0},
    {"+5", true, 5.0},
    {"0", true, 0.0},
    {"1.5", true, 1.5},
    {"-0.25", true, -0.25},
    {"1E2", true, 100.0},
    {"1e2", true, 100.0},
    {"2.5E+1", true, 25.0},
    {"5E-1", true, 0.5},
    {"007", true, 7.0},
    {"-0:30", true, -0.5},
    {"10:30", true, 10.5},
    {"10:30:36", true, 10.51},
    {"10:", true, 10.0},
    {"10:30:", true, 10.5},
    {"-10:30", true, -10.5},
    {"10:-30", true, 9.5},
    {"0:0:36", true, 0.01},
    {"1.5:30", true, 2.0},
    {"+10:+30", true, 10.5},
    {"3.4E38", true, 3.4e38},
    {"1E-60", true, 0.0},  // below the single range: nothing left of it
    {"1E-99999999999999999999", true, 0.0},
    {":30", false, 0},
    {"-:30", false, 0},
    {".5", false, 0},
    {"5.", false, 0},
    {"abc", false, 0},
    {"1E", false, 0},
    {"1E+", false, 0},
    {"E5", false, 0},
    {"--5", false, 0},
    {"+-5", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"5x", false, 0},
    {"1,5", false, 0},
    {"1.2.3", false, 0},
    {"0x10", false, 0},
    {"inf", false, 0},
    {"nan", false, 0},
    {"1E39", false, 0},          // beyond the single range
    {"3.4028235E38", false, 0},  // just beyond it, as a double
    {"-3.40282356E38", false, 0},
    {"1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
     "1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111",
     false, 0},
    {"-1E39", false, 0},
    {"1E99999999999999999999", false, 0},
    {"10::30", false, 0},
    {"10:30:x", false, 0},
    {"10:30:36:", false, 0},
    {"10:30:36:5", false, 0},
    {"1E39:0", false, 0},
};

TEST_F(ArgumentsTest, ReadNumberTable) {
  for (const NumberCase& c : NumberCases) {
    SetBuffer(std::string(c.Word) + " ");
    // An error waits for one key; "K" is it, "Z" must stay behind.
    SetScriptKeys("KZ");
    float value = ReadNumber();
    // The next key tells whether the reader took one: 'K' is still there after a valid word, and
    // 'Z' comes up when the error wait has used the 'K'. It therefore has to be read after
    // ReadNumber and before the next case sets a new script.
    uint8_t next = ReadKey();
    if (c.Valid) {
      // This comparison allows a few units in the last place; the table of exact singles below
      // checks the bits.
      EXPECT_FLOAT_EQ(value, float(c.Expected)) << "word " << c.Word;
      EXPECT_EQ(next, 'K') << "no key may be read for " << c.Word;
    } else {
      EXPECT_EQ(value, NoNumber) << "word " << c.Word;
      EXPECT_EQ(next, 'Z') << "the error wait takes one key for " << c.Word;
    }
  }
}

// Exact singles, bit for bit, of words where the decimal reading is delicate:
// halfway cases, long mantissas, the edges of the single and double ranges
// and the sign of zero. The values are those the program has always given.
struct ExactNumberCase {
  const char* Word;
  uint32_t Bits;  // the single ReadNumber yields, as its bit pattern
};

// The results show a reading in double that is then rounded to single, ties going to the even
// neighbour. 1.0000000596046447753906250001 lies just above the midpoint between 1 and the next
// single, but its double is the midpoint itself, so it gives 1; rounding the decimal straight to a
// single would give 0x3F800001. Likewise 16777217 is midway between 16777216 and 16777218 and goes
// to the first. At the bottom, half the smallest single is about 7.006E-46, so 7E-46 gives 0 and
// 7.1E-46 gives the smallest single.
const ExactNumberCase ExactNumberCases[] = {
    {"0.1", 0x3DCCCCCDu},                                          // 0.100000001
    {"0.2", 0x3E4CCCCDu},                                          // 0.200000003
    {"0.3", 0x3E99999Au},                                          // 0.300000012
    {"1.1", 0x3F8CCCCDu},                                          // 1.10000002
    {"3.14159265358979323846", 0x40490FDBu},                       // 3.14159274
    {"-123.456", 0xC2F6E979u},                                     // -123.456001
    {"179.999999", 0x43340000u},                                   // 180
    {"1.00000005960464477539", 0x3F800000u},                       // 1
    {"1.0000000596046447753906250001", 0x3F800000u},               // 1
    {"1.00000017881393432617187499", 0x3F800002u},                 // 1.00000024
    {"16777217", 0x4B800000u},                                     // 16777216
    {"16777216.5", 0x4B800000u},                                   // 16777216
    {"0.000001", 0x358637BDu},                                     // 9.99999997e-07
    {"1.4E-45", 0x00000001u},                                      // 1.40129846e-45
    {"1E-45", 0x00000001u},                                        // 1.40129846e-45
    {"7E-46", 0x00000000u},                                        // 0
    {"7.1E-46", 0x00000001u},                                      // 1.40129846e-45
    {"1.17549435E-38", 0x00800000u},                               // 1.17549435e-38
    {"1.1754942E-38", 0x007FFFFFu},                                // 1.17549421e-38
    {"1E-310", 0x00000000u},                                       // 0
    {"4.9E-324", 0x00000000u},                                     // 0
    {"2E-324", 0x00000000u},                                       // 0
    {"-3E-324", 0x80000000u},                                      // -0
    {"123456789012345678901234567890", 0x6FC77488u},               // 1.23456789e+29
    {"0.00000000000000000000000000000000000000001", 0x00001BE0u},  // 9.99966584e-42
    {"45.5:30.25", 0x42380444u},                                   // 46.0041656
    {"89:59:59.999", 0x42B40000u},                                 // 90
    {"-179:59:60", 0xC3340000u},                                   // -180
    {"2.5E-0007", 0x348637BDu},                                    // 2.49999999e-07
    {"00000000000000000000000000001.5", 0x3FC00000u},              // 1.5
    {"1.99999999999999999999999999999", 0x40000000u},              // 2
    {"0.30000001192092895507812", 0x3E99999Au},                    // 0.300000012
    {"0.300000011920928955078126", 0x3E99999Au},                   // 0.300000012
    {"-0", 0x80000000u},                                           // -0
    {"-0.0", 0x80000000u},                                         // -0
    {"-1E-60", 0x80000000u},                                       // -0
    {"-1E-320", 0x80000000u},                                      // -0
    {"-1E-400", 0x00000000u},                                      // 0
    {"-1E-99999999999999999999", 0x00000000u},                     // 0
    {"-0.0E-99999", 0x80000000u},                                  // -0
    {"0E99999", 0x00000000u},                                      // 0
    {"3.402823466E38", 0x7F7FFFFFu},                               // 3.40282347e+38
    {"3.4028234E38", 0x7F7FFFFFu},                                 // 3.40282347e+38
    {"-3.4028234E38", 0xFF7FFFFFu},                                // -3.40282347e+38
    {"1.5E-39", 0x00105564u},                                      // 1.50000032e-39
    {"-1.5E-39", 0x80105564u},                                     // -1.50000032e-39
    {"0."
     "1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
     "1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111",
     0x3DE38E39u},               // 0.111111112
    {"123.456e1", 0x449A51ECu},  // 1234.56006
};

// The sign of zero follows the double as well: -1E-320 is still non-zero as a double and ends as
// -0, whereas -1E-400 is too small even for that and gives plain 0. A zero written with a minus,
// such as -0.0E-99999, keeps its sign whatever the exponent.
TEST_F(ArgumentsTest, ReadNumberGivesExactSingles) {
  for (const ExactNumberCase& c : ExactNumberCases) {
    SetBuffer(std::string(c.Word) + " ");
    SetScriptKeys("K");
    float value = ReadNumber();
    uint32_t bits = 0;
    // The bits are compared because -0 and 0 are equal as floats, and so that not even the last
    // place may differ.
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(bits, c.Bits) << "word " << c.Word << " gave " << value;
    EXPECT_EQ(ReadKey(), 'K') << "no error may be shown for " << c.Word;
  }
}

TEST_F(ArgumentsTest, ReadNumberOfNothingIsNoNumberWithoutMessage) {
  for (const char* line : {"", "   ", "12 "}) {
    SetBuffer(line);
    // Here the only number is taken first, so that the read under test starts behind it, with just
    // a blank left.
    if (std::string(line) == "12 ") {
      EXPECT_FLOAT_EQ(ReadNumber(), 12.0f);
    }
    SetScriptKeys("K");
    // Running out of words is an ordinary answer, not an error: the 'K' still waiting afterwards
    // shows that no key was asked for.
    EXPECT_EQ(ReadNumber(), NoNumber) << "line '" << line << "'";
    EXPECT_EQ(ReadKey(), 'K');
  }
}

TEST_F(ArgumentsTest, ReadNumberReadsSuccessiveWords) {
  SetBuffer("Z -10 20:30  30 40.5 ");
  // ReadPos counts from 1, so 2 is the blank behind the command letter. Each read then goes on
  // where the previous one stopped, and a double blank between numbers does not yield an empty
  // one.
  Settings.ReadPos = 2;
  EXPECT_FLOAT_EQ(ReadNumber(), -10.0f);
  EXPECT_FLOAT_EQ(ReadNumber(), 20.5f);
  EXPECT_FLOAT_EQ(ReadNumber(), 30.0f);
  EXPECT_FLOAT_EQ(ReadNumber(), 40.5f);
  EXPECT_EQ(ReadNumber(), NoNumber);
}

// Start and After are values of ReadPos before and after the read, counted from 1.
struct WordCase {
  const char* Line;
  int Start;
  const char* Word;
  int After;
};

// A word leaves ReadPos on the character just behind it, not past the blank: "abc def" from 1
// stops at 4, and the next read skips that blank itself. A last word without a trailing blank
// stops at length + 1, here 8. When only blanks or nothing remain, the word is empty and ReadPos
// goes to length + 2, so "" gives 2 and four blanks give 6. Callers can thus tell by ReadPos that
// the line is used up.
const WordCase WordCases[] = {
    {"abc def", 1, "abc", 4}, {"abc def", 4, "def", 8},
    {"   abc", 1, "abc", 7},  {"a,b\tc d", 1, "a,b\tc", 6},  // only blanks separate words
    {"", 1, "", 2},           {"    ", 1, "", 6},
    {"abc ", 4, "", 6},       {"Xname ", 2, "name", 6},
};

TEST_F(ArgumentsTest, NextWordTable) {
  for (const WordCase& c : WordCases) {
    SetBuffer(c.Line);
    // Set after SetBuffer, so that the case's own start is the one in force.
    Settings.ReadPos = int16_t(c.Start);
    String255 word = NextWord();
    EXPECT_EQ(word.Str(), c.Word) << "line '" << c.Line << "' from " << c.Start;
    EXPECT_EQ(Settings.ReadPos, c.After) << "line '" << c.Line << "' from " << c.Start;
  }
}

// The line fills the buffer exactly: 2 + 200 + 1 + 52 = 255. The second word ends with the buffer
// and has no blank behind it, so the reader must stop by length and leave ReadPos at 256.
TEST_F(ArgumentsTest, NextWordOnFullBufferEndsAtItsEnd) {
  std::string line = "X " + std::string(200, 'a') + " " + std::string(52, 'b');
  ASSERT_EQ(line.size(), 255u);
  SetBuffer(line);
  Settings.ReadPos = 2;
  EXPECT_EQ(NextWord().Str(), std::string(200, 'a'));
  EXPECT_EQ(NextWord().Str(), std::string(52, 'b'));
  EXPECT_EQ(Settings.ReadPos, 256);
  EXPECT_TRUE(NextWord().Empty());
  // However often an empty word is asked for, the position stays in range.
  for (int i = 0; i < 40000; ++i) NextWord();
  // If each empty read moved on by one, 40000 of them would carry a 16-bit position past 32767.
  // The lower bound catches a position that wrapped round or fell back into the line, the upper
  // one a position that keeps growing.
  EXPECT_GT(Settings.ReadPos, 255);
  EXPECT_LT(Settings.ReadPos, 300);
}

// The maximum limits the text handed back, not the line: "world.lst" with 5 gives "world", and
// with 1 just the first letter of a projection's name is returned.
TEST_F(ArgumentsTest, ReadArgumentFromBufferIsCutToMaximum) {
  struct Case {
    const char* Line;
    int Max;
    const char* Text;
  } cases[] = {
      {"L world.lst ", 63, "world.lst"},
      {"L world.lst ", 5, "world"},
      {"P ORTHOGRAPHIC 45 10 ", 1, "O"},
      {"C 123 ", 2, "12"},
      {"X ", 63, ""},
      {"L   ", 63, ""},
  };
  for (const Case& c : cases) {
    SetBuffer(c.Line);
    Settings.ReadPos = 2;
    // The filler shows that the text is overwritten even when the line holds no argument: the
    // result is then empty, and ReadArgument still returns true.
    String255 text = "junk";
    EXPECT_TRUE(ReadArgument(text, c.Max)) << c.Line;
    EXPECT_EQ(text.Str(), c.Text) << c.Line << " max " << c.Max;
  }
}

// Capitals are a separate step, done by TrimUpper, so a caller of ReadArgument gets the name as
// typed.
TEST_F(ArgumentsTest, ReadArgumentKeepsCase) {
  SetBuffer("X MixedCase.Cmd ");
  Settings.ReadPos = 2;
  String255 text;
  ASSERT_TRUE(ReadArgument(text, 63));
  EXPECT_EQ(text.Str(), "MixedCase.Cmd");
}

// The brace stands right behind 'z' in ASCII, so it would change if the range were one too wide;
// 0xE4 checks that bytes above 127 are left alone. Blanks inside the text stay.
TEST(TextHelpers, TrimUpper) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"  world.lst  ", "WORLD.LST"},
      {"abcxyz", "ABCXYZ"},
      {"ABC", "ABC"},
      {"", ""},
      {"    ", ""},
      {"a b", "A B"},
      {"\tab", "\tAB"},        // only blanks are trimmed
      {"\xe4z{}", "\xe4Z{}"},  // only a to z change
  };
  for (const Case& c : cases) {
    // TrimUpper changes its argument in place and TrimmedUpper returns the result, so one table
    // can hold both to the same answers.
    String63 s = c.In;
    TrimUpper(s);
    EXPECT_EQ(s.Str(), c.Out) << "'" << c.In << "'";
    EXPECT_EQ(TrimmedUpper(c.In).Str(), c.Out);
  }
}

// Drops everything in the name up to its last backslash, slash or colon and puts the directory in
// front as it stands. No separator is added, so Dir has to bring its own. A name that ends in a
// separator has nothing left, and the result is the directory alone.
TEST(TextHelpers, PlaceInDirectory) {
  struct Case {
    const char* Dir;
    const char* Name;
    const char* Out;
  } cases[] = {
      {"C:\\MAPS\\", "A:\\OLD\\WORLD.CMD", "C:\\MAPS\\WORLD.CMD"},
      {"C:\\MAPS\\", "WORLD.CMD", "C:\\MAPS\\WORLD.CMD"},
      {"C:\\MAPS\\", "A:WORLD.CMD", "C:\\MAPS\\WORLD.CMD"},
      {"C:\\MAPS\\", "..\\X\\Y\\Z.LST", "C:\\MAPS\\Z.LST"},
      {"C:\\MAPS\\", "OLD/WORLD.CMD", "C:\\MAPS\\WORLD.CMD"},
      {"", "A:\\OLD\\WORLD.CMD", "WORLD.CMD"},
      {"D:\\", "DIR\\", "D:\\"},
      {"D:\\", "", "D:\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceInDirectory(c.Dir, c.Name).Str(), c.Out) << c.Dir << " + " << c.Name;
  }
  // The result is cut at 255 characters.
  EXPECT_EQ(PlaceInDirectory(std::string(200, 'D'), std::string(100, 'N')).Length(), 255);
}

TEST(TextHelpers, HasExtension) {
  struct Case {
    const char* Name;
    bool Has;
  } cases[] = {
      {"..\\DIR\\NAME", false}, {"NAME.X", true}, {"NAME", false},        {"A:\\D.X\\NAME", false},
      {"C:\\D\\N.", true},      {"", false},      {"../dir/name", false}, {".\\NAME.CMD", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasExtension(c.Name), c.Has) << c.Name;
}

TEST(Settings, TitleAndCreditLine) {
  EXPECT_STREQ(TitleText, "GLOBRIX 2.0");
  // Wrapped in a string to count the characters without the terminating zero.
  EXPECT_EQ(std::string(CreditLine).size(), 58u);
}

}  // namespace
