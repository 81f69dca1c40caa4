// DOS names over the host file system, text files, directory search and the
// file-operation seam for fault injection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_files_ops.h"
#include "platform/options.h"
#include "testkit/testkit.h"

namespace {

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testkit::MakeTempDir("dosfiles");
    ASSERT_FALSE(Dir.empty());
    Options = MachineOptions();
    Options.Drives['C' - 'A'] = Dir;
    ASSERT_EQ(mkdir((Dir + "/Maps").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Dir + "/Maps/sub").c_str(), 0755), 0);
    testkit::WriteFile(Dir + "/world.mp3", "W");
    testkit::WriteFile(Dir + "/Maps/sub/Europe.Lst", "E");
    ASSERT_TRUE(getcwd(SavedCwd, sizeof SavedCwd));
    ASSERT_EQ(chdir((Dir + "/Maps").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(SavedCwd), 0);
    Options = MachineOptions();
    FileOps = HostFileOps;
    SetWriteFaultAfter(-1);
  }
  std::string Dir;
  char SavedCwd[4096];
};

struct NameCase {
  const char* DosName;  // as the system gives it
  bool ForCreate;       // resolving for a new file
  int16_t Code;         // expected IOResult
  const char* Host;     // expected host path below Dir, for IoOk
};

TEST_F(DosFilesTest, ResolvesNamesCaseInsensitivelyWithBothSeparatorsAndDrives) {
  const NameCase cases[] = {
      {"C:\\WORLD.MP3", false, IoOk, "/world.mp3"},
      {"c:/world.MP3", false, IoOk, "/world.mp3"},
      {"C:WORLD.MP3", false, IoOk, "/world.mp3"},
      {"..\\WORLD.MP3", false, IoOk, "/Maps/../world.mp3"},
      {"SUB\\EUROPE.LST", false, IoOk, "/Maps/sub/Europe.Lst"},
      {"./sub/./europe.lst", false, IoOk, "/Maps/sub/Europe.Lst"},
      {"C:\\MAPS\\SUB\\EUROPE.LST", false, IoOk, "/Maps/sub/Europe.Lst"},
      {"C:\\MAPS\\SUB\\NEW.PIC", true, IoOk, "/Maps/sub/NEW.PIC"},
      {"C:\\MAPS\\SUB\\europe.LST", true, IoOk, "/Maps/sub/Europe.Lst"},
      {"C:\\MAPS\\SUB\\NEW.PIC", false, IoFileNotFound, nullptr},
      {"C:\\NODIR\\NEW.PIC", true, IoPathNotFound, nullptr},
      {"C:\\WORLD.MP3\\X", false, IoPathNotFound, nullptr},
      {"D:\\WORLD.MP3", false, IoPathNotFound, nullptr},
      {"", false, IoFileNotFound, nullptr},
      {"C:\\MAPS\\", true, IoFileNotFound, nullptr},
  };
  for (const NameCase& c : cases) {
    std::string host;
    int16_t code = ResolveDosName(c.DosName, c.ForCreate, host);
    EXPECT_EQ(code, c.Code) << c.DosName;
    if (c.Code == IoOk && code == IoOk) {
      bool relative = c.DosName[0] == '.' || c.DosName[0] == 'S';
      std::string expected = relative ? std::string(c.Host).substr(6) : Dir + c.Host;
      if (relative && expected[0] == '/') expected = expected.substr(1);
      EXPECT_EQ(host, expected) << c.DosName;
    }
  }
}

