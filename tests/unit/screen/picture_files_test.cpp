// The N and S commands: strip records, appending to existing files, refused
// files, name resolution and a disk that fills during a save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "control/settings.h"
#include "pictures_fixture.h"
#include "platform/dos_files_ops.h"
#include "platform/graph_internal.h"
#include "platform/options.h"
#include "screen/picture_files.h"

namespace {

// The header takes 12 bytes: two single bytes, then five words. The image block follows directly.
// Following counts the strips of the same screen still to come, so the last strip of a screen has
// 0.
struct Record {
  int Tag, Following, Driver, Mode, ImageBytes, Left, Top;
  size_t Block;  // offset of the image block in the file
};

// Words are stored low byte first and read as signed. A size above 32767 comes out negative and
// must be cast back by the caller: bytes 00 C8 hold 51200 but read as -14336.
int Word(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] | b[at + 1] << 8); }

// Splits a picture file into its records; fails the test on a torn record.
std::vector<Record> Records(const std::vector<uint8_t>& bytes) {
  std::vector<Record> records;
  size_t pos = 0;
  while (pos < bytes.size()) {
    // ASSERT cannot be used in a function that returns a value. EXPECT lets the code run on, so
    // the break below is what prevents a read past the end.
    EXPECT_LE(pos + 12, bytes.size()) << "torn header at " << pos;
    if (pos + 12 > bytes.size()) break;
    Record r{bytes[pos],
             bytes[pos + 1],
             Word(bytes, pos + 2),
             Word(bytes, pos + 4),
             uint16_t(Word(bytes, pos + 6)),
             Word(bytes, pos + 8),
             Word(bytes, pos + 10),
             pos + 12};
    records.push_back(r);
    // Each record moves the position by at least 12, so the loop ends even if an image size is 0.
    pos += 12 + size_t(r.ImageBytes);
    EXPECT_LE(pos, bytes.size()) << "torn block of record " << records.size();
  }
  return records;
}

// The screen as the records of the screen starting at record first show it.
std::vector<uint8_t> ScreenOf(const std::vector<uint8_t>& bytes, const std::vector<Record>& records,
                              size_t first, int strips) {
  int width = Screen.MaxX + 1, height = Screen.MaxY + 1;
  // 0xFF is no colour of a 16-colour mode, so a column that no strip covers stands out in the
  // comparison.
  std::vector<uint8_t> screen(size_t(width) * size_t(height), 0xFF);
  // Large enough for a strip as wide as the whole screen, and reused for each record.
  std::vector<uint8_t> strip(size_t(width) * size_t(height));
  for (size_t i = first; i < first + size_t(strips); ++i) {
    int w = 0, h = 0;
    const Record& r = records[i];
    EXPECT_TRUE(DecodeImageBlock(bytes.data() + r.Block, size_t(r.ImageBytes),
                                 ModeColourCount(r.Driver, r.Mode), strip.data(), strip.size(), w, h));
    EXPECT_EQ(h, height);
    // The decoded strip has rows of its own width w, so source and target use different row
    // lengths. Columns beyond the right edge of the screen are dropped.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w && r.Left + x < width; ++x)
        screen[size_t(y) * size_t(width) + size_t(r.Left + x)] = strip[size_t(y) * size_t(w) + size_t(x)];
  }
  return screen;
}

// VGA is used throughout, so a complete save adds three records. The tests rely on this when they
// count.
class PictureFilesTest : public PicturesTest {
 protected:
  void SetUp() override { Start(VGA); }
  size_t Size(const std::string& name) { return testkit::ReadFile(Dir + "/" + name).size(); }
};

