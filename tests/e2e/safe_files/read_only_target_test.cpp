// --screenshot and --svg replace only a file the user may write: one made
// read-only is kept, and the run says why and ends with exit code 1, as an
// ordinary open for writing would. Run as "nobody", since root may write
// anything; skipped where that is not possible.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

constexpr const char* Setpriv = "/usr/bin/setpriv";

struct Nobody {
  uid_t Uid = 0;
  gid_t Gid = 0;
};

// Whether this test can run a program as nobody.
bool FindNobody(Nobody& who) {
  if (geteuid() != 0 || access(Setpriv, X_OK) != 0) return false;
  const struct passwd* entry = getpwnam("nobody");
  if (entry == nullptr) return false;
  who.Uid = entry->pw_uid;
  who.Gid = entry->pw_gid;
  return testkit::RunProgram(Setpriv,
                             {"--reuid=" + std::to_string(who.Uid), "--regid=" + std::to_string(who.Gid),
                              "--clear-groups", "/bin/true"},
                             "/")
             .ExitCode == 0;
}

TEST(ReadOnlyTarget, AFileTheUserMayNotWriteIsKept) {
  Nobody who;
  if (!FindNobody(who)) GTEST_SKIP() << "cannot run a program as nobody here";
  struct Case {
    const char* Option;
    const char* Name;
    const char* Said;
  } cases[] = {
      {"--screenshot", "out.png", "globrix: cannot write the screenshot out.png: Permission denied\n"},
      {"--svg", "out.svg", "globrix: cannot write the SVG picture out.svg: Permission denied\n"},
  };
  for (const Case& c : cases) {
    const std::string base = testkit::MakeTempDir("readonly");
    const std::string dir = base + "/run";
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // nobody owns the directory and the file, and made the file read-only.
    testkit::WriteFile(dir + "/" + c.Name, "kept");
    ASSERT_EQ(chown(dir.c_str(), who.Uid, who.Gid), 0);
    ASSERT_EQ(chown((dir + "/" + c.Name).c_str(), who.Uid, who.Gid), 0);
    ASSERT_EQ(chmod((dir + "/" + c.Name).c_str(), 0444), 0);
    testkit::RunResult run =
        testkit::RunProgram(Setpriv,
                            {"--reuid=" + std::to_string(who.Uid), "--regid=" + std::to_string(who.Gid),
                             "--clear-groups", GLOBRIX_BINARY, "--headless", c.Option, c.Name},
                            dir);
    ASSERT_FALSE(run.TimedOut) << c.Option;
    EXPECT_EQ(run.ExitCode, 1) << c.Option << "\n" << run.Stderr;
    EXPECT_NE(run.Stderr.find(c.Said), std::string::npos) << run.Stderr;
    EXPECT_EQ(testkit::ReadFile(dir + "/" + c.Name), "kept") << c.Option;
    // A file the user may write is replaced as before.
    ASSERT_EQ(chmod((dir + "/" + c.Name).c_str(), 0644), 0);
    run = testkit::RunProgram(Setpriv,
                              {"--reuid=" + std::to_string(who.Uid), "--regid=" + std::to_string(who.Gid),
                               "--clear-groups", GLOBRIX_BINARY, "--headless", c.Option, c.Name},
                              dir);
    EXPECT_EQ(run.ExitCode, 0) << c.Option << "\n" << run.Stderr;
    EXPECT_TRUE(testkit::ReadFile(dir + "/" + c.Name) != "kept") << c.Option << ": not replaced";
  }
}

}  // namespace
