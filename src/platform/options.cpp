// Parsing of the machine's command-line options. Everything here runs before
// the system starts, so a bad option can end the process with nothing shown.
#include "platform/options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/graph_internal.h"
#include "platform/hex_digit.h"
#include "platform/workers.h"

// Turns the command line, and key scripts from it or from a file, into a MachineOptions value, and
// answers later questions about drives, printers and the usage text. OptionTable drives it: each
// row pairs a name with a handler, and the same rows feed getopt_long, the error messages and the
// usage text. ParseMachineOptions calls the handlers in command-line order; the first one that
// returns false stops the parse with its message in error. The parser writes to the object it is
// given, while DrivePath and PrinterPath read this global, so they answer usefully only after
// StartMachine has parsed into it.
MachineOptions Options;

namespace {

// A key without a character code of its own becomes two bytes in the decoded script, a 0 and then
// Scan: {Up} gives 0, 72.
struct NamedKey {
  const char* Name;  // text between the braces
  uint8_t Scan;      // scan code that follows the 0
};

// Names are compared whole and in exact case, so {up} is an unknown key. {Idle} is not listed
// because it yields no key; DecodeKeyScript takes it out before it looks here.
constexpr NamedKey NamedKeys[] = {
    {"Up", 72},    {"Down", 80},    {"Left", 75},    {"Right", 77},
    {"C-Up", 141}, {"C-Down", 145}, {"C-Left", 115}, {"C-Right", 116},
};

// Decodes one backslash escape starting at text[i] == '\\'; advances i.
bool DecodeEscape(std::string_view text, size_t& i, std::string& keys, std::string& error) {
  // On success i ends just past the escape; on failure it stays where it was and keys gets nothing
  // from this escape.
  if (i + 1 >= text.size()) {
    error = "a backslash at the end of the key script";
    return false;
  }
  struct Escape {
    char Letter, Key;
  };
  // The letter after the backslash, then the byte it stands for. The letter x must stay out of
  // this list, because it is followed by two digits and is decoded further down.
  static constexpr Escape SingleKeys[] = {{'e', '\x1b'}, {'r', '\r'}, {'b', '\b'}, {'\\', '\\'}};
  const char c = text[i + 1];
  for (const Escape& e : SingleKeys) {
    if (c == e.Letter) {
      keys.push_back(e.Key);
      i += 2;
      return true;
    }
  }
  if (c != 'x') {
    error = std::string("unknown escape \\") + c + " in the key script";
    return false;
  }
  // A digit beyond the end of the text counts as -1, the same as a character that is no
  // hexadecimal digit, so one test catches both \x4 at the end of the script and \x4g.
  int hi = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
  int lo = i + 3 < text.size() ? HexDigit(text[i + 3]) : -1;
  if (hi < 0 || lo < 0) {
    error = "\\x needs two hexadecimal digits in the key script";
    return false;
  }
  // For \x1b the digits are 1 and 11, so the byte is 1 * 16 + 11 = 27. Exactly two digits are
  // taken: in \x1b5 the 5 is a plain key of its own.
  keys.push_back(char(hi * 16 + lo));
  i += 4;
  return true;
}

// Decodes "{Name}" starting at text[i] == '{'; advances i.
bool DecodeNamedKey(std::string_view text, size_t& i, std::string& keys, std::string& error) {
  // The name runs to the nearest closing brace, however far away that is; a forgotten brace
  // therefore swallows the keys up to the next one and shows up as a long unknown name.
  size_t close = text.find('}', i);
  if (close == std::string_view::npos) {
    error = "a '{' without '}' in the key script";
    return false;
  }
  std::string_view name = text.substr(i + 1, close - i - 1);
  for (const NamedKey& k : NamedKeys) {
    if (name == k.Name) {
      // The 0 has to come first, since it marks the next byte as a scan code. Scan codes above
      // 127, such as 141, keep their bits through the cast to char.
      keys.push_back('\0');
      keys.push_back(char(k.Scan));
      i = close + 1;
      return true;
    }
  }
  error = "unknown key {" + std::string(name) + "} in the key script";
  return false;
}

// Reads a whole number in [lo, hi]; false when text is anything else.
bool ParseWhole(std::string_view text, long lo, long hi, long& value) {
  // Nine digits give at most 999999999, which fits a long even where that has 32 bits, so the sum
  // below cannot overflow. Leading zeros count as digits: ten characters are refused even when the
  // number is small.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    // Signs and blanks are refused here too, so "+5" and " 5" are no numbers.
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  // Written only on success; after a false return the caller's value is unchanged.
  value = v;
  return true;
}

// Follows symbolic links, as stat does. A path that does not exist or cannot be examined gives
// false, so false does not mean that there is a file.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Far more than any key script; a larger file (or an endless one such as
// /dev/zero) is refused before it fills the memory.
constexpr size_t MaxKeyFileBytes = 1024 * 1024;

// Reads the raw bytes of the file into text; the escapes are decoded later by ApplyKeys.
bool ReadKeyFile(const std::string& path, std::string& text, std::string& error) {
  // Asked first because opening a directory for reading can succeed on Linux and fail only at the
  // read, which would give a less helpful message.
  if (IsDirectory(path)) {
    error = "the key file '" + path + "' is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the key file '" + path + "'";
    return false;
  }
  // One byte more than the limit is asked for, so that a file of exactly 1 MiB passes while a
  // larger one fills the extra byte and is recognised below without being read to its end.
  text.resize(MaxKeyFileBytes + 1);
  in.read(text.data(), std::streamsize(text.size()));
  // Only bad() counts as a failure: a file shorter than the buffer ends the read with the
  // end-of-file and fail bits set, which is the normal case.
  if (in.bad()) {
    error = "cannot read the key file '" + path + "'";
    return false;
  }
  // Cuts the buffer back to the bytes that arrived; an empty file leaves an empty script, which is
  // valid and adds no keys.
  text.resize(size_t(in.gcount()));
  if (text.size() > MaxKeyFileBytes) {
    error = "the key file '" + path + "' is larger than 1 MiB";
    return false;
  }
  return true;
}

// --- One handler per option ---------------------------------------------------

// --keys, and the text of --keys-file: the keys go after those given before.
bool ApplyKeys(std::string_view script, MachineOptions& options, std::string& error) {
  // Decoded into locals first, so a script with an error adds neither keys nor holds to the
  // options.
  std::string keys;
  std::vector<size_t> holds;
  if (!DecodeKeyScript(script, keys, error, &holds)) return false;
  // The decoder counts holds from the start of its own script, so they are shifted by the keys
  // already there. After --keys ab, the script c{Idle}d has its hold at 1, which becomes 2 + 1 =
  // 3, the position of d in abcd. This must come before the keys are appended, or the shift would
  // include the new ones.
  for (size_t h : holds) options.KeyHolds.push_back(options.Keys.size() + h);
  options.Keys += keys;
  return true;
}

bool ApplyHeadless(std::string_view, MachineOptions& options, std::string&) {
  options.Headless = true;
  return true;
}

bool ApplyKeysFile(std::string_view value, MachineOptions& options, std::string& error) {
  std::string text;
  if (!ReadKeyFile(std::string(value), text, error)) return false;
  // A key file usually ends with a line end that its writer did not mean as a key.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The trimming above works on the raw text, so a final Enter written as the escape \r survives
  // it. Line ends inside the file stay and become keys.
  if (ApplyKeys(text, options, error)) return true;
  error = std::string(value) + ": " + error;
  return false;
}

bool ApplyAdapter(std::string_view value, MachineOptions& options, std::string& error) {
  int16_t driver = AdapterFromName(std::string(value));
  if (driver < 0) {
    error = "unknown adapter '" + std::string(value) + "' (vga, ega, cga, herc, att or pc3270)";
    return false;
  }
  options.Adapter = driver;
  return true;
}

// Whether name ends in ".png", in any case.
bool EndsInPng(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte can have.
  for (size_t i = 0; i < 4; ++i)
    if (char(std::tolower(static_cast<unsigned char>(tail[i]))) != ".png"[i]) return false;
  return true;
}

// The screenshot is always PNG: a name that says otherwise would get bytes
// of another kind than it promises.
bool ApplyScreenshot(std::string_view value, MachineOptions& options, std::string& error) {
  if (value.empty()) {
    error = "--screenshot wants a file name";
    return false;
  }
  if (!EndsInPng(value)) {
    error = "--screenshot writes PNG only: the name must end in .png, not '" + std::string(value) + "'";
    return false;
  }
  options.Screenshot = std::string(value);
  return true;
}

// At most this many pixels across and down: a picture of 256 MiB.
constexpr long MaxScreenshotSide = 8192;

// Both numbers are stored together or not at all. WriteScreenshot takes a width above 0 as the
// sign that a size was asked for, which is why 0 is refused here.
bool ApplyScreenshotSize(std::string_view value, MachineOptions& options, std::string& error) {
  size_t x = value.find_first_of("xX");
  long width = 0, height = 0;
  // The test for a missing x must come first, as the substr calls rely on its position. The split
  // is at the first x, so 640x480x2 leaves "480x2" as the height and is refused.
  if (x == std::string_view::npos || !ParseWhole(value.substr(0, x), 1, MaxScreenshotSide, width) ||
      !ParseWhole(value.substr(x + 1), 1, MaxScreenshotSide, height)) {
    error = "--screenshot-size wants WIDTHxHEIGHT, each from 1 to 8192, not '" + std::string(value) + "'";
    return false;
  }
  options.ScreenshotWidth = int(width);
  options.ScreenshotHeight = int(height);
  return true;
}

// An empty name is accepted and has the effect of no transcript, since StartMachine opens one only
// when the name is not empty. ApplyRecord works the same way.
bool ApplyTranscript(std::string_view value, MachineOptions& options, std::string&) {
  options.Transcript = std::string(value);
  return true;
}

bool ApplyRecord(std::string_view value, MachineOptions& options, std::string&) {
  options.Record = std::string(value);
  return true;
}

bool ApplySvg(std::string_view value, MachineOptions& options, std::string& error) {
  // MachineExit reads an empty name as no picture wanted, so an empty value would otherwise drop
  // the request silently.
  if (value.empty()) {
    error = "--svg wants a file name";
    return false;
  }
  options.Svg = std::string(value);
  return true;
}

bool ApplyCommand(std::string_view value, MachineOptions& options, std::string&) {
  options.Commands.emplace_back(value);
  return true;
}

// Only notes the wish. What --check needs and what it excludes is tested in StartMachine after the
// whole line is parsed, because the other options may still follow.
bool ApplyCheck(std::string_view, MachineOptions& options, std::string&) {
  options.Check = true;
  return true;
}

bool ApplyDrive(std::string_view value, MachineOptions& options, std::string& error) {
  // A value too short to hold a letter and '=' becomes '\0', which fails the letter test below
  // before value[1] is read.
  char letter = value.size() >= 2 ? value[0] : '\0';
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || value[1] != '=' || value.size() < 3) {
    error = "--drive wants X=DIR (a drive letter, '=', a directory), not '" + std::string(value) + "'";
    return false;
  }
  std::string dir(value.substr(2));
  if (!IsDirectory(dir)) {
    error = "--drive " + std::string(1, letter) + ": '" + dir + "' is not a directory";
    return false;
  }
  // Drives has one slot per letter from A: c=/tmp is stored under 'C' - 'A' = 2. Naming a letter
  // again replaces its directory.
  options.Drives[letter - 'A'] = dir;
  return true;
}

