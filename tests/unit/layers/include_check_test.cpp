// The layers of src/ as its #include lines draw them. The host (POSIX, SDL,
// libpng, the browser) is reached only from src/platform; the machine in
// src/platform knows nothing of the four subsystems above it; those see the
// machine only through its public headers, never a back-end's, the options'
// or an *_internal.h; and no module reaches itself through its includes,
// directly or around a circle. A module is a header together with the .cpp
// of the same name, so projection.cpp including lambert.h and lambert.cpp
// including projection.h is a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Angled decides which rules apply: LayerFaults holds angled names against StandardHeaders alone,
// and takes just the quoted ones into the graph of modules.
struct IncludeLine {
  int Line;          // line number in the including file
  bool Angled;       // <name> rather than "name"
  std::string Name;  // what stands between the brackets or quotes
};

// The first part of Path is taken as the layer, so it needs '/' as separator and no leading "./".
struct SourceFile {
  std::string Path;  // relative to src/, as the quoted includes name it
  std::vector<IncludeLine> Includes;
};

// The C++ standard library's headers: every other angled include is the host's.
const std::set<std::string> StandardHeaders = {
    "algorithm",
    "any",
    "array",
    "atomic",
    "barrier",
    "bit",
    "bitset",
    "cassert",
    "cctype",
    "cerrno",
    "cfenv",
    "cfloat",
    "charconv",
    "chrono",
    "cinttypes",
    "climits",
    "clocale",
    "cmath",
    "codecvt",
    "compare",
    "complex",
    "concepts",
    "condition_variable",
    "coroutine",
    "csetjmp",
    "csignal",
    "cstdarg",
    "cstddef",
    "cstdint",
    "cstdio",
    "cstdlib",
    "cstring",
    "ctime",
    "cuchar",
    "cwchar",
    "cwctype",
    "deque",
    "exception",
    "execution",
    "filesystem",
    "format",
    "forward_list",
    "fstream",
    "functional",
    "future",
    "initializer_list",
    "iomanip",
    "ios",
    "iosfwd",
    "iostream",
    "istream",
    "iterator",
    "latch",
    "limits",
    "list",
    "locale",
    "map",
    "memory",
    "memory_resource",
    "mutex",
    "new",
    "numbers",
    "numeric",
    "optional",
    "ostream",
    "queue",
    "random",
    "ranges",
    "ratio",
    "regex",
    "scoped_allocator",
    "semaphore",
    "set",
    "shared_mutex",
    "source_location",
    "span",
    "sstream",
    "stack",
    "stdexcept",
    "stop_token",
    "streambuf",
    "string",
    "string_view",
    "syncstream",
    "system_error",
    "thread",
    "tuple",
    "type_traits",
    "typeindex",
    "typeinfo",
    "unordered_map",
    "unordered_set",
    "utility",
    "valarray",
    "variant",
    "vector",
    "version",
};

// The names must equal the folders in src/ exactly. Files in a folder that is neither listed here
// nor "platform" are checked for host headers and circles only.
const std::vector<std::string> Subsystems = {"control", "mapdata", "projection", "screen"};

