// The test kit's scratch directories go away with the test that made them,
// and stay, named on standard error, only when that test failed. The check
// runs this program again with probe tests of its own, in a temporary
// directory that holds nothing else.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

const char* const ProbeVariable = "GLOBRIX_TESTKIT_PROBE";

// A probe test: makes a directory with a file in it, then passes or fails.
class ScratchProbe : public ::testing::Test {
 public:
  explicit ScratchProbe(bool fail) : Fail(fail) {}
  static void SetUpTestSuite() { SuiteDir = testkit::MakeTempDir("probe-suite"); }
  void TestBody() override {
    std::string dir = testkit::MakeTempDir(Fail ? "probe-fail" : "probe-pass");
    ASSERT_FALSE(dir.empty());
    testkit::WriteFile(dir + "/FILE.TXT", "probe");
    ASSERT_TRUE(testkit::FileExists(SuiteDir));
    if (Fail) ADD_FAILURE() << "the probe fails on purpose";
  }

 private:
  static std::string SuiteDir;
  bool Fail;
};

std::string ScratchProbe::SuiteDir;

// The probes exist only in the run that the check below starts.
[[maybe_unused]] const bool ProbesRegistered = [] {
  if (std::getenv(ProbeVariable) == nullptr) return false;
  for (const char* name : {"First", "Second"})
    ::testing::RegisterTest("ProbePasses", name, nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ScratchProbe* { return new ScratchProbe(false); });
  ::testing::RegisterTest("ProbeFails", "Once", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ScratchProbe* { return new ScratchProbe(true); });
  return true;
}();

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScratchDirectories, OnlyAFailedTestKeepsItsDirectoryAndSaysWhere) {
  if (std::getenv(ProbeVariable) != nullptr) GTEST_SKIP() << "inside the probe run";
  std::string tmp = testkit::MakeTempDir("scratch-check");
  ASSERT_FALSE(tmp.empty());
  const char* oldTmp = std::getenv("TMPDIR");
  std::string saved = oldTmp != nullptr ? oldTmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv(ProbeVariable, "1", 1);
  unsetenv("GLOBRIX_KEEP_TEST_DIRS");
  testkit::RunResult run =
      testkit::RunProgram("/proc/self/exe", {"--gtest_filter=Probe*", "--gtest_brief=1"}, tmp);
  unsetenv(ProbeVariable);
  if (oldTmp != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");

  EXPECT_EQ(run.ExitCode, 1) << run.Stdout << run.Stderr;
  // Left: the failed test's directory and that of its suite; the passing
  // suite's three are gone.
  std::vector<std::string> left = Entries(tmp);
  ASSERT_EQ(left.size(), 2u) << testing::PrintToString(left);
  EXPECT_EQ(left[0].rfind("globrix-probe-fail-", 0), 0u) << left[0];
  EXPECT_EQ(left[1].rfind("globrix-probe-suite-", 0), 0u) << left[1];
  EXPECT_TRUE(testkit::FileExists(tmp + "/" + left[0] + "/FILE.TXT"));
  EXPECT_NE(run.Stderr.find("testkit: kept " + tmp + "/" + left[0] +
                            ", the scratch directory of test ProbeFails.Once\n"),
            std::string::npos)
      << run.Stderr;
  EXPECT_NE(run.Stderr.find("testkit: kept " + tmp + "/" + left[1] +
                            ", the scratch directory of test suite ProbeFails\n"),
            std::string::npos)
      << run.Stderr;
}

}  // namespace