bool ApplyPrinter(std::string_view value, MachineOptions& options, std::string& error) {
  // The length is tested first so that the two index reads are in range, and it also refuses an
  // empty path such as "2=".
  if (value.size() < 3 || value[0] < '1' || value[0] > '4' || value[1] != '=') {
    error = "--printer wants N=PATH with N from 1 to 4, not '" + std::string(value) + "'";
    return false;
  }
  // Ports count from 1 and slots from 0, so 2=out.prn goes into slot 1; PrinterPath makes the same
  // shift.
  options.Printers[value[0] - '1'] = std::string(value.substr(2));
  return true;
}

bool ApplyHeap(std::string_view value, MachineOptions& options, std::string& error) {
  long number = 0;
  // StartMachine multiplies the number by 1024 in unsigned arithmetic. The largest value gives
  // 1048576 * 1024 = 1073741824 bytes, which still fits 32 bits; a higher limit has to keep that
  // product in range.
  if (!ParseWhole(value, 1, 1024 * 1024, number)) {
    error = "--heap wants a number of KiB from 1 to 1048576, not '" + std::string(value) + "'";
    return false;
  }
  options.HeapKiB = uint32_t(number);
  return true;
}

bool ApplyThreads(std::string_view value, MachineOptions& options, std::string& error) {
  long number = 0;
  // The message takes its limit from MaxPassThreads, but the help row in OptionTable spells the
  // range out, so a new limit has to be written there as well.
  if (!ParseWhole(value, 1, MaxPassThreads, number)) {
    error = "--threads wants a whole number from 1 to " + std::to_string(MaxPassThreads) + ", not '" +
            std::string(value) + "'";
    return false;
  }
  options.Threads = int(number);
  return true;
}

