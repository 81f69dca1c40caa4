// A picture file that is missing when N looks for it is made only while it
// is still missing: one that another run made in the meantime keeps its
// screens, and the new screen follows them.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "control/settings.h"
#include "pictures_fixture.h"
#include "platform/dos_files_ops.h"
#include "screen/picture_files.h"

namespace {

// What another run saved, put in place between this run's look and its create.
struct OtherRun {
  std::string Bytes;
  bool Done = false;
};

OtherRun Other;

int OpenAfterAnotherRun(const char* path, int flags, int mode) {
  if ((flags & O_CREAT) != 0 && !Other.Done) {
    Other.Done = true;
    testkit::WriteFile(path, Other.Bytes);
  }
  return HostFileOps.Open(path, flags, mode);
}

class PictureCreateTest : public PicturesTest {
 protected:
  void SetUp() override { Start(VGA); }
  void TearDown() override {
    FileOps = HostFileOps;
    PicturesTest::TearDown();
  }
};

TEST_F(PictureCreateTest, AFileMadeByAnotherRunMeanwhileIsKept) {
  // One screen, as the other run saved it.
  SetBuffer("N FIRST");
  ScreenFileCommand();
  SaveScreenCommand();
  ASSERT_TRUE(Settings.ScreenFileOpen);
  ASSERT_EQ(FileClose(Settings.ScreenFile), IoOk);
  Settings.ScreenFileOpen = false;
  Other = OtherRun{testkit::ReadFile(Dir + "/FIRST.PIC"), false};
  ASSERT_FALSE(Other.Bytes.empty());

  FileOps.Open = OpenAfterAnotherRun;
  SetBuffer("N SHARED");
  ScreenFileCommand();
  ASSERT_TRUE(Other.Done);
  ASSERT_TRUE(Settings.ScreenFileOpen);
  SaveScreenCommand();
  FileOps = HostFileOps;
  EXPECT_TRUE(testkit::ReadFile(Dir + "/SHARED.PIC") == Other.Bytes + Other.Bytes)
      << "the other run's screen is lost or the new one is not whole";
}

}  // namespace