TEST_F(PictureFilesTest, ThreeSavesOfThreeStripsGiveNineRecords) {
  ASSERT_EQ(Screen.StripCount, 3);
  DrawPicture();
  std::vector<uint8_t> shown = Framebuffer();
  // The first save opens the file under the default name, and the later ones append to it.
  for (int i = 0; i < 3; ++i) SaveScreenCommand();
  ASSERT_TRUE(Settings.ScreenFileOpen);
  EXPECT_EQ(Settings.ScreenFileName, "SCREEN.PIC");
  std::vector<uint8_t> bytes = Bytes(Dir + "/SCREEN.PIC");
  std::vector<Record> records = Records(bytes);
  ASSERT_EQ(records.size(), 9u);
  // The count falls to 0 within each screen and starts again at 2, which lets a reader find where
  // a screen ends.
  const int following[9] = {2, 1, 0, 2, 1, 0, 2, 1, 0};
  const int left[3] = {0, 214, 428};
  const int right[3] = {213, 427, 639};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(records[i].Tag, 2);
    EXPECT_EQ(records[i].Following, following[i]);
    EXPECT_EQ(records[i].Driver, VGA);
    EXPECT_EQ(records[i].Mode, 2);
    EXPECT_EQ(records[i].Left, left[i % 3]);
    EXPECT_EQ(records[i].Top, 0);
    EXPECT_EQ(records[i].ImageBytes, ImageSize(left[i % 3], 0, right[i % 3], 479));
    // The image block begins with its own width and height, each less one: 213 and 479 for the
    // first strip.
    EXPECT_EQ(Word(bytes, records[i].Block), right[i % 3] - left[i % 3]);
    EXPECT_EQ(Word(bytes, records[i].Block + 2), 479);
  }
  // Nothing was drawn between the saves, so each group of three records must decode to the same
  // picture.
  for (size_t screen = 0; screen < 3; ++screen) EXPECT_EQ(ScreenOf(bytes, records, 3 * screen, 3), shown);
}

TEST_F(PictureFilesTest, SaveWithoutStripBufferWritesTheSameRecords) {
  DrawPicture();
  SaveScreenCommand();
  // As when the start-up got no strip buffer: the rows go out one by one.
  void* kept = Screen.Strips[0].Buffer;
  Screen.Strips[0].Buffer = nullptr;
  // The row-by-row way may borrow memory while it works but has to give it back, so the block
  // count is compared around the save.
  uint32_t blocks = HeapBlocksInUse();
  SaveScreenCommand();
  EXPECT_EQ(HeapBlocksInUse(), blocks);
  // Put back before an ASSERT can leave the test, as the buffer would otherwise be lost.
  Screen.Strips[0].Buffer = kept;
  std::vector<uint8_t> bytes = Bytes(Dir + "/SCREEN.PIC");
  ASSERT_EQ(bytes.size() % 2, 0u);
  size_t half = bytes.size() / 2;
  // The first half was written from the buffer and the second without it. Equal bytes show that
  // the file does not depend on which way was taken.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + long(half), bytes.begin() + long(half)));
  EXPECT_EQ(Records(bytes).size(), 6u);
}

struct ExistingCase {
  const char* Name;
  std::vector<uint8_t> Content;
  bool Accepted;
};