bool ApplyScale(std::string_view value, MachineOptions& options, std::string& error) {
  long number = 0;
  if (!ParseWhole(value, 1, 8, number)) {
    error = "--scale wants a whole number from 1 to 8, not '" + std::string(value) + "'";
    return false;
  }
  options.Scale = int(number);
  return true;
}

bool ApplyAspect(std::string_view value, MachineOptions& options, std::string& error) {
  // The two words are compared in exact case, and anything else is refused, so the assignment
  // below needs to test for just one of them.
  if (value != "monitor" && value != "square") {
    error = "--aspect wants monitor or square, not '" + std::string(value) + "'";
    return false;
  }
  options.SquarePixels = value == "square";
  return true;
}

bool ApplyFullscreen(std::string_view, MachineOptions& options, std::string&) {
  options.Fullscreen = true;
  return true;
}

// The text is printed by StartMachine once the parse has succeeded, so a bad option elsewhere on
// the line, before or after this one, gives the error instead.
bool ApplyHelp(std::string_view, MachineOptions& options, std::string&) {
  options.ShowHelp = true;
  return true;
}

bool ApplyVersion(std::string_view, MachineOptions& options, std::string&) {
  options.ShowVersion = true;
  return true;
}

// --- The table ------------------------------------------------------------------

// One option of the machine. A new option is one row here and its handler.
struct OptionRow {
  const char* Name;   // long name without the leading "--"
  char Short;         // short name ('h' for -h), 0 for none
  const char* Value;  // what the usage calls its value (--name VALUE or --name=VALUE), nullptr for none
  bool (*Apply)(std::string_view value, MachineOptions& options, std::string& error);
  const char* Help;  // its lines in the usage text, "\n" between them
};