// Names kept from a directory follow every change made to it afterwards,
// by the program or beside it.
TEST_F(DosFilesTest, KeptDirectoryNamesFollowTheDirectory) {
  constexpr int64_t SettleMs = 50;
  const std::string d = Dir + "/Maps";
  testkit::WriteFile(d + "/coast.mp1", "c");
  testkit::WriteFile(d + "/.hidden", "h");
  auto hostOf = [](const char* dosName) {
    std::string path;
    return ResolveDosName(dosName, false, path) == IoOk ? path : std::string("(none)");
  };
  struct Step {
    const char* What;
    std::vector<std::string> Add, Remove;                      // host names in Maps before the lookups
    std::vector<std::pair<const char*, const char*>> Lookups;  // DOS name, host path or "(none)"
  };
  const Step steps[] = {
      {"as read", {}, {}, {{"COAST.MP1", "coast.mp1"}, {"COAST.MP3", "(none)"}, {"HIDDEN", ".hidden"}}},
      {"added", {"COAST.mp3"}, {}, {{"COAST.MP3", "COAST.mp3"}, {"coast.MP3", "COAST.mp3"}}},
      {"an earlier case variant",
       {"COAST.MP1"},
       {},
       {{"Coast.Mp1", "COAST.MP1"}, {"coast.mp1", "coast.mp1"}}},
      {"removed", {}, {"COAST.MP1", "COAST.mp3"}, {{"COAST.MP1", "coast.mp1"}, {"COAST.MP3", "(none)"}}},
      {"hidden one shown", {"hidden"}, {}, {{"HIDDEN", "hidden"}}},
  };
  for (const Step& step : steps) {
    for (const std::string& name : step.Add) testkit::WriteFile(d + "/" + name, "x");
    for (const std::string& name : step.Remove) ASSERT_EQ(unlink((d + "/" + name).c_str()), 0) << name;
    // Looked up while the change is fresh (a settling time no change here
    // outlives), and again once the directory has settled, when its names
    // are kept from the last lookups on.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) SetDirectorySettleTime(3'600'000);
      if (pass == 1) {
        ASSERT_TRUE(testkit::WaitUntilSettled(d, SettleMs)) << step.What;
        SetDirectorySettleTime(SettleMs);
      }
      for (const auto& [dosName, host] : step.Lookups)
        EXPECT_EQ(hostOf(dosName), host) << step.What << " " << dosName << " pass " << pass;
    }
  }
  // The same path made anew is another directory.
  ASSERT_EQ(chdir(Dir.c_str()), 0);
  std::filesystem::remove_all(d);
  ASSERT_TRUE(std::filesystem::create_directory(d));
  testkit::WriteFile(d + "/Other.Mp1", "o");
  ASSERT_EQ(chdir(d.c_str()), 0);
  EXPECT_EQ(hostOf("COAST.MP1"), "(none)");
  EXPECT_EQ(hostOf("OTHER.MP1"), "Other.Mp1");
  SetDirectorySettleTime(-1);
}

TEST_F(DosFilesTest, ByteFilesWriteSeekTruncateAndReportErrors) {
  DosFile f;
  ASSERT_EQ(FileOpen(f, "C:\\Maps\\Out.Pic", OpenCreate), IoOk);
  EXPECT_TRUE(testkit::FileExists(Dir + "/Maps/Out.Pic"));  // created with the name as given
  ASSERT_EQ(FileWrite(f, "abcdef", 6), IoOk);
  int32_t size = 0, pos = 0;
  EXPECT_EQ(FileSize(f, &size), IoOk);
  EXPECT_EQ(size, 6);
  ASSERT_EQ(FileSeek(f, 2), IoOk);
  EXPECT_EQ(FilePos(f, &pos), IoOk);
  EXPECT_EQ(pos, 2);
  char buf[8] = {};
  int32_t got = 0;
  EXPECT_EQ(FileRead(f, buf, 8, &got), IoOk);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(std::string(buf, 4), "cdef");
  ASSERT_EQ(FileSeek(f, 3), IoOk);
  EXPECT_EQ(FileTruncate(f), IoOk);
  EXPECT_EQ(FileClose(f), IoOk);
  EXPECT_EQ(testkit::ReadFile(Dir + "/Maps/Out.Pic"), "abc");
  EXPECT_EQ(FileClose(f), IoFileNotOpen);
  EXPECT_EQ(FileWrite(f, "x", 1), IoFileNotOpen);
  EXPECT_EQ(FileOpen(f, "C:\\MAPS", OpenRead), IoAccessDenied);  // a directory
  EXPECT_EQ(FileOpen(f, "C:\\MISSING.MP3", OpenRead), IoFileNotFound);
  ASSERT_EQ(FileOpen(f, "C:\\WORLD.MP3", OpenRead), IoOk);
  EXPECT_NE(FileWrite(f, "x", 1), IoOk);  // opened for reading only
  EXPECT_EQ(FileClose(f), IoOk);
}

