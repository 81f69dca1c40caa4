// Output files replaced whole: what stands at the name afterwards, for each
// kind of thing that can stand there, and what a failed write leaves.
#include "platform/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files_ops.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("replace");
    ASSERT_FALSE(Dir.empty());
    ASSERT_EQ(mkdir((Dir + "/sub").c_str(), 0755), 0);
  }
  void TearDown() override { FileOps = HostFileOps; }

  // The names in a directory of the scratch area, sorted.
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir + sub)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Replace(const std::string& name, const std::string& bytes, std::string& error) const {
    return ReplaceFileContents(Dir + "/" + name, bytes.data(), bytes.size(), error);
  }

  std::string Dir;
};

using NameList = std::vector<std::string>;

TEST_F(FileReplaceTest, RegularFilesAndNewNamesAreReplacedWholeAndKeepTheirPermissions) {
  std::string error;
  ASSERT_TRUE(Replace("NEW.PNG", "new bytes", error)) << error;
  EXPECT_EQ(testkit::ReadFile(Dir + "/NEW.PNG"), "new bytes");

  testkit::WriteFile(Dir + "/OLD.PNG", std::string(10000, 'o'));
  ASSERT_EQ(chmod((Dir + "/OLD.PNG").c_str(), 0640), 0);
  ASSERT_TRUE(Replace("OLD.PNG", "shorter", error)) << error;
  EXPECT_EQ(testkit::ReadFile(Dir + "/OLD.PNG"), "shorter");
  struct stat info {};
  ASSERT_EQ(stat((Dir + "/OLD.PNG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  ASSERT_TRUE(Replace("EMPTY.PNG", "", error)) << error;
  EXPECT_TRUE(testkit::FileExists(Dir + "/EMPTY.PNG"));
  EXPECT_EQ(testkit::ReadFile(Dir + "/EMPTY.PNG"), "");
  EXPECT_EQ(Names(), (NameList{"EMPTY.PNG", "NEW.PNG", "OLD.PNG", "sub"}));  // no temporary left
}

TEST_F(FileReplaceTest, SymbolicLinksStayAndTheFileTheyNameIsWrittenBesideItself) {
  struct Case {
    const char* Link;    // made in the scratch directory
    const char* Points;  // what it points to
    const char* Target;  // the file written, from the scratch directory
  } const cases[] = {
      {"rel.png", "sub/real.png", "sub/real.png"},
      {"chain.png", "rel.png", "sub/real.png"},          // a link to a link
      {"sub/up.png", "../top.png", "top.png"},           // relative to the link's own directory
      {"dangling.png", "sub/made.png", "sub/made.png"},  // a target that is not there yet
  };
  testkit::WriteFile(Dir + "/sub/real.png", "old");
  testkit::WriteFile(Dir + "/top.png", "old");
  for (const Case& c : cases) ASSERT_EQ(symlink(c.Points, (Dir + "/" + c.Link).c_str()), 0) << c.Link;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    std::string error, bytes = std::string("through ") + c.Link;
    ASSERT_TRUE(Replace(c.Link, bytes, error)) << error;
    EXPECT_TRUE(fs::is_symlink(Dir + "/" + c.Link));
    EXPECT_EQ(fs::read_symlink(Dir + "/" + c.Link), c.Points);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Dir + "/" + c.Target)));
    EXPECT_EQ(testkit::ReadFile(Dir + "/" + c.Target), bytes);
  }
  EXPECT_EQ(Names(), (NameList{"chain.png", "dangling.png", "rel.png", "sub", "top.png"}));
  EXPECT_EQ(Names("/sub"), (NameList{"made.png", "real.png", "up.png"}));
}