// The order of the rows is the order of the usage text. It also gives long options their codes
// through CodeOf, but nothing else depends on a row's position, so rows can be moved or inserted
// freely.
constexpr OptionRow OptionTable[] = {
    {"headless", 0, nullptr, ApplyHeadless, "no window; keys come only from --keys/--keys-file"},
    {"keys", 0, "TEXT", ApplyKeys,
     "keys typed before any real key: \\e Esc, \\r Enter,\n"
     "\\b Backspace, \\\\ backslash, \\xNN any code, {Up} {Down}\n"
     "{Left} {Right} {C-Up} {C-Down} {C-Left} {C-Right};\n"
     "{Idle} holds the rest back until the program waits\n"
     "for a key (else keys count as typed ahead)"},
    {"keys-file", 0, "FILE", ApplyKeysFile, "the same text read from a file"},
    {"adapter", 0, "NAME", ApplyAdapter, "vga (default), ega, cga, herc, att, pc3270"},
    {"screenshot", 0, "FILE", ApplyScreenshot, "write the graphics screen as PNG when the program ends"},
    {"screenshot-size", 0, "WxH", ApplyScreenshotSize,
     "write the screenshot as the window shows the screen\n"
     "at that size (--aspect applies; without it: the\n"
     "plain screen, pixel for pixel)"},
    {"transcript", 0, "FILE", ApplyTranscript,
     "append a line per message, text screen line and\n"
     "output line"},
    {"record", 0, "FILE", ApplyRecord,
     "append every command given at the prompt to\n"
     "command file FILE"},
    {"svg", 0, "FILE", ApplySvg, "write the graphics screen as SVG when the program ends"},
    {"check", 0, nullptr, ApplyCheck,
     "check the command files given, without drawing (no\n"
     "window); problems as FILE:LINE: MESSAGE, exit code 1\n"
     "when any"},
    {"command", 'e', "LINE", ApplyCommand,
     "run LINE as a command-file line after COMMANDFILE and\n"
     "before the first key; repeatable, run in order"},
    {"drive", 0, "X=DIR", ApplyDrive, "let drive letter X: mean host directory DIR"},
    {"printer", 0, "N=PATH", ApplyPrinter, "where printer port N (1..4) writes (default LPTN.PRN)"},
    {"heap", 0, "KIB", ApplyHeap, "heap budget in KiB (default 600)"},
    {"threads", 0, "N", ApplyThreads,
     "threads that project a large .MP3 file, 1 to 8\n"
     "(default: the cores the program may run on)"},
    {"scale", 0, "N", ApplyScale,
     "window size: N times the screen's width, 1 to 8\n"
     "(default 2 when that fits the desktop)"},
    {"aspect", 0, "SHAPE", ApplyAspect,
     "monitor (default: the 4:3 picture of the adapter's\n"
     "monitor) or square (square pixels)"},
    {"fullscreen", 0, nullptr, ApplyFullscreen, "start full screen (Alt+Enter or F11 toggles)"},
    {"help", 'h', nullptr, ApplyHelp, "show this text"},
    {"version", 'V', nullptr, ApplyVersion, "show the version"},
};