// Without a '/' find gives npos and the whole text comes back, so a file directly in src/ belongs
// to no layer.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Works for a file's path and for a quoted include alike, as both are relative to src/.
bool IsSubsystem(const std::string& path) {
  return std::find(Subsystems.begin(), Subsystems.end(), FolderOf(path)) != Subsystems.end();
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The sizes are compared first because the subtraction is unsigned and would wrap for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Headers of the machine that only the machine and the tests include: the
// display back-ends' table, the parsed command line, anything *_internal.h.
bool MachineOnly(const std::string& header) {
  // rfind with position 0 tests for a prefix, so any header whose path begins with
  // platform/backend is meant. The _internal.h rule looks at no folder: a subsystem may not
  // include its own either.
  return header.rfind("platform/backend", 0) == 0 || header == "platform/options.h" ||
         EndsWith(header, "_internal.h");
}

// foo.h and foo.cpp are the module foo.
std::string ModuleOf(const std::string& path) {
  // Header and source give the same name, screen/a.h and screen/a.cpp both screen/a; a path with
  // another ending stays as it is.
  for (const char* end : {".h", ".cpp"})
    if (EndsWith(path, end)) return path.substr(0, path.size() - std::string(end).size());
  return path;
}

using Graph = std::map<std::string, std::map<std::string, std::string>>;  // from, to, first include

// A shortest way from `from` back to itself, as modules; empty when none.
std::vector<std::string> CircleThrough(const Graph& graph, const std::string& from) {
  // A breadth-first search, which is why the circle found is a shortest one. cameFrom holds the
  // module each one was first reached from and also marks it as visited. The start is deliberately
  // not entered, or the way back to it would be skipped as already seen.
  std::map<std::string, std::string> cameFrom;
  std::vector<std::string> queue = {from};
  // The queue grows inside the loop, so it is walked by index; an iterator could be left dangling
  // by push_back.
  for (size_t next = 0; next < queue.size(); ++next) {
    auto edges = graph.find(queue[next]);
    // Modules that include nothing, or that are only named in an include, have no entry in the
    // graph.
    if (edges == graph.end()) continue;
    for (const auto& [to, where] : edges->second) {
      if (cameFrom.count(to)) continue;
      cameFrom[to] = queue[next];
      if (to == from) {
        std::vector<std::string> circle = {from};
        // The way is followed backwards and then turned round. For a -> b -> c -> a it collects a,
        // c, b, a, which reversed reads a, b, c, a.
        for (std::string at = cameFrom[from]; at != from; at = cameFrom[at]) circle.push_back(at);
        circle.push_back(from);
        std::reverse(circle.begin(), circle.end());
        return circle;
      }
      queue.push_back(to);
    }
  }
  return {};
}

std::vector<std::string> CircleFaults(const Graph& graph) {
  std::vector<std::string> faults;
  std::set<std::string> reported;
  for (const auto& [module, edges] : graph) {
    // The modules of a reported circle are not used as a start again; otherwise a circle of three
    // would be listed three times, once from each member.
    if (reported.count(module)) continue;
    std::vector<std::string> circle = CircleThrough(graph, module);
    // A module that merely leads into a circle gets an empty answer here, because no way comes
    // back to it.
    if (circle.empty()) continue;
    std::string text = "include circle:";
    // The first module is repeated at the end, so each neighbouring pair is an include. Stopping
    // one short of the end covers every pair once, and at() finds the place noted for it.
    for (size_t i = 0; i + 1 < circle.size(); ++i) {
      text += " " + circle[i] + " (" + graph.at(circle[i]).at(circle[i + 1]) + ") ->";
      reported.insert(circle[i]);
    }
    faults.push_back(text + " " + circle.back());
  }
  return faults;
}

// Every breach of the layers, one line each: "FILE:LINE: what" or the circle.
std::vector<std::string> LayerFaults(const std::vector<SourceFile>& files) {
  std::vector<std::string> faults;
  Graph graph;
  // The order of files matters: it sets the order of the faults and which include is noted for a
  // pair of modules.
  for (const SourceFile& file : files) {
    const bool inPlatform = FolderOf(file.Path) == "platform";
    for (const IncludeLine& include : file.Includes) {
      const std::string place = file.Path + ":" + std::to_string(include.Line) + ": ";
      if (include.Angled) {
        if (!inPlatform && !StandardHeaders.count(include.Name))
          faults.push_back(place + "host header <" + include.Name + "> outside platform/");
        // An angled include ends here: it names no module of src/ and must not become an edge.
        continue;
      }
      if (inPlatform && IsSubsystem(include.Name))
        faults.push_back(place + "the machine includes \"" + include.Name + "\" of a subsystem");
      // Both rules are tested for each quoted include, and a line that breaks one still enters the
      // graph, so it may be reported again as part of a circle.
      if (IsSubsystem(file.Path) && MachineOnly(include.Name))
        faults.push_back(place + "a subsystem includes the machine's own \"" + include.Name + "\"");
      const std::string from = ModuleOf(file.Path), to = ModuleOf(include.Name);
      // A source including its own header stays within one module and is no edge. emplace leaves
      // an existing entry alone, so the first include found remains the place shown.
      if (from != to) graph[from].emplace(to, file.Path + ":" + std::to_string(include.Line));
    }
  }
  std::vector<std::string> circles = CircleFaults(graph);
  faults.insert(faults.end(), circles.begin(), circles.end());
  return faults;
}

// The #include lines of a file's text.
std::vector<IncludeLine> IncludesOf(std::istream& in) {
  std::vector<IncludeLine> includes;
  std::string line;
  // The count is raised in the loop header, so lines skipped with continue are numbered too.
  for (int number = 1; std::getline(in, line); ++number) {
    // The '#' has to be the first character after blanks, which leaves out includes behind a // on
    // the same line.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
    at = line.find_first_not_of(" \t", at + 7);
    // This also drops directives that merely begin with "include", and includes given through a
    // macro: neither has a bracket or quote next.
    if (at == std::string::npos || (line[at] != '<' && line[at] != '"')) continue;
    const char close = line[at] == '<' ? '>' : '"';
    size_t end = line.find(close, at + 1);
    if (end == std::string::npos) continue;
    // The length leaves out both delimiters: with the opening quote at 9 and the closing one at
    // 13, three characters are taken from 10.
    includes.push_back({number, line[at] == '<', line.substr(at + 1, end - at - 1)});
  }
  return includes;
}

std::vector<SourceFile> ReadSourceTree(const std::filesystem::path& root) {
  std::vector<SourceFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().string();
    if (!entry.is_regular_file() || !(EndsWith(name, ".h") || EndsWith(name, ".cpp"))) continue;
    std::ifstream in(entry.path());
    // The path is made relative to root and written with '/' on any host, the form FolderOf and
    // the quoted includes depend on.
    files.push_back({entry.path().lexically_relative(root).generic_string(), IncludesOf(in)});
  }
  // The directory iterator promises no order. Sorting makes the faults, and the include named for
  // each edge, the same from run to run.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
  return files;
}