TEST_F(FileReplaceTest, WhatCannotBeWrittenIsRefusedAndTheOldFileKept) {
  testkit::WriteFile(Dir + "/OLD.PNG", "old");
  ASSERT_EQ(symlink("loop2", (Dir + "/loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (Dir + "/loop2").c_str()), 0);
  struct Case {
    const char* Name;
    const char* Reason;
  } const cases[] = {
      {"missing/OUT.PNG", "No such file or directory"},
      {"sub", "Is a directory"},
      {"loop1", "Too many levels of symbolic links"},
      {"", "Is a directory"},  // the scratch directory itself, named with a final "/"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    EXPECT_FALSE(Replace(c.Name, "new", error));
    EXPECT_EQ(error, c.Reason);
  }
  std::string error;
  EXPECT_FALSE(ReplaceFileContents("", "x", 1, error));
  EXPECT_EQ(error, "No such file or directory");

  // A disk that fills in the middle of the file.
  FileOps.Write = [](int handle, const void* buffer, size_t count) -> int64_t {
    if (count > 2) return HostFileOps.Write(handle, buffer, 2);
    errno = ENOSPC;
    return -1;
  };
  EXPECT_FALSE(Replace("OLD.PNG", "much longer than the disk", error));
  EXPECT_EQ(error, "No space left on device");
  // A close that reports a late write error.
  FileOps = HostFileOps;
  FileOps.Close = [](int handle) {
    HostFileOps.Close(handle);
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(Replace("OLD.PNG", "new", error));
  EXPECT_EQ(error, "Input/output error");
  FileOps = HostFileOps;

  EXPECT_EQ(testkit::ReadFile(Dir + "/OLD.PNG"), "old");
  EXPECT_EQ(Names(), (NameList{"OLD.PNG", "loop1", "loop2", "sub"}));  // no temporary left
}

TEST_F(FileReplaceTest, AFifoIsWrittenInPlaceAndOneWithoutAReaderRefusedAtOnce) {
  std::string fifo = Dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string error;
  EXPECT_FALSE(Replace("fifo", "nobody reads", error));
  EXPECT_EQ(error, "No such device or address");

  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(Replace("fifo", "through the pipe", error)) << error;
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 16);
  EXPECT_EQ(std::string(got), "through the pipe");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(), (NameList{"fifo", "sub"}));
}

TEST_F(FileReplaceTest, ACharacterDeviceIsWrittenInPlaceAndStaysADevice) {
  // A null device of our own; a failing test can then harm nothing in /dev.
  std::string device = Dir + "/null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
  std::string error;
  EXPECT_TRUE(Replace("null", "into the void", error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(device.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(Names(), (NameList{"null", "sub"}));
}

// A new file under the first free numbered name: names taken before, or
// taken by another program between the look and the claim, are passed over
// and stay as they were; a symbolic link counts as taken, even one to
// nothing, and is never written through.
class FreeNameTest : public FileReplaceTest {
 protected:
  std::string Numbered(int n) const { return Dir + "/SNAP" + std::to_string(n) + ".PNG"; }
};

TEST_F(FreeNameTest, TheFirstFreeNameIsClaimedAndTakenNamesStayAsTheyWere) {
  struct Case {
    const char* What;
    std::vector<std::string> Taken;   // what stands at SNAP1.., before: "file", "link", "dangling"
    std::vector<int> TakenMeanwhile;  // numbers another program takes just before they are claimed
    int Last;                         // the highest number allowed
    int Got;                          // the number got, 0 for none
  };
  const Case cases[] = {
      {"an empty directory", {}, {}, 9, 1},
      {"a file, a link and a link to nothing", {"file", "link", "dangling"}, {}, 9, 4},
      {"names taken in the meantime", {"file"}, {2, 3}, 9, 4},
      {"every name taken", {"file", "file"}, {3}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(Dir);
    ASSERT_TRUE(fs::create_directory(Dir));
    testkit::WriteFile(Dir + "/target", "target");
    for (size_t i = 0; i < c.Taken.size(); ++i) {
      std::string at = Numbered(int(i) + 1);
      const std::string& kind = c.Taken[i];
      if (kind == "file") testkit::WriteFile(at, "old " + std::to_string(i + 1));
      const char* to = kind == "link" ? "target" : kind == "dangling" ? "nowhere" : nullptr;
      if (to != nullptr) {
        ASSERT_EQ(symlink(to, at.c_str()), 0);
      }
    }
    const std::string temporary = Dir + "/new.tmp";
    testkit::WriteFile(temporary, "new");
    std::string error;
    std::string got = MoveToFreeName(
        temporary,
        [&](int n) {
          if (std::find(c.TakenMeanwhile.begin(), c.TakenMeanwhile.end(), n) != c.TakenMeanwhile.end())
            testkit::WriteFile(Numbered(n), "theirs");
          return Numbered(n);
        },
        c.Last, error);
    EXPECT_EQ(got, c.Got == 0 ? "" : Numbered(c.Got));
    EXPECT_EQ(error.empty(), c.Got != 0) << error;
    if (c.Got != 0) {
      EXPECT_EQ(testkit::ReadFile(Numbered(c.Got)), "new");
    }
    EXPECT_FALSE(testkit::FileExists(temporary)) << "the temporary file is left";
    for (size_t i = 0; i < c.Taken.size(); ++i) {
      if (c.Taken[i] == "file") {
        EXPECT_EQ(testkit::ReadFile(Numbered(int(i) + 1)), "old " + std::to_string(i + 1));
      }
    }
    for (int n : c.TakenMeanwhile) EXPECT_EQ(testkit::ReadFile(Numbered(n)), "theirs") << n;
    EXPECT_EQ(testkit::ReadFile(Dir + "/target"), "target");
    EXPECT_FALSE(testkit::FileExists(Dir + "/nowhere")) << "written through a link to nothing";
  }
}

}  // namespace
