// Names on a drive stay beneath its directory, whether the kernel resolves
// them (openat2) or the name is walked part by part as on an older kernel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_files.h"
#include "platform/dos_files_ops.h"
#include "platform/options.h"
#include "testkit/testkit.h"

namespace {

// Builds a directory tree with links that stay inside or lead out of the directory serving as
// drive C, then opens, creates and lists DOS names through them. The tree is made afresh for each
// test, and the DOS file calls find it through the global Options. Each test runs twice, once per
// value of the switch given to SetBeneathByParts, and must get the same results both times. Both
// globals outlive a test, so teardown puts them back.
class DriveLinksTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Base = testkit::MakeTempDir("drivelinks");
    ASSERT_FALSE(Base.empty());
    Options = MachineOptions();
    Options.Drives['C' - 'A'] = Base + "/root";
    // Parents come before children, since mkdir makes one level only.
    for (const char* d : {"/root", "/root/SUB", "/root/MAPS", "/root/MAPS/DEEP", "/outside"})
      ASSERT_EQ(mkdir((Base + d).c_str(), 0755), 0) << d;
    testkit::WriteFile(Base + "/outside/OUT.LST", "outside");
    testkit::WriteFile(Base + "/root/MAPS/OUT.LST", "inside");
    testkit::WriteFile(Base + "/root/TOP.LST", "top");
    // A link's target is resolved from the directory holding the link: from SUB, ".." is root and
    // "../.." is Base, so this one reaches Base/outside.
    ASSERT_EQ(symlink("../../outside", (Base + "/root/SUB/LINK").c_str()), 0);
    ASSERT_EQ(symlink((Base + "/outside").c_str(), (Base + "/root/SUB/ABS").c_str()), 0);
    ASSERT_EQ(symlink("../MAPS", (Base + "/root/SUB/IN").c_str()), 0);
    ASSERT_EQ(symlink("../../../outside", (Base + "/root/MAPS/DEEP/UP").c_str()), 0);
    // The text of this link stays inside; it gets out only through UP, met on the way.
    ASSERT_EQ(symlink("../MAPS/DEEP/UP/OUT.LST", (Base + "/root/SUB/CHAIN.LST").c_str()), 0);
    ASSERT_EQ(symlink("../MAPS/OUT.LST", (Base + "/root/SUB/GOOD.LST").c_str()), 0);
    // The target doesn't exist, so a create that followed the link would make NEW.PIC outside.
    ASSERT_EQ(symlink("../../outside/NEW.PIC", (Base + "/root/SUB/DANGLE.PIC").c_str()), 0);
    ASSERT_EQ(symlink("LOOP.LST", (Base + "/root/SUB/LOOP.LST").c_str()), 0);
    SetBeneathByParts(GetParam());
  }
  void TearDown() override {
    SetBeneathByParts(false);
    Options = MachineOptions();
  }
  std::string Base;
};

std::string ReadAll(DosFile& file) {
  char buffer[64];
  int32_t got = 0;
  EXPECT_EQ(FileRead(file, buffer, sizeof buffer, &got), IoOk);
  return std::string(buffer, size_t(got));
}

// The ".." cases show that it steps back along the name as typed: IN\..\GOOD.LST is found in SUB,
// though IN leads to MAPS, whose parent has no GOOD.LST. Extra ".." parts stop at the drive's
// root.
TEST_P(DriveLinksTest, ReadsFollowOnlyLinksThatStayInside) {
  struct Case {
    const char* Name;
    const char* Contents;  // nullptr: it does not open
  } cases[] = {
      {"C:SUB\\LINK\\OUT.LST", nullptr},      {"C:SUB\\ABS\\OUT.LST", nullptr},
      {"C:SUB\\CHAIN.LST", nullptr},          {"C:SUB\\LOOP.LST", nullptr},
      {"C:MAPS\\DEEP\\UP\\OUT.LST", nullptr}, {"C:SUB\\IN\\OUT.LST", "inside"},
      {"C:SUB\\GOOD.LST", "inside"},          {"C:SUB\\IN\\..\\..\\TOP.LST", "top"},
      {"C:SUB\\IN\\..\\GOOD.LST", "inside"},  {"C:..\\..\\TOP.LST", "top"},
  };
  for (const Case& c : cases) {
    DosFile file;
    const int16_t code = FileOpen(file, c.Name, OpenRead);
    if (c.Contents == nullptr) {
      EXPECT_NE(code, IoOk) << c.Name;
    } else {
      ASSERT_EQ(code, IoOk) << c.Name;
      EXPECT_EQ(ReadAll(file), c.Contents) << c.Name;
    }
    if (FileIsOpen(file)) {
      EXPECT_EQ(FileClose(file), IoOk) << c.Name;
    }
  }
}

TEST_P(DriveLinksTest, NothingIsCreatedOrEmptiedOutside) {
  for (const char* name :
       {"C:SUB\\LINK\\NEW.PIC", "C:SUB\\DANGLE.PIC", "C:SUB\\LINK\\OUT.LST", "C:SUB\\CHAIN.LST"}) {
    DosFile file;
    EXPECT_NE(FileOpen(file, name, OpenCreate), IoOk) << name;
    EXPECT_NE(FileOpen(file, name, OpenReadWrite), IoOk) << name;
  }
  EXPECT_FALSE(testkit::FileExists(Base + "/outside/NEW.PIC"));
  EXPECT_EQ(testkit::ReadFile(Base + "/outside/OUT.LST"), "outside");
  DosFile file;
  // The same create through a link that stays inside must work, so refusing every link would not
  // pass.
  ASSERT_EQ(FileOpen(file, "C:SUB\\IN\\NEW.PIC", OpenCreate), IoOk);
  EXPECT_EQ(FileWrite(file, "P", 1), IoOk);
  EXPECT_EQ(FileClose(file), IoOk);
  EXPECT_EQ(testkit::ReadFile(Base + "/root/MAPS/NEW.PIC"), "P");
}

// LINK\..\.. finds nothing although IN\..\.. lists the root: a part that leads out is refused even
// when ".." would step back from it.
TEST_P(DriveLinksTest, ListingsShowNothingOutside) {
  struct Case {
    const char* Pattern;
    const char* First;  // nullptr: nothing found
  } cases[] = {
      {"C:SUB\\LINK\\*.LST", nullptr},
      {"C:SUB\\LINK\\..\\..\\*.LST", nullptr},
      {"C:SUB\\IN\\..\\..\\*.LST", "TOP.LST"},
      {"C:SUB\\IN\\*.LST", "OUT.LST"},
      // Of the links in SUB only the one that stays inside is listed.
      {"C:SUB\\*.LST", "GOOD.LST"},
  };
  for (const Case& c : cases) {
    SearchRec rec;
    const int16_t code = FindFirst(c.Pattern, faAnyFile, rec);
    if (c.First == nullptr) {
      EXPECT_NE(code, IoOk) << c.Pattern;
    } else {
      ASSERT_EQ(code, IoOk) << c.Pattern;
      EXPECT_EQ(std::string(rec.Name.Str()), c.First) << c.Pattern;
      // CHAIN.LST and LOOP.LST match the pattern too, so a second find must fail.
      if (std::string(c.Pattern) == "C:SUB\\*.LST") {
        EXPECT_NE(FindNext(rec), IoOk) << "only one";
      }
    }
    FindClose(rec);
  }
}

INSTANTIATE_TEST_SUITE_P(KernelAndPartByPart, DriveLinksTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("PartByPart") : std::string("Kernel");
                         });

}  // namespace
