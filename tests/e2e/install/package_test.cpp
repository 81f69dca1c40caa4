// The Debian packages as a packager and a user meet them: made by cpack from
// this build, looked into with dpkg-deb, unpacked into a directory of their
// own and run from there, and judged by lintian when it is installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// A null Architecture stands for whatever dpkg reports on this host. That is known only at run
// time, so the tests put Arch in its place.
struct Package {
  const char* Name;          // package name
  const char* Architecture;  // its Architecture field
};

// The tests of the control fields, of the documentation and of lintian loop over this table, so a
// package added here is checked by them at once. The table of paths in the first test is separate
// and needs an entry of its own, and DebOf must know a new package that is for all architectures.
constexpr Package Packages[] = {
    {"globrix", nullptr},  // the build's own architecture
    {"globrix-mapconv", nullptr},
    {"globrix-data", "all"},
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The packages are built once for the whole suite, and the tests share them through Root and Arch.
// Each test that unpacks uses its own directory below Root, so no test sees files another one
// unpacked.
class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = testkit::MakeTempDir("package");
    ASSERT_FALSE(Root.empty());
    testkit::RunResult arch = testkit::RunProgram("/usr/bin/dpkg", {"--print-architecture"}, Root, 30);
    ASSERT_EQ(arch.ExitCode, 0) << arch.Stderr;
    // dpkg ends the name with a newline: "amd64\n" becomes "amd64". Without a newline find gives
    // npos, and substr keeps the whole text.
    Arch = arch.Stdout.substr(0, arch.Stdout.find('\n'));
    // -B makes Root the place where cpack works and leaves the packages, which is where DebOf
    // looks for them; only the configuration is read from the build tree.
    testkit::RunResult r = testkit::RunProgram(
        GLOBRIX_CPACK,
        {"-G", "DEB", "-B", Root, "--config", std::string(GLOBRIX_BUILD_DIR) + "/CPackConfig.cmake"}, Root,
        280);
    ASSERT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  }

  // The package file of name, as cpack names it.
  static std::string DebOf(const std::string& name) {
    // On amd64 this gives globrix_2.0.0_amd64.deb but globrix-data_2.0.0_all.deb. The version is
    // spelled out here and again in the checks of the Version and Depends fields, so a new release
    // changes all of them together.
    std::string arch = name == "globrix-data" ? "all" : Arch;
    return Root + "/" + name + "_2.0.0_" + arch + ".deb";
  }
  static std::string Field(const std::string& name, const std::string& field) {
    testkit::RunResult r = testkit::RunProgram("/usr/bin/dpkg-deb", {"-f", DebOf(name), field}, Root, 30);
    EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Stderr;
    // Drops the newlines at the end. When dpkg-deb prints nothing, as for a field the package
    // lacks, find_last_not_of gives npos, npos + 1 wraps to 0 and the result is empty. The check
    // that globrix-data has no Depends relies on this.
    return r.Stdout.substr(0, r.Stdout.find_last_not_of('\n') + 1);
  }
  // The listing has one line for each entry, with mode, owner, size and date before the path. The
  // path of a plain file ends its line, so a search for a path with "\n" after it matches the full
  // name and not just the start of a longer one.
  static std::string Contents(const std::string& name) {
    testkit::RunResult r = testkit::RunProgram("/usr/bin/dpkg-deb", {"-c", DebOf(name)}, Root, 30);
    EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Stderr;
    return r.Stdout;
  }
  // Unpacks the named packages into a new directory; returns it.
  static std::string Unpack(const std::string& dir, const std::vector<std::string>& names) {
    std::string target = Root + "/" + dir;
    for (const std::string& name : names) {
      // -x only extracts the files: nothing is installed and no maintainer script runs. Packages
      // unpacked into the same target merge into one tree, as they would on a real system. A
      // failure is recorded, but the target is still returned and the caller goes on.
      testkit::RunResult r = testkit::RunProgram("/usr/bin/dpkg-deb", {"-x", DebOf(name), target}, Root, 60);
      EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Stderr;
    }
    return target;
  }

  static std::string Root, Arch;
};