// Lists are compared as one text, so that a failing test prints the faults line by line; an empty
// list gives an empty text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// GLOBRIX_SOURCE_DIR has to come from the build as a string with the root of the source tree.
TEST(Layers, SourceTreeKeepsItsLayers) {
  std::vector<SourceFile> files = ReadSourceTree(std::filesystem::path(GLOBRIX_SOURCE_DIR) / "src");
  // The tree really was read: every layer is there, with its includes.
  for (const std::string folder : {"platform", "control", "mapdata", "projection", "screen"})
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const SourceFile& f) {
      // An empty list of files would have no faults either, so the final check means something
      // only once each layer has shown a file with includes.
      return FolderOf(f.Path) == folder && !f.Includes.empty();
    })) << folder;
  EXPECT_EQ(Joined(LayerFaults(files)), "");
}

TEST(Layers, IncludeLinesAreReadAsTheCompilerReadsThem) {
  std::istringstream text(
      "// #include <unistd.h> in a comment is no include\n"
      "#include <vector>\n"
      "  #  include   \"platform/heap.h\"  // spaced out\n"
      "#define X 1\n"
      "#include <sys/stat.h>\n");
  std::vector<IncludeLine> includes = IncludesOf(text);
  // An ASSERT, because the lines below index the list and must not run when it is shorter. Of the
  // five lines, 2, 3 and 5 are includes.
  ASSERT_EQ(includes.size(), 3u);
  EXPECT_EQ(includes[0].Line, 2);
  EXPECT_TRUE(includes[0].Angled);
  EXPECT_EQ(includes[0].Name, "vector");
  EXPECT_EQ(includes[1].Line, 3);
  EXPECT_FALSE(includes[1].Angled);
  EXPECT_EQ(includes[1].Name, "platform/heap.h");
  EXPECT_EQ(includes[2].Name, "sys/stat.h");
}

// Name also becomes the last part of the test's name, so it has to be unique among the cases and
// made of letters, digits or underscores.
struct LayerCase {
  const char* Name;
  std::vector<SourceFile> Files;
  std::vector<std::string> Faults;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter; without it a
// case would be printed as raw bytes.
void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.Name; }

class LayerFaultsOf : public ::testing::TestWithParam<LayerCase> {};

// The joined texts must be equal, so a case lists its faults in the order LayerFaults gives them:
// by file and line, with circles last.
TEST_P(LayerFaultsOf, SmallTrees) {
  EXPECT_EQ(Joined(LayerFaults(GetParam().Files)), Joined(GetParam().Faults));
}

// These three keep the cases below short. Line numbers default to 1, so a case gives one where its
// expected text has to tell includes apart.
SourceFile File(const char* path, std::vector<IncludeLine> includes) { return {path, std::move(includes)}; }
IncludeLine Host(const char* name) { return {1, true, name}; }
IncludeLine Own(const char* name, int line = 1) { return {line, false, name}; }