constexpr int OptionCount = int(sizeof OptionTable / sizeof OptionTable[0]);
// getopt_long's code of a long option without a short name: past every character.
constexpr int FirstLongCode = 256;

// The code getopt_long returns for a row: its letter, as 101 for 'e', or else 256 plus the row's
// index, as 257 for --keys at index 1. The two ranges cannot meet, as a letter stays below 256. A
// short name must not be '?' or ':', which getopt_long uses for its own reports.
int CodeOf(int index) {
  char letter = OptionTable[index].Short;
  return letter != 0 ? int(uint8_t(letter)) : FirstLongCode + index;
}

// The inverse of CodeOf, by a search through the table; nullptr for a code that no row has, which
// RefusedOption uses to tell unknown options from known ones.
const OptionRow* RowOfCode(int code) {
  for (int i = 0; i < OptionCount; ++i)
    if (CodeOf(i) == code) return &OptionTable[i];
  return nullptr;
}

// getopt_long's description of the table. A leading "-" hands every word that
// is no option back in its place (code 1), so the command file and the
// options may come in any order; ":" tells a missing value from an unknown
// option.
struct GetoptTable {
  std::string Shorts = "-:";
  std::vector<struct option> Longs;
};

// For the present rows Shorts becomes "-:e:hV": the colon after e says that it takes a value. The
// name pointers in Longs refer to OptionTable, which lives as long as the program.
GetoptTable MakeGetoptTable() {
  GetoptTable table;
  for (int i = 0; i < OptionCount; ++i) {
    const OptionRow& row = OptionTable[i];
    table.Longs.push_back(
        {row.Name, row.Value != nullptr ? required_argument : no_argument, nullptr, CodeOf(i)});
    if (row.Short != 0) {
      table.Shorts += row.Short;
      if (row.Value != nullptr) table.Shorts += ':';
    }
  }
  // getopt_long finds the end of the list by this row of zeros.
  table.Longs.push_back({nullptr, 0, nullptr, 0});
  return table;
}