std::string PackageTest::Root;
std::string PackageTest::Arch;

TEST_F(PackageTest, EachPackageHoldsItsShareOfTheFiles) {
  // A path ending in "\n" names one file: "./usr/bin/globrix\n" is not satisfied by globrix-demo.
  // A path without it matches everything that contains it, so "./usr/share/globrix/" in HoldsNot
  // rules out the whole directory. The converter's module is given without the start of its path,
  // which leaves the library directory open.
  struct Case {
    const char* Package;
    std::vector<std::string> Holds;     // paths in the package
    std::vector<std::string> HoldsNot;  // paths that belong to another
  } cases[] = {
      {"globrix",
       {"./usr/bin/globrix\n", "./usr/bin/globrix-demo\n", "./usr/bin/globrix-pic2png\n",
        "./usr/bin/globrix-prn2png\n", "./usr/bin/globrix-trigtable\n", "./usr/share/man/man1/globrix.1.gz\n",
        "./usr/share/applications/globrix.desktop\n", "./usr/share/icons/hicolor/48x48/apps/globrix.png\n",
        "./usr/share/icons/hicolor/scalable/apps/globrix.svg\n", "./usr/share/doc/globrix/copyright\n"},
       {"globrix-mapconv", "./usr/share/globrix/"}},
      {"globrix-mapconv",
       {"./usr/bin/globrix-mapconv\n", "/globrix/mapconv/globrix-mapconv-ogr.so\n",
        "./usr/share/man/man1/globrix-mapconv.1.gz\n", "./usr/share/doc/globrix-mapconv/copyright\n",
        "./usr/share/doc/globrix-mapconv/changelog.gz\n"},
       {"./usr/bin/globrix\n", "./usr/share/globrix/"}},
      {"globrix-data",
       {"./usr/share/globrix/GLOBRIX.HLP\n", "./usr/share/globrix/TRIG3.BIN\n",
        "./usr/share/globrix/demo/TOUR.CMD\n", "./usr/share/doc/globrix-data/GSHHG-LICENSE\n",
        "./usr/share/doc/globrix-data/copyright\n"},
       {"./usr/bin/"}},
  };
  for (const Case& c : cases) {
    std::string contents = Contents(c.Package);
    for (const std::string& path : c.Holds)
      EXPECT_TRUE(Contains(contents, path)) << c.Package << " lacks " << path;
    for (const std::string& path : c.HoldsNot)
      EXPECT_FALSE(Contains(contents, path)) << c.Package << " holds " << path;
  }
}

TEST_F(PackageTest, OnlyTheConverterNeedsGdalAndTheDataIsForEveryArchitecture) {
  for (const Package& p : Packages) {
    EXPECT_EQ(Field(p.Name, "Package"), p.Name);
    // Only the chosen branch is evaluated, so no string is ever made from the null pointer.
    EXPECT_EQ(Field(p.Name, "Architecture"), p.Architecture ? p.Architecture : Arch) << p.Name;
    EXPECT_EQ(Field(p.Name, "Version"), "2.0.0") << p.Name;
  }
  std::string viewer = Field("globrix", "Depends");
  EXPECT_FALSE(Contains(viewer, "gdal")) << viewer;
  // The dependency names the exact version, so the package manager will not pair the viewer with
  // data of another release.
  EXPECT_TRUE(Contains(viewer, "globrix-data (= 2.0.0)")) << viewer;
  // The libraries the programs load themselves, which no binary names.
  EXPECT_TRUE(Contains(viewer, "libsdl2-2.0-0")) << viewer;
  EXPECT_TRUE(Contains(viewer, "libpng16-16")) << viewer;
  EXPECT_TRUE(Contains(Field("globrix-mapconv", "Depends"), "globrix (= 2.0.0)"));
  // The converter's GDAL module, which it loads only for inputs that need it.
  EXPECT_TRUE(Contains(Field("globrix-mapconv", "Depends"), "libgdal"))
      << Field("globrix-mapconv", "Depends");
  EXPECT_EQ(Field("globrix-data", "Depends"), "");
  // No library of the viewer's pulls GDAL in either.
  std::string root = Unpack("ldd", {"globrix"});
  for (const char* program : {"globrix", "globrix-pic2png", "globrix-prn2png", "globrix-trigtable"}) {
    // ldd also lists the libraries that other libraries need, so GDAL would show up even when
    // reached indirectly. It does not list what a program opens by itself at run time; the Depends
    // checks above cover that.
    testkit::RunResult ldd = testkit::RunProgram("/usr/bin/ldd", {root + "/usr/bin/" + program}, Root, 30);
    ASSERT_EQ(ldd.ExitCode, 0) << program << ": " << ldd.Stderr;
    EXPECT_FALSE(Contains(ldd.Stdout, "libgdal")) << program << ":\n" << ldd.Stdout;
  }
}