// Circle texts begin with the module that sorts first, so projection/l comes before projection/p
// although its file is listed second. In the circle of three, control/e includes a member but lies
// outside the circle and is not named.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerFaultsOf,
    ::testing::Values(
        LayerCase{"StandardHeadersAnywhere", {File("control/a.cpp", {Host("vector"), Host("cmath")})}, {}},
        LayerCase{"HostHeadersInThePlatform",
                  {File("platform/a.cpp", {Host("unistd.h"), Host("SDL.h"), Host("emscripten/html5.h")})},
                  {}},
        LayerCase{"HostHeaderInASubsystem",
                  {File("screen/a.cpp", {Host("png.h")}), File("mapdata/b.h", {Host("sys/stat.h")})},
                  {"screen/a.cpp:1: host header <png.h> outside platform/",
                   "mapdata/b.h:1: host header <sys/stat.h> outside platform/"}},
        LayerCase{"CHeaderNameIsTheHosts",
                  {File("projection/a.cpp", {Host("math.h")})},
                  {"projection/a.cpp:1: host header <math.h> outside platform/"}},
        LayerCase{"PlatformIncludesASubsystem",
                  {File("platform/a.cpp", {Own("platform/b.h"), Own("screen/console.h", 2)})},
                  {"platform/a.cpp:2: the machine includes \"screen/console.h\" of a subsystem"}},
        LayerCase{
            "SubsystemIncludesMachineOnlyHeaders",
            {File("control/a.cpp",
                  {Own("platform/keyboard.h"), Own("platform/backend.h", 2), Own("platform/options.h", 3)}),
             File("screen/b.cpp", {Own("platform/runtime_internal.h", 4), Own("screen/c_internal.h", 5)})},
            {"control/a.cpp:2: a subsystem includes the machine's own \"platform/backend.h\"",
             "control/a.cpp:3: a subsystem includes the machine's own \"platform/options.h\"",
             "screen/b.cpp:4: a subsystem includes the machine's own \"platform/runtime_internal.h\"",
             "screen/b.cpp:5: a subsystem includes the machine's own \"screen/c_internal.h\""}},
        LayerCase{"PlatformMayUseItsOwnHeaders",
                  {File("platform/a.cpp", {Own("platform/backend.h"), Own("platform/options.h"),
                                           Own("platform/graph_internal.h")})},
                  {}},
        LayerCase{"HeaderAndItsSourceAreOneModule",
                  {File("screen/a.cpp", {Own("screen/a.h")}), File("screen/a.h", {Own("platform/heap.h")})},
                  {}},
        LayerCase{"ChainWithoutCircle",
                  {File("control/a.cpp", {Own("screen/b.h")}), File("screen/b.cpp", {Own("platform/c.h")}),
                   File("control/d.cpp", {Own("platform/c.h")})},
                  {}},
        LayerCase{
            "SourcesIncludingEachOthersHeaders",
            {File("projection/p.cpp", {Own("projection/p.h"), Own("projection/l.h", 9)}),
             File("projection/l.cpp", {Own("projection/p.h", 7)})},
            {"include circle: projection/l (projection/l.cpp:7) -> projection/p (projection/p.cpp:9) -> "
             "projection/l"}},
        LayerCase{"HeadersIncludingEachOther",
                  {File("screen/a.h", {Own("screen/b.h", 3)}), File("screen/b.h", {Own("screen/a.h", 4)})},
                  {"include circle: screen/a (screen/a.h:3) -> screen/b (screen/b.h:4) -> screen/a"}},
        LayerCase{
            "AroundACircleOfThree",
            {File("control/a.cpp", {Own("control/b.h", 2)}), File("control/b.cpp", {Own("mapdata/c.h", 3)}),
             File("mapdata/c.cpp", {Own("control/a.h", 4)}), File("control/e.cpp", {Own("control/a.h", 5)})},
            {"include circle: control/a (control/a.cpp:2) -> control/b (control/b.cpp:3) -> mapdata/c "
             "(mapdata/c.cpp:4) -> control/a"}}),
    [](const ::testing::TestParamInfo<LayerCase>& c) { return std::string(c.param.Name); });

}  // namespace