std::string OptionName(const OptionRow& row) { return std::string("--") + row.Name; }

// What getopt_long refused: code '?' with optopt, for the word before optind.
std::string RefusedOption(int code, const char* word) {
  // optopt holds the code of a known option only when a value was attached to one that takes none,
  // as in --headless=1.
  if (const OptionRow* row = RowOfCode(code)) return "option '" + OptionName(*row) + "' takes no value";
  // A code that is not 0 but has no row is an unknown short letter. For a long name that is
  // unknown or ambiguous optopt is 0, and the name must be taken from the word itself.
  if (code != 0) return std::string("unknown option '-") + char(code) + "'";
  std::string name = word != nullptr ? word : "";
  name = name.substr(0, name.find('='));
  int matches = 0;
  // getopt_long accepts a shortened name that fits one option, so a refused one fits none or
  // several. --s=1 is cut to --s, which begins --screenshot, --screenshot-size, --svg and --scale,
  // and is called ambiguous; --foo begins none and is unknown. The length test keeps a bare "--"
  // from matching every row.
  if (name.size() > 2)
    for (const OptionRow& row : OptionTable) matches += OptionName(row).compare(0, name.size(), name) == 0;
  return (matches > 1 ? "ambiguous option '" : "unknown option '") + name + "'";
}

}  // namespace

bool DecodeKeyScript(std::string_view text, std::string& keys, std::string& error,
                     std::vector<size_t>* holds) {
  // Both results start empty, so text from an earlier call never mixes in. After a failure keys
  // still holds what was decoded before the error, and callers should drop it.
  keys.clear();
  if (holds) holds->clear();
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\\') {
      if (!DecodeEscape(text, i, keys, error)) return false;
    } else if (text.substr(i, 6) == "{Idle}") {
      if (holds) holds->push_back(keys.size());
      i += 6;
    } else if (c == '{') {
      if (!DecodeNamedKey(text, i, keys, error)) return false;
    } else {
      keys.push_back(c);
      ++i;
    }
  }
  return true;
}

bool ParseMachineOptions(int argc, char** argv, MachineOptions& options, std::string& error) {
  // Starts from the defaults, so options of an earlier parse do not linger. After a failed parse
  // the object holds whatever was applied before the error.
  options = MachineOptions();
  GetoptTable table = MakeGetoptTable();
  optind = 0;  // GNU getopt starts afresh, so that the options can be parsed again
  opterr = 0;  // the messages are ours
  for (;;) {
    int code = getopt_long(argc, argv, table.Shorts.c_str(), table.Longs.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      // getopt_long hands a lone "-" back as an ordinary word; it is refused here, and passes as a
      // parameter only after "--".
      if (optarg[0] == '-') {
        error = "unknown option '" + std::string(optarg) + "'";
        return false;
      }
      // optind already points past the word just returned, hence the 1 taken off. 0 can mean "no
      // parameter yet" because argv[0] is the program's name and never a parameter.
      if (options.FirstParam == 0) options.FirstParam = optind - 1;
      options.Params.push_back(optarg);
      continue;
    }
    if (code == '?') {
      error = RefusedOption(optopt, optind > 0 && optind <= argc ? argv[optind - 1] : nullptr);
      return false;
    }
    if (code == ':') {
      const OptionRow* row = RowOfCode(optopt);
      error = "option '" + (row ? OptionName(*row) : std::string("?")) + "' needs a value";
      return false;
    }
    // Handlers of options without a value get an empty text instead of a null pointer, from which
    // a string_view must not be made.
    const OptionRow* row = RowOfCode(code);
    if (row == nullptr || !row->Apply(optarg != nullptr ? optarg : "", options, error)) return false;
  }
  // After "--" every word is a parameter, whatever it starts with.
  for (int i = optind; i < argc; ++i) {
    if (options.FirstParam == 0) options.FirstParam = i;
    options.Params.push_back(argv[i]);
  }
  return true;
}

