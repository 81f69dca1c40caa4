// A whole command file run non-interactively on a small screen: arbitrary
// P, Z, G, C, D, A, E, L, M, W and comment lines over a small world map of
// our own. Lines of other commands become comments, so that the run writes
// no picture or printer files and runs no further command files.
#include <string>

#include "control/commands.h"
#include "control/settings.h"
#include "fuzz_kit.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "projection/projection.h"
#include "screen/screen_state.h"

namespace {

constexpr int MaxLines = 48;
constexpr const char* Allowed = "PZGCDAELMWpzgcdaelmw;";

// A map of a few lines across the world, as the drawing commands find it.
const char WorldMap[] =
    "0 -180\r\n0 -90\r\n0 0\r\n0 90\r\n0 180\r\n\r\n"
    "-60 -170\r\n-20 -120\r\n10 -60\r\n50 0\r\n80 60\r\n89.99 179.99\r\n\r\n"
    "45:30 10:15\r\n-45:30:30 -10:15:15\r\n";
const char WorldList[] = "WORLD.MP1 14\r\nMISSING 3\r\nWORLD.MP1 $F\r\n";

void ResetSession() { fuzzkit::ResetViewSettings(); }

// Whether a Z line names a corner ten thousand degrees or more away (a
// whole part of five digits or more, or an exponent). The grid of such a
// window draws every one of its millions of lines; in the curved projections
// with exact trig that takes a minute, which is the benchmarks' concern, not
// a fault this fuzzer looks for.
bool FarWindow(const std::string& line) {
  if (line.empty() || (line[0] != 'Z' && line[0] != 'z')) return false;
  int digits = 0;
  bool fraction = false;
  for (size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9') {
      if (!fraction && ++digits >= 5) return true;
    } else {
      if ((c == 'e' || c == 'E') && line[i - 1] >= '0' && line[i - 1] <= '9') return true;
      fraction = c == '.';
      digits = 0;
    }
  }
  return false;
}

// The input's lines with every line of a command outside Allowed, and every
// far window, commented out. A line ends as the command-file reader ends it:
// at CR, LF or CR LF.
std::string Filtered(const uint8_t* data, size_t size) {
  std::string out;
  int lines = 0;
  bool lineStart = true;
  for (size_t i = 0; i < size && lines < MaxLines; ++i) {
    char c = char(data[i]);
    if (c == '\x1a') c = ' ';  // the file's end is ours to decide
    bool lineEnd = c == '\r' || c == '\n';
    if (lineStart && !lineEnd) {
      bool allowed = false;
      for (const char* a = Allowed; *a; ++a) allowed = allowed || *a == c;
      if (allowed && (c == 'Z' || c == 'z')) {
        size_t stop = i;
        while (stop < size && data[stop] != '\r' && data[stop] != '\n') ++stop;
        allowed = !FarWindow(std::string(reinterpret_cast<const char*>(data) + i, stop - i));
      }
      if (!allowed) out += ';';
    }
    out += c;
    lineStart = lineEnd;
    // CR LF is one line end, counted at its LF.
    if (lineEnd && !(c == '\r' && i + 1 < size && data[i + 1] == '\n')) ++lines;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::StartScreen(CGA);
  fuzzkit::ScratchDirectory scratch;
  fuzzkit::WriteScratchFile("WORLD.MP1", reinterpret_cast<const uint8_t*>(WorldMap), sizeof WorldMap - 1);
  fuzzkit::WriteScratchFile("WORLD.LST", reinterpret_cast<const uint8_t*>(WorldList), sizeof WorldList - 1);
  std::string commands = Filtered(data, size);
  fuzzkit::WriteScratchFile("FUZZ.CMD", reinterpret_cast<const uint8_t*>(commands.data()), commands.size());
  ResetSession();
  Settings.CommandBuffer = "X FUZZ";
  Settings.ReadPos = 1;
  Settings.Interactive = false;
  DispatchCommand();
  Settings.Interactive = true;
  fuzzkit::Require(Screen.MaxX == GetMaxX() && Screen.MaxY == GetMaxY(), "screen measures out of date");
  fuzzkit::Require(GraphFramebuffer().GraphicsOn, "text mode left on after the command file");
  // The map, the list and the command file, and nothing that the run wrote.
  fuzzkit::Require(fuzzkit::ScratchEntries() == 3, "a command that writes files ran");
  return 0;
}