// Unpacked, the converter finds its GDAL module where the package put it.
TEST_F(PackageTest, TheUnpackedConverterReadsThroughItsGdalModule) {
  std::string root = Unpack("mapconv", {"globrix-mapconv"});
  // The input goes into Root because the converter runs there and is given bare file names. One
  // LineString with three coordinates must be reported as 1 line and 3 points.
  testkit::WriteFile(Root + "/in.geojson",
                     R"({"type":"LineString","coordinates":[[10,20],[11,21],[12,23]]})");
  testkit::RunResult r =
      testkit::RunProgram(root + "/usr/bin/globrix-mapconv", {"in.geojson", "-o", "PACKED.MP3"}, Root, 60);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_TRUE(Contains(r.Stdout, "PACKED.MP3: 1 lines, 3 points written")) << r.Stdout;
}

TEST_F(PackageTest, TheViewerAndItsDataAloneRunTheDemo) {
  std::string root = Unpack("viewer", {"globrix", "globrix-data"});
  std::string demo = Root + "/demo";
  // env -u removes GLOBRIX_DATA_DIR from the demo's environment, so a value set by whoever runs
  // the tests cannot lead it to other data than the unpacked package's.
  testkit::RunResult r = testkit::RunProgram(
      "/usr/bin/env", {"-u", "GLOBRIX_DATA_DIR", root + "/usr/bin/globrix-demo", "--headless", demo}, Root,
      280);
  ASSERT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  for (const char* view : {"WORLD", "EUROPE", "NAMERICA", "ARCTIC", "ANTARCT", "LONLAT"}) {
    testkit::Image image;
    ASSERT_TRUE(testkit::ReadPng(demo + "/" + view + ".png", image)) << view << "\n" << r.Stdout;
    EXPECT_EQ(image.Width, 640) << view;
  }
  EXPECT_TRUE(testkit::FileExists(demo + "/TOUR.PIC"));
}

TEST_F(PackageTest, EveryPackageCarriesTheLicencesAndTheChangelog) {
  std::string root = Unpack("docs", {"globrix", "globrix-mapconv", "globrix-data"});
  std::string ours = testkit::ReadFile(std::string(GLOBRIX_SOURCE_DIR) + "/data/package/copyright");
  // The reference text is checked before the packages are compared with it; otherwise two files
  // that both read as empty would pass as equal.
  ASSERT_TRUE(Contains(ours, "Files: *\nCopyright: 2026 the GLOBRIX developers\nLicense: Expat\n"));
  ASSERT_TRUE(Contains(ours, "License: LGPL-3+"));
  EXPECT_FALSE(Contains(ours, "unspecified"));
  for (const Package& p : Packages) {
    std::string doc = root + "/usr/share/doc/" + p.Name;
    EXPECT_EQ(testkit::ReadFile(doc + "/copyright"), ours) << p.Name;
    std::string changelog = testkit::ReadFile(doc + "/changelog.gz");
    ASSERT_GE(changelog.size(), 2u) << p.Name;
    // A gzip stream begins with the bytes 1f 8b, so this tells a compressed changelog from a plain
    // one that merely has the .gz name. The text inside is not looked at.
    EXPECT_EQ(changelog.substr(0, 2), "\x1f\x8b") << p.Name;
  }
  // The whole LGPL text, as the repository keeps it, not the build host.
  std::string lgpl = testkit::ReadFile(root + "/usr/share/doc/globrix-data/GSHHG-LICENSE");
  EXPECT_EQ(lgpl, testkit::ReadFile(std::string(GLOBRIX_SOURCE_DIR) + "/data/package/LGPL-3"));
  EXPECT_TRUE(
      Contains(lgpl, "GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"));
}