namespace {

// Where the help of every option starts in the usage text.
constexpr size_t UsageHelpColumn = 25;

// The usage lines of one option: its names, then its help lines, each
// starting in the help column.
std::string UsageOf(const OptionRow& row) {
  std::string names = "  ";
  if (row.Short != 0) names += std::string("-") + row.Short + ", ";
  names += OptionName(row);
  if (row.Value != nullptr) names += std::string(" ") + row.Value;
  std::string lines;
  std::string_view help = row.Help;
  // The first pass runs even for an empty help text, so that the option's names are printed in any
  // case; later passes go on while help lines remain.
  for (bool first = true; first || !help.empty(); first = false) {
    const size_t end = std::min(help.find('\n'), help.size());
    std::string head = first ? names : "";
    // Pads to column 25, but leaves at least one blank after names that reach it. "  --headless"
    // has 12 characters and gets 13 blanks; a continuation line has no names and is 25 blanks.
    head.resize(std::max(UsageHelpColumn, head.size() + 1), ' ');
    lines += head + std::string(help.substr(0, end)) + "\n";
    // Drops the line and its line end. The last line has no line end to drop, and the min keeps
    // the count within the text.
    help.remove_prefix(std::min(end + 1, help.size()));
  }
  return lines;
}

std::string MakeUsage() {
  std::string usage =
      "Usage: globrix [OPTIONS] [COMMANDFILE]\n"
      "       globrix --check [OPTIONS] COMMANDFILE...\n"
      "Interactive world-map viewer. COMMANDFILE is run before the first key is read.\n"
      "\n"
      "Options:\n";
  for (const OptionRow& row : OptionTable) usage += UsageOf(row);
  return usage +
         "\n"
         "Options may stand before or after COMMANDFILE and may be written --opt=value;\n"
         "'--' ends them. Only one command file is run.\n"
         "\n"
         "At the prompt every command is one key: ? shows the help pages, M the\n"
         "settings, W the cursor, Q quits. 'man globrix' tells the keys, the\n"
         "command-file format and the files; USING.md (docs/ in the sources,\n"
         "share/doc/globrix installed) walks through a first session.\n"
         "\n"
         "Exit status:\n"
         "  0       the program quit, or the window was closed\n"
         "  1       a headless run showed an error message; the graphics or its\n"
         "          memory could not be had at the start; a screenshot, SVG\n"
         "          picture, transcript or record line could not be written;\n"
         "          or --check found problems\n"
         "  2       a bad command line (unknown option, bad value)\n"
         "  124     a headless run kept reading keys long after its script\n"
         "  128+N   ended by signal N\n"
         "  other   a runtime error, reported on standard error\n";
}

}  // namespace

// Built at the first call and kept unchanged, so the returned pointer stays valid after the call
// and must not be freed.
const char* MachineUsage() {
  static const std::string usage = MakeUsage();
  return usage.c_str();
}

// Takes either case: 'c' and 'C' both read slot 2. It gives nullptr for a character that is no
// letter and for a letter without --drive. The pointer refers to the text inside Options, so it
// goes stale when Options is parsed anew.
const char* DrivePath(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::string& dir = Options.Drives[letter - 'A'];
  return dir.empty() ? nullptr : dir.c_str();
}

// nullptr for a port outside 1 to 4 and for one without --printer; the caller has to be ready for
// both. The pointer is bound to Options as in DrivePath.
const char* PrinterPath(int port) {
  if (port < 1 || port > 4) return nullptr;
  const std::string& path = Options.Printers[port - 1];
  return path.empty() ? nullptr : path.c_str();
}