TEST_F(DosFilesTest, AFullDiskFailsTheWriteThatPassesTheLimit) {
  SetWriteFaultAfter(10);
  DosFile f;
  ASSERT_EQ(FileOpen(f, "C:\\FULL.PIC", OpenCreate), IoOk);
  EXPECT_EQ(FileWrite(f, "12345678", 8), IoOk);
  EXPECT_EQ(FileWrite(f, "12345678", 8), IoDiskWrite);
  EXPECT_EQ(FileWrite(f, "1", 1), IoDiskWrite);
  EXPECT_EQ(FileClose(f), IoOk);
  EXPECT_EQ(testkit::ReadFile(Dir + "/FULL.PIC").size(), 10u);
}

TEST_F(DosFilesTest, InjectedOperationsReplaceTheHostOnes) {
  FileOps.Close = [](int handle) {
    HostFileOps.Close(handle);
    return -1;
  };
  DosFile f;
  ASSERT_EQ(FileOpen(f, "C:\\CLOSE.PIC", OpenCreate), IoOk);
  EXPECT_EQ(FileClose(f), IoDiskWrite);
  EXPECT_FALSE(FileIsOpen(f));
}

// A regular file is read to its end once: the read that comes back short
// is its end, and another read asks the host nothing until a seek or a
// write moves off the end.
int HostReads = 0;
int64_t CountedRead(int handle, void* buffer, size_t count) {
  ++HostReads;
  return HostFileOps.Read(handle, buffer, count);
}

TEST_F(DosFilesTest, ARegularFileIsReadToItsEndOnce) {
  FileOps.Read = CountedRead;
  HostReads = 0;
  DosFile f;
  ASSERT_EQ(FileOpen(f, "C:\ENDS.DAT", OpenCreate), IoOk);
  ASSERT_EQ(FileWrite(f, "hello", 5), IoOk);
  ASSERT_EQ(FileSeek(f, 0), IoOk);
  struct Step {
    const char* What;
    int32_t Count;         // bytes asked for
    std::string Expected;  // bytes that arrive
    int Reads;             // host reads so far
  };
  char buffer[64];
  auto read = [&](const Step& step) {
    int32_t got = -1;
    ASSERT_EQ(FileRead(f, buffer, step.Count, &got), IoOk) << step.What;
    EXPECT_EQ(std::string(buffer, size_t(got)), step.Expected) << step.What;
    EXPECT_EQ(HostReads, step.Reads) << step.What;
  };
  read({"a full read", 2, "he", 1});
  read({"the short read at the end", 64, "llo", 2});
  read({"at the end", 64, "", 2});
  read({"still at the end", 1, "", 2});
  ASSERT_EQ(FileWrite(f, " world", 6), IoOk);
  ASSERT_EQ(FileSeek(f, 3), IoOk);
  read({"after a write and a seek", 64, "lo world", 3});
  read({"at the new end", 64, "", 3});
  ASSERT_EQ(FileSeek(f, 0), IoOk);
  read({"after a seek back", 64, "hello world", 4});
  EXPECT_EQ(FileClose(f), IoOk);
  ASSERT_EQ(FileOpen(f, "C:\ENDS.DAT", OpenRead), IoOk);
  read({"opened again", 64, "hello world", 5});
  EXPECT_EQ(FileClose(f), IoOk);
}

std::vector<std::string> ReadAllLines(const std::string& dosName) {
  DosTextFile t;
  std::vector<std::string> lines;
  EXPECT_EQ(TextOpen(t, dosName), IoOk);
  String255 line;
  int guard = 0;
  while (!TextEof(t) && ++guard < 100) {
    TextReadLn(t, line);
    lines.push_back(line.Str());
  }
  TextClose(t);
  return lines;
}

TEST_F(DosFilesTest, TextFilesSplitLinesStopAtCtrlZAndCutLongLines) {
  struct TextCase {
    std::string Bytes;
    std::vector<std::string> Lines;
  };
  std::string longLine(300, 'x');
  longLine[254] = 'E';
  const TextCase cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\n\r\nlast", {"one", "", "last"}},
      {"before\r\nZ\x1a"
       "after\r\nmore\r\n",
       {"before", "Z"}},
      {"\x1a"
       "hidden\r\n",
       {}},
      {"", {}},
      {longLine + "\r\nnext\r\n", {longLine.substr(0, 255), "next"}},
  };
  int n = 0;
  for (const TextCase& c : cases) {
    std::string name = 'T' + std::to_string(++n) + ".TXT";
    testkit::WriteFile(Dir + "/" + name, c.Bytes);
    EXPECT_EQ(ReadAllLines("C:\\" + name), c.Lines) << "case " << n;
  }
}