TEST_F(PackageTest, TheDesktopEntryStartsTheViewerWithItsOwnIcon) {
  std::string root = Unpack("desktop", {"globrix"});
  std::vector<std::string> entry = testkit::ReadLines(root + "/usr/share/applications/globrix.desktop");
  for (const char* line : {"[Desktop Entry]", "Type=Application", "Exec=globrix", "Icon=globrix",
                           "Terminal=false", "Categories=Education;Science;Geography;"}) {
    bool found = false;
    // Whole lines are compared, so "Exec=globrix-demo" would not do for "Exec=globrix". The order
    // of the lines and any further lines do not matter.
    for (const std::string& l : entry) found = found || l == line;
    EXPECT_TRUE(found) << "no line " << line;
  }
  int sizes = 0;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    std::string dir = std::to_string(size) + "x" + std::to_string(size);
    std::string path = root + "/usr/share/icons/hicolor/" + dir + "/apps/globrix.png";
    testkit::Image icon;
    ASSERT_TRUE(testkit::ReadPng(path, icon)) << path;
    EXPECT_EQ(icon.Width, size);
    EXPECT_EQ(icon.Height, size);
    ++sizes;
  }
  EXPECT_EQ(sizes, 8);
  // The globe: its white outline, grey where it is thinner than a pixel,
  // runs round the largest icon (the grid is darker, the map coloured).
  testkit::Image large;
  ASSERT_TRUE(testkit::ReadPng(root + "/usr/share/icons/hicolor/256x256/apps/globrix.png", large));
  int outline = 0;
  for (uint32_t p : large.Pixels) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Adds 1 for a pixel whose red is above 96 and whose neighbouring channels differ by less than
    // 32. 0x808080 counts; 0x404040 is too dark, and 0xFFFF55 fails because green and blue are 170
    // apart.
    outline += r > 0x60 && std::abs(r - g) < 0x20 && std::abs(g - b) < 0x20;
  }
  EXPECT_GT(outline, 150);
  std::string svg = testkit::ReadFile(root + "/usr/share/icons/hicolor/scalable/apps/globrix.svg");
  EXPECT_TRUE(Contains(svg, "viewBox=\"0 0 480 480\"")) << svg.substr(0, 300);
  EXPECT_TRUE(Contains(svg, "projection Orthographic"));
}

TEST_F(PackageTest, LintianReportsNoErrorAndNoWarning) {
  // The skip leaves the test at once, so a host without lintian reports it as skipped and not as
  // failed.
  if (!testkit::FileExists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is not installed";
  // lintian leaves files of its own in TMPDIR; they go with the scratch.
  std::vector<std::string> args{"TMPDIR=" + Root, "/usr/bin/lintian", "--tag-display-limit", "0"};
  for (const Package& p : Packages) args.push_back(DebOf(p.Name));
  // env sets TMPDIR for lintian alone. The display limit of 0 lifts lintian's cap on repeated
  // tags, so each occurrence is printed and counted below.
  testkit::RunResult r = testkit::RunProgram("/usr/bin/env", args, Root, 280);
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  size_t start = 0;
  int problems = 0;
  while (start < r.Stdout.size()) {
    size_t end = r.Stdout.find('\n', start);
    std::string line = r.Stdout.substr(start, end - start);
    // In a last line without a newline end is npos: substr has then taken the rest of the text,
    // and start moves to the size, which ends the loop.
    start = end == std::string::npos ? r.Stdout.size() : end + 1;
    // rfind from position 0 can match only at the start of the line, so an "E: " further along
    // does not count. Lines of other kinds, such as "I: ", are passed over.
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) {
      ADD_FAILURE() << line;
      ++problems;
    }
  }
  EXPECT_EQ(problems, 0);
}

}  // namespace
