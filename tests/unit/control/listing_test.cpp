// The text-screen helpers: the any-key pause and the file listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "control/arguments.h"
#include "control/settings.h"
#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "platform/text_screen.h"
#include "testkit/testkit.h"
#include "testkit/text_screen.h"

namespace {

using testkit::TextRow;

// Each case queues the key under test and then a 'K'. The pause must take the first key and leave
// the 'K' for the ReadKey that follows.
TEST(HitAnyKey, PauseAndInterruption) {
  struct Case {
    char Key;
    bool Interrupted;
  } cases[] = {{'q', true}, {'Q', true}, {27, true}, {3, true}, {'x', false}, {'\r', false}, {' ', false}};
  for (const Case& c : cases) {
    ResetKeyboard();
    SetScriptKeys(std::string(1, c.Key) + "K");
    ClrScr();
    // The flag starts as the opposite of the expected value, so the check fails if HitAnyKey
    // leaves it alone. A plain key has to clear it, just as q, Q, 27 and 3 have to set it.
    Settings.Interrupted = !c.Interrupted;
    HitAnyKey();
    EXPECT_EQ(Settings.Interrupted, c.Interrupted) << int(c.Key);
    EXPECT_EQ(ReadKey(), 'K') << "one key only";
    EXPECT_EQ(TextRow(25), std::string(49, ' ') + "Hit any key to continue...");
  }
}

// Lists a directory holding the given files (and a subdirectory, which is
// never listed); returns the set of names and checks the layout.
void CheckListing(int files) {
  std::string dir = testkit::MakeTempDir("listing");
  std::set<std::string> expected;
  for (int i = 0; i < files; ++i) {
    std::string name = std::string(1, char('A' + i)) + "MAP" + std::to_string(i) + ".LST";
    testkit::WriteFile(dir + "/" + name, "x\r\n");
    expected.insert(name);
  }
  // OTHER.CMD does not match the pattern, and SUB.LST matches it but is a directory. Neither is
  // put into expected, so listing either one fails the final comparison.
  testkit::WriteFile(dir + "/OTHER.CMD", "x\r\n");
  ASSERT_EQ(0, system(("mkdir '" + dir + "/SUB.LST'").c_str()));
  ClrScr();
  ListMatchingFiles(dir + "/*.LST");
  std::set<std::string> listed;
  // Rounds up to whole rows: 6 files give 9 / 4 = 2, and 4 files give 7 / 4 = 1.
  int rows = (files + 3) / 4;
  for (int row = 1; row <= rows; ++row) {
    std::string line = TextRow(row);
    // Only the last row can be short. With 6 files row 2 holds 6 % 4 = 2 names, while with 4 files
    // the remainder is 0 and the row is full.
    int fields = row < rows || files % 4 == 0 ? 4 : files % 4;
    for (int f = 0; f < fields; ++f) {
      // A field is 18 columns wide: the name ends at column 15 and blanks separate it from the
      // next.
      std::string field = line.substr(size_t(f) * 18, 18);
      size_t start = field.find_first_not_of(' ');
      ASSERT_NE(start, std::string::npos) << "row " << row << " field " << f;
      std::string name = field.substr(start, 15 - start);
      EXPECT_EQ(start + name.size(), 15u) << "right-aligned in 15: " << field;
      listed.insert(name);
    }
    EXPECT_LE(line.size(), size_t(fields) * 18) << "row " << row;
  }
  EXPECT_EQ(listed, expected);
  // Four names make a line of their own and then an empty line.
  int endRow = files % 4 == 0 ? rows + 2 : rows + 1;
  EXPECT_EQ(WhereY(), endRow) << files << " files";
  EXPECT_EQ(WhereX(), 1);
}

TEST(ListMatchingFiles, FourToALine) {
  CheckListing(6);
  CheckListing(4);
  CheckListing(1);
}

TEST(ListMatchingFiles, NothingFoundWritesALineEnd) {
  std::string dir = testkit::MakeTempDir("listing-empty");
  ClrScr();
  ListMatchingFiles(dir + "/*.LST");
  EXPECT_EQ(WhereY(), 2);
  // The screen is not cleared in between, so a missing directory must move the cursor from row 2
  // to row 3, just as the empty one moved it from 1 to 2.
  ListMatchingFiles("NO\\SUCH\\DIR\\*.LST");
  EXPECT_EQ(WhereY(), 3);
}

}  // namespace