TEST_F(PictureFilesTest, ExistingFilesAreCheckedByTheirFirstHeader) {
  // VGA mode 0 (640x200): another mode of the same driver is accepted. Its
  // one record is whole (4 bytes of image), since a torn tail is cut.
  const std::vector<uint8_t> otherMode = {2, 0, 9, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  // The driver is the word at offset 2. Here it is 3 and not the 9 of VGA, and that is enough to
  // refuse the file.
  const std::vector<uint8_t> otherDriver = {2, 0, 3, 0, 1, 0, 8, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  // An empty file is accepted like a new one. Files of 5 and 11 bytes are refused because they
  // cannot hold a 12-byte header, the second by a single byte.
  const ExistingCase cases[] = {
      {"MODE.PIC", otherMode, true},
      {"EMPTY.PIC", {}, true},
      {"DRIVER.PIC", otherDriver, false},
      {"SHORT.PIC", {2, 0, 9, 0, 2}, false},
      {"ELEVEN.PIC", {2, 0, 9, 0, 2, 0, 8, 0, 0, 0, 0}, false},
  };
  DrawPicture();
  for (const ExistingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::WriteFile(Dir + "/" + c.Name, std::string(c.Content.begin(), c.Content.end()));
    // Set anew for each case, so that a refusal can be seen to leave the earlier name in place.
    Settings.ScreenFileName = "SCREEN.PIC";
    SetBuffer(std::string("N") + c.Name);
    ScreenFileCommand();
    std::vector<std::string> messages = Messages();
    EXPECT_EQ(Settings.ScreenFileOpen, c.Accepted);
    std::vector<uint8_t> after = Bytes(Dir + "/" + c.Name);
    if (c.Accepted) {
      EXPECT_EQ(Settings.ScreenFileName, c.Name);
      SaveScreenCommand();
      after = Bytes(Dir + "/" + c.Name);
      ASSERT_GT(after.size(), c.Content.size());
      // What was in the file must stay at its start, with the new screen's three records behind
      // it.
      EXPECT_TRUE(std::equal(c.Content.begin(), c.Content.end(), after.begin()));
      std::vector<uint8_t> added(after.begin() + long(c.Content.size()), after.end());
      EXPECT_EQ(Records(added).size(), 3u);
    } else {
      EXPECT_EQ(Settings.ScreenFileName, "SCREEN.PIC");
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.back(), std::string("File ") + c.Name + " has illegal format");
      EXPECT_EQ(after, c.Content);
    }
  }
}

TEST_F(PictureFilesTest, AFileThatCannotBeCreatedIsReportedAndTriedAgain) {
  Settings.ScreenFileName = "NODIR\\SCREEN.PIC";
  SaveScreenCommand();
  EXPECT_FALSE(Settings.ScreenFileOpen);
  std::vector<std::string> messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Cannot open file NODIR\\SCREEN.PIC for screen saves");
  // The directory is made in lower case while the setting says NODIR, so the name has to be
  // matched without regard to case.
  ASSERT_EQ(mkdir((Dir + "/nodir").c_str(), 0755), 0);
  // After a failure the file counts as not open, so the next save tries the same name again and
  // succeeds now that the directory exists.
  SaveScreenCommand();
  EXPECT_TRUE(Settings.ScreenFileOpen);
  EXPECT_EQ(Records(Bytes(Dir + "/nodir/SCREEN.PIC")).size(), 3u);
}

// Opening an existing file for reading and writing fails as with too many
// open files; creating would still work.
int OpenWithoutHandles(const char* path, int flags, int mode) {
  // The access mode is a field and not a single bit, so it is masked out before the comparison.
  // Calls that may create a file pass through.
  if ((flags & O_CREAT) == 0 && (flags & O_ACCMODE) == O_RDWR) {
    errno = EMFILE;
    return -1;
  }
  return HostFileOps.Open(path, flags, mode);
}

TEST_F(PictureFilesTest, AnExistingFileThatCannotBeOpenedIsNeverEmptied) {
  testkit::WriteFile(Dir + "/KEEP.PIC", "precious");
  // If a failed open were taken to mean that the file is missing, the command would go on to
  // create it and wipe its content.
  FileOps.Open = OpenWithoutHandles;
  SetBuffer("N KEEP.PIC");
  ScreenFileCommand();
  FileOps = HostFileOps;
  EXPECT_FALSE(Settings.ScreenFileOpen);
  EXPECT_EQ(testkit::ReadFile(Dir + "/KEEP.PIC"), "precious");
  EXPECT_EQ(Messages().back(), "Cannot open file KEEP.PIC for screen saves");
}

// Opening for reading and writing fails as on a read-only file.
int OpenReadOnly(const char* path, int flags, int mode) {
  // Here creating fails as well, since only the access mode is looked at.
  if ((flags & O_ACCMODE) == O_RDWR) {
    errno = EACCES;
    return -1;
  }
  return HostFileOps.Open(path, flags, mode);
}

TEST_F(PictureFilesTest, ReadOnlyFilesAndDirectoriesAreNotUsed) {
  testkit::WriteFile(Dir + "/LOCKED.PIC", "kept");
  ASSERT_EQ(mkdir((Dir + "/FOLDER.PIC").c_str(), 0755), 0);
  // The directory needs no simulated fault, because the host itself refuses to open one for
  // writing.
  struct {
    const char* Line;
    const char* Name;
    bool ReadOnly;
  } const cases[] = {{"N locked", "LOCKED.PIC", true}, {"N folder", "FOLDER.PIC", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    Settings.ScreenFileName = "SCREEN.PIC";
    if (c.ReadOnly) FileOps.Open = OpenReadOnly;
    SetBuffer(c.Line);
    ScreenFileCommand();
    FileOps = HostFileOps;
    EXPECT_FALSE(Settings.ScreenFileOpen);
    EXPECT_EQ(Settings.ScreenFileName, "SCREEN.PIC");
    EXPECT_EQ(Messages().back(), std::string("Cannot open file ") + c.Name + " for screen saves");
  }
  EXPECT_EQ(testkit::ReadFile(Dir + "/LOCKED.PIC"), "kept");
  // The refused directory must still be a directory, neither removed nor replaced by a file.
  struct stat st;
  ASSERT_EQ(stat((Dir + "/FOLDER.PIC").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The next S goes to the name kept.
  SaveScreenCommand();
  EXPECT_TRUE(Settings.ScreenFileOpen);
  EXPECT_EQ(Records(Bytes(Dir + "/SCREEN.PIC")).size(), 3u);
}

TEST_F(PictureFilesTest, NamesResolveAsTheUserWrote) {
  ASSERT_EQ(mkdir((Dir + "/pics").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((Dir + "/adrive").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((Dir + "/work").c_str(), 0755), 0);
  // Relative names start from here, so ".." leads back to the test directory.
  ASSERT_EQ(chdir((Dir + "/work").c_str()), 0);
  Options.Drives[0] = Dir + "/adrive";
  Settings.PictureDir = "..\\PICS\\";
  // A bare name gets the picture directory and .PIC. A name with a drive gets .PIC but not the
  // directory. A name with a path is taken as written, so "..\\world" stays without an extension.
  struct {
    const char* Line;
    const char* Name;
    const char* HostFile;
  } const cases[] = {
      {"N world", "..\\PICS\\WORLD.PIC", "pics/WORLD.PIC"},
      {"N A:world", "A:WORLD.PIC", "adrive/WORLD.PIC"},
      {"N ..\\world", "..\\WORLD", "WORLD"},
      {"Nsub\\map.x", "SUB\\MAP.X", nullptr},  // no such directory: refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    SetBuffer(c.Line);
    ScreenFileCommand();
    if (c.HostFile == nullptr) {
      EXPECT_FALSE(Settings.ScreenFileOpen);
      EXPECT_EQ(Messages().back(), std::string("Cannot open file ") + c.Name + " for screen saves");
      continue;
    }
    EXPECT_TRUE(Settings.ScreenFileOpen);
    EXPECT_EQ(Settings.ScreenFileName, c.Name);
    SaveScreenCommand();
    EXPECT_EQ(Records(Bytes(Dir + "/" + c.HostFile)).size(), 3u);
  }
  // The drive table is global, and a leftover entry would change how later tests resolve A:.
  Options.Drives[0].clear();
}

TEST_F(PictureFilesTest, AnEmptyNameKeepsTheOpenFile) {
  SetBuffer("N first");
  ScreenFileCommand();
  ASSERT_TRUE(Settings.ScreenFileOpen);
  // A name of blanks alone counts as empty.
  SetBuffer("N   ");
  ScreenFileCommand();
  EXPECT_TRUE(Settings.ScreenFileOpen);
  EXPECT_EQ(Settings.ScreenFileName, "FIRST.PIC");
  SaveScreenCommand();
  EXPECT_EQ(Records(Bytes(Dir + "/FIRST.PIC")).size(), 3u);
}

TEST_F(PictureFilesTest, AFullDiskLeavesTheEarlierScreensWhole) {
  DrawPicture();
  SaveScreenCommand();
  size_t one = Size("SCREEN.PIC");
  // Table of fill points: inside a header, inside a block, at a record's end.
  for (int64_t after : {int64_t(5), int64_t(30000), int64_t(one / 3), int64_t(one - 1)}) {
    SCOPED_TRACE("disk fills after " + std::to_string(after) + " bytes");
    // 5 bytes end inside the first 12-byte header, 30000 inside the first image block, and the
    // last value one byte short of a whole screen.
    SetWriteFaultAfter(after);
    SaveScreenCommand();
    // -1 switches the fault off again, so the next round starts with a disk that works.
    SetWriteFaultAfter(-1);
    EXPECT_EQ(Messages().back(), "Some I/O error occurred - save may have gone awry!");
    EXPECT_TRUE(Settings.ScreenFileOpen);
    // The part already written must be cut off again. Otherwise the torn record would stand in
    // front of the next screen and make it unreadable.
    EXPECT_EQ(Size("SCREEN.PIC"), one);
  }
  SaveScreenCommand();
  std::vector<uint8_t> bytes = Bytes(Dir + "/SCREEN.PIC");
  std::vector<Record> records = Records(bytes);
  ASSERT_EQ(records.size(), 6u);
  // The second screen starts at record 3. That it decodes whole shows that the write position also
  // went back after each of the four failed saves.
  EXPECT_EQ(ScreenOf(bytes, records, 3, 3), Framebuffer());
}

}  // namespace