TEST_F(DosFilesTest, TextReadAtTheEndGivesAnEmptyLine) {
  testkit::WriteFile(Dir + "/ONE.TXT", "only");
  DosTextFile t;
  ASSERT_EQ(TextOpen(t, "C:\\ONE.TXT"), IoOk);
  String255 line;
  TextReadLn(t, line);
  EXPECT_EQ(line, "only");
  EXPECT_TRUE(TextEof(t));
  TextReadLn(t, line);
  EXPECT_EQ(line, "");
  TextClose(t);
  EXPECT_EQ(TextOpen(t, "C:\\NONE.TXT"), IoFileNotFound);
  EXPECT_TRUE(TextEof(t));
}

std::vector<std::string> Find(std::string_view pattern, uint8_t attr, int16_t* firstCode = nullptr) {
  std::vector<std::string> names;
  SearchRec rec;
  int16_t code = FindFirst(pattern, attr, rec);
  if (firstCode) *firstCode = code;
  while (code == IoOk) {
    names.push_back(rec.Name.Str());
    code = FindNext(rec);
  }
  EXPECT_EQ(rec.Search, -1);
  return names;
}

TEST_F(DosFilesTest, FindFirstMatchesWildcardsAndAttributesInNameOrder) {
  std::string d = Dir + "/Maps/sub";
  for (const char* name :
       {"b.cmd", "A.CMD", "Long-file-name.cmd", "c.cmdx", "two.dots.cmd", "noext", "has space.cmd", "ab.c"})
    testkit::WriteFile(d + "/" + name, "x");
  testkit::WriteFile(d + "/.secret.cmd", "x");
  testkit::WriteFile(d + "/ro.cmd", "x");
  chmod((d + "/ro.cmd").c_str(), 0444);
  ASSERT_EQ(mkdir((d + "/dir.cmd").c_str(), 0755), 0);
  const uint8_t listing = faReadOnly | faHidden | faArchive;
  struct FindCase {
    const char* Pattern;
    uint8_t Attr;
    std::vector<std::string> Names;
  };
  const FindCase cases[] = {
      // Long names that the opener opens are found too; one with a blank,
      // which no command can name, is not.
      {"C:\\MAPS\\SUB\\*.CMD", 0, {"A.CMD", "B.CMD", "LONG-FILE-NAME.CMD", "RO.CMD", "TWO.DOTS.CMD"}},
      {"sub/*.cmd",
       listing,
       {"A.CMD", "B.CMD", "LONG-FILE-NAME.CMD", "RO.CMD", "SECRET.CMD", "TWO.DOTS.CMD"}},
      {"SUB\\*.CMD",
       faAnyFile,
       {"A.CMD", "B.CMD", "DIR.CMD", "LONG-FILE-NAME.CMD", "RO.CMD", "SECRET.CMD", "TWO.DOTS.CMD"}},
      {"SUB\\?.CMD", 0, {"A.CMD", "B.CMD"}},
      {"SUB\\*", 0, {"NOEXT"}},
      {"SUB\\*.*",
       0,
       {"A.CMD", "AB.C", "B.CMD", "C.CMDX", "EUROPE.LST", "LONG-FILE-NAME.CMD", "NOEXT", "RO.CMD",
        "TWO.DOTS.CMD"}},
      {"SUB\\L*.CMD", 0, {"LONG-FILE-NAME.CMD"}},
      {"SUB\\TWO.*", 0, {"TWO.DOTS.CMD"}},
      {"SUB\\A*.C*", 0, {"A.CMD", "AB.C"}},
      {"SUB\\*.Q", 0, {}},
      // Runs of stars, as many as a user may type. In an 8.3 name a star
      // takes the rest of its part, as DOS has it; in a long name each star
      // matches any run.
      {"SUB\\**********Q.*", 0, {"A.CMD", "AB.C", "B.CMD", "EUROPE.LST", "NOEXT", "RO.CMD"}},
      {"SUB\\*****E.C*", 0, {"A.CMD", "AB.C", "B.CMD", "LONG-FILE-NAME.CMD", "RO.CMD"}},
      {"SUB\\*O*N**G*-*F*.*M*",
       0,
       {"A.CMD", "AB.C", "B.CMD", "EUROPE.LST", "LONG-FILE-NAME.CMD", "NOEXT", "RO.CMD"}},
  };
  for (const FindCase& c : cases) EXPECT_EQ(Find(c.Pattern, c.Attr), c.Names) << c.Pattern;
  SearchRec rec;
  ASSERT_EQ(FindFirst("SUB\\*.CMD", faAnyFile, rec), IoOk);
  EXPECT_EQ(rec.Name, "A.CMD");
  EXPECT_EQ(rec.Attr, faArchive);
  EXPECT_EQ(rec.Size, 1);
  while (rec.Name != "DIR.CMD" && FindNext(rec) == IoOk) {}
  EXPECT_EQ(rec.Attr, faDirectory);
  ASSERT_EQ(FindNext(rec), IoOk);
  EXPECT_EQ(rec.Name, "LONG-FILE-NAME.CMD");
  ASSERT_EQ(FindNext(rec), IoOk);
  EXPECT_EQ(rec.Name, "RO.CMD");
  if (geteuid() != 0) {
    EXPECT_EQ(rec.Attr, faReadOnly | faArchive);
  }
  ASSERT_EQ(FindNext(rec), IoOk);
  EXPECT_EQ(rec.Attr, faHidden | faArchive);
  FindClose(rec);
  EXPECT_EQ(FindNext(rec), IoNoMoreFiles);
  int16_t code = 0;
  EXPECT_TRUE(Find("SUB\\*.Q", 0, &code).empty());
  EXPECT_EQ(code, IoNoMoreFiles);
  Find("C:\\NOWHERE\\*.*", 0, &code);
  EXPECT_EQ(code, IoPathNotFound);
  Find("Q:\\*.*", 0, &code);
  EXPECT_EQ(code, IoPathNotFound);
  // A hidden file is found by its DOS name, too.
  DosFile f;
  EXPECT_EQ(FileOpen(f, "SUB\\SECRET.CMD", OpenRead), IoOk);
  EXPECT_EQ(FileClose(f), IoOk);
}

}  // namespace

