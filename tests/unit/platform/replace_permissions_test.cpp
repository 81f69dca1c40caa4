// A file written under a temporary name has the permissions of the file it
// replaces before its first byte, so that no other user can read it while it
// is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos_files_ops.h"
#include "platform/file_replace.h"
#include "testkit/testkit.h"

namespace {

struct FirstWrite {
  bool Seen = false;
  mode_t Mode = 0;  // of the file at its first write
};

FirstWrite First;

int64_t NotingWrite(int handle, const void* buffer, size_t count) {
  if (!First.Seen) {
    struct stat info {};
    if (fstat(handle, &info) == 0) First.Mode = info.st_mode & 07777;
    First.Seen = true;
  }
  return HostFileOps.Write(handle, buffer, count);
}

TEST(ReplacePermissions, TheTemporaryFileHasTheTargetsModeBeforeAnyData) {
  const std::string dir = testkit::MakeTempDir("replacemode");
  for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0444)}) {
    const std::string path = dir + "/OUT.PNG";
    testkit::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    First = FirstWrite();
    FileOps.Write = NotingWrite;
    std::string error;
    const bool replaced = ReplaceFileContents(path, "new", 3, error);
    FileOps = HostFileOps;
    ASSERT_TRUE(replaced) << error;
    ASSERT_TRUE(First.Seen);
    EXPECT_EQ(First.Mode, mode) << std::oct << mode;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(testkit::ReadFile(path), "new");
    unlink(path.c_str());
  }
}

}  // namespace