namespace {

// The path whose file goes away at the next host call of the kind a test
// chose, as when another program removes it at that moment.
std::string VanishingPath;

void Vanish() {
  if (!VanishingPath.empty()) unlink(VanishingPath.c_str());
}

// A directory the host refuses to read (no permission, no handles left)
// finds nothing and keeps nothing: names given exactly still open, names
// that need the directory's listing are not found, and once the directory
// reads again they are found, even where its names are kept at once.
TEST_F(DosFilesTest, AFailedDirectoryReadFindsNothingAndIsNotKept) {
  SetDirectorySettleTime(0);
  FileOps.OpenDirectory = [](const char*) -> void* {
    errno = EACCES;
    return nullptr;
  };
  struct Lookup {
    const char* DosName;
    int16_t Code;  // of FileOpen
  };
  const Lookup refused[] = {
      {"C:\\world.mp3", IoOk},              // the host's own name needs no listing
      {"C:\\WORLD.MP3", IoFileNotFound},    // another case does
      {"SUB\\EUROPE.LST", IoPathNotFound},  // and so does a directory in another case
  };
  for (const Lookup& l : refused) {
    DosFile f;
    EXPECT_EQ(FileOpen(f, l.DosName, OpenRead), l.Code) << l.DosName;
    EXPECT_EQ(FileIsOpen(f), l.Code == IoOk) << l.DosName;
    if (FileIsOpen(f)) {
      EXPECT_EQ(FileClose(f), IoOk);
    }
  }
  SearchRec rec;
  EXPECT_EQ(FindFirst("C:\\*.*", faAnyFile, rec), IoNoMoreFiles);
  FindClose(rec);

  FileOps = HostFileOps;
  for (const char* name : {"C:\\WORLD.MP3", "SUB\\EUROPE.LST"}) {
    DosFile f;
    EXPECT_EQ(FileOpen(f, name, OpenRead), IoOk) << name << ": the refused read was kept";
    EXPECT_EQ(FileClose(f), IoOk);
  }
  ASSERT_EQ(FindFirst("C:\\*.MP3", faAnyFile, rec), IoOk);
  EXPECT_EQ(std::string(rec.Name.View()), "WORLD.MP3");
  FindClose(rec);
  SetDirectorySettleTime(-1);
}

// A file found, then removed before the next step: the step reports it
// missing as DOS does, and holds no handle and no stale entry.
TEST_F(DosFilesTest, AFileThatVanishesAfterBeingFoundIsReportedMissing) {
  VanishingPath = Dir + "/world.mp3";
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\*.MP3", faAnyFile, rec), IoOk);
  EXPECT_EQ(std::string(rec.Name.View()), "WORLD.MP3");
  FindClose(rec);
  // Between the name's lookup and the open.
  FileOps.Open = [](const char* path, int flags, int mode) {
    Vanish();
    return HostFileOps.Open(path, flags, mode);
  };
  DosFile f;
  EXPECT_EQ(FileOpen(f, "C:\\WORLD.MP3", OpenRead), IoFileNotFound);
  EXPECT_FALSE(FileIsOpen(f));
  FileOps = HostFileOps;

  // Between the directory's listing and the look at the entry.
  testkit::WriteFile(VanishingPath, "W");
  testkit::WriteFile(Dir + "/keep.mp3", "K");
  FileOps.ReadDirectory = [](void* directory, bool* regular) {
    const char* name = HostFileOps.ReadDirectory(directory, regular);
    if (name != nullptr && std::string(name) == "world.mp3") Vanish();
    return name;
  };
  ASSERT_EQ(FindFirst("C:\\*.MP3", faAnyFile, rec), IoOk);
  EXPECT_EQ(std::string(rec.Name.View()), "KEEP.MP3");
  EXPECT_EQ(FindNext(rec), IoNoMoreFiles);
  FindClose(rec);
  FileOps = HostFileOps;

  // A text file, between its lookup and its open.
  testkit::WriteFile(VanishingPath, "W\r\n");
  FileOps.Open = [](const char* path, int flags, int mode) {
    Vanish();
    return HostFileOps.Open(path, flags, mode);
  };
  DosTextFile text;
  EXPECT_EQ(TextOpen(text, "C:\\WORLD.MP3"), IoFileNotFound);
  EXPECT_FALSE(FileIsOpen(text.File));
  VanishingPath.clear();
}

// What a change made while a file is being opened does to it.
void (*ChangeAtOpen)(const std::string& dir) = nullptr;
std::string ChangedDir;

// A hold that looks at its directories only at its release uses the names
// kept from them at once; a change made between the lookup and the release
// (here, just before the open) makes the release say so, and one that is
// not made lets the file opened stand, read as the regular file it is.
TEST_F(DosFilesTest, AHoldThatLooksAtItsReleaseSeesEveryChangeMadeMeanwhile) {
  constexpr int64_t SettleMs = 50;
  SetDirectorySettleTime(SettleMs);
  struct Case {
    const char* What;
    void (*Change)(const std::string& dir);
    int16_t Code;  // of the open
    bool Regular;  // the file opened is taken as a regular one
    bool Held;     // what the release says
    bool Added;    // COAST.MP3 is there afterwards
  };
  const Case cases[] = {
      {"nothing changed", nullptr, IoOk, true, true, false},
      {"a file added", [](const std::string& d) { testkit::WriteFile(d + "/COAST.MP3", "n"); }, IoOk, true,
       false, true},
      {"the file removed", [](const std::string& d) { unlink((d + "/coast.mp1").c_str()); }, IoFileNotFound,
       false, false, false},
      {"the file made a directory",
       [](const std::string& d) {
         unlink((d + "/coast.mp1").c_str());
         mkdir((d + "/coast.mp1").c_str(), 0755);
       },
       IoOk, true, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string d = Dir + "/hold" + std::to_string(n++);
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    testkit::WriteFile(d + "/coast.mp1", "c");
    ASSERT_EQ(chdir(d.c_str()), 0);
    ASSERT_TRUE(testkit::WaitUntilSettled(d, SettleMs)) << c.What;
    DosFile f;
    ASSERT_EQ(FileOpen(f, "COAST.MP1", OpenRead), IoOk) << c.What;  // its names are kept from here on
    EXPECT_EQ(FileClose(f), IoOk);
    ChangeAtOpen = c.Change;
    ChangedDir = d;
    FileOps.Open = [](const char* path, int flags, int mode) {
      if (ChangeAtOpen != nullptr) ChangeAtOpen(ChangedDir);
      ChangeAtOpen = nullptr;
      return HostFileOps.Open(path, flags, mode);
    };
    HoldDirectoryNames(LookAtRelease);
    EXPECT_EQ(FileOpen(f, "COAST.MP3", OpenRead), IoFileNotFound) << c.What;  // not there when looked for
    EXPECT_EQ(FileOpen(f, "COAST.MP1", OpenRead), c.Code) << c.What;
    EXPECT_EQ(f.Regular, c.Regular) << c.What;
    EXPECT_EQ(ReleaseDirectoryNames(), c.Held) << c.What;
    FileOps = HostFileOps;
    if (FileIsOpen(f)) {
      EXPECT_EQ(FileClose(f), IoOk);
    }
    // The next lookup sees the directory as it is now.
    EXPECT_EQ(FileOpen(f, "COAST.MP3", OpenRead), c.Added ? IoOk : IoFileNotFound) << c.What;
    if (FileIsOpen(f)) {
      EXPECT_EQ(FileClose(f), IoOk);
    }
  }
  ASSERT_EQ(chdir((Dir + "/Maps").c_str()), 0);
  SetDirectorySettleTime(-1);
}

// A name kept as something other than a regular file (a link) is looked at
// when opened, even within a hold that looks at its release; and a hold
// that reads more directories than are kept loses the look it owes the
// first and says that it cannot vouch for them.
TEST_F(DosFilesTest, AHoldThatLooksAtItsReleaseTrustsOnlyWhatItCanLookAt) {
  constexpr int64_t SettleMs = 50;
  SetDirectorySettleTime(SettleMs);
  ASSERT_EQ(mkdir((Dir + "/Maps/target").c_str(), 0755), 0);
  ASSERT_EQ(symlink("target", (Dir + "/Maps/linked.mp1").c_str()), 0);
  constexpr int Dirs = 8;
  for (int i = 1; i <= Dirs; ++i) {
    ASSERT_EQ(mkdir((Dir + "/Maps/d" + std::to_string(i)).c_str(), 0755), 0);
    testkit::WriteFile(Dir + "/Maps/d" + std::to_string(i) + "/m.mp1", "m");
  }
  for (int i = 1; i <= Dirs; ++i)
    ASSERT_TRUE(testkit::WaitUntilSettled(Dir + "/Maps/d" + std::to_string(i), SettleMs));
  ASSERT_TRUE(testkit::WaitUntilSettled(Dir + "/Maps", SettleMs));
  DosFile f;
  EXPECT_EQ(FileOpen(f, "LINKED.MP1", OpenRead), IoAccessDenied);  // the names of Maps kept from here on
  HoldDirectoryNames(LookAtRelease);
  EXPECT_EQ(FileOpen(f, "LINKED.MP1", OpenRead), IoAccessDenied) << "a link to a directory is no file";
  EXPECT_FALSE(FileIsOpen(f));
  EXPECT_TRUE(ReleaseDirectoryNames());

  auto openAll = [&f](int from, int to) {
    for (int i = from; i <= to; ++i) {
      ASSERT_EQ(FileOpen(f, "D" + std::to_string(i) + "\\M.MP1", OpenRead), IoOk) << i;
      EXPECT_EQ(FileClose(f), IoOk);
    }
  };
  openAll(1, 6);  // with Maps itself, seven directories whose names are kept
  HoldDirectoryNames(LookAtRelease);
  openAll(1, 6);
  EXPECT_TRUE(ReleaseDirectoryNames());
  HoldDirectoryNames(LookAtRelease);
  openAll(1, 8);  // nine: the names of one that owes its look are read over
  EXPECT_FALSE(ReleaseDirectoryNames()) << "the names of a directory read over went unlooked at";
  SetDirectorySettleTime(-1);
}

}  // namespace
