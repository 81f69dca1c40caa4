// Parsing of the machine's command-line options. Everything here runs before
// the system starts, so a bad option can end the process with nothing shown.
#include "platform/options.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/graph_internal.h"

MachineOptions Options;

namespace {

struct NamedKey {
  const char* Name;  // text between the braces
  uint8_t Scan;      // scan code that follows the 0
};

constexpr NamedKey NamedKeys[] = {
    {"Up", 72},      {"Down", 80},      {"Left", 75},      {"Right", 77},
    {"C-Up", 141},   {"C-Down", 145},   {"C-Left", 115},   {"C-Right", 116},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one backslash escape starting at text[i] == '\\'; advances i.
bool DecodeEscape(std::string_view text, size_t& i, std::string& keys, std::string& error) {
  if (i + 1 >= text.size()) {
    error = "a backslash at the end of the key script";
    return false;
  }
  char c = text[i + 1];
  switch (c) {
    case 'e': keys.push_back('\x1b'); i += 2; return true;
    case 'r': keys.push_back('\r'); i += 2; return true;
    case 'b': keys.push_back('\b'); i += 2; return true;
    case '\\': keys.push_back('\\'); i += 2; return true;
    case 'x': {
      int hi = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      int lo = i + 3 < text.size() ? HexDigit(text[i + 3]) : -1;
      if (hi < 0 || lo < 0) {
        error = "\\x needs two hexadecimal digits in the key script";
        return false;
      }
      keys.push_back(char(hi * 16 + lo));
      i += 4;
      return true;
    }
    default:
      error = std::string("unknown escape \\") + c + " in the key script";
      return false;
  }
}

// Decodes "{Name}" starting at text[i] == '{'; advances i.
bool DecodeNamedKey(std::string_view text, size_t& i, std::string& keys, std::string& error) {
  size_t close = text.find('}', i);
  if (close == std::string_view::npos) {
    error = "a '{' without '}' in the key script";
    return false;
  }
  std::string_view name = text.substr(i + 1, close - i - 1);
  for (const NamedKey& k : NamedKeys) {
    if (name == k.Name) {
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
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

bool ParseDrive(std::string_view value, MachineOptions& options, std::string& error) {
  char letter = value.size() >= 2 ? value[0] : '\0';
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || value[1] != '=' || value.size() < 3) {
    error = "--drive wants X=DIR (a drive letter, '=', a directory), not '" +
            std::string(value) + "'";
    return false;
  }
  std::string dir(value.substr(2));
  if (!IsDirectory(dir)) {
    error = "--drive " + std::string(1, letter) + ": '" + dir + "' is not a directory";
    return false;
  }
  options.Drives[letter - 'A'] = dir;
  return true;
}

bool ParsePrinter(std::string_view value, MachineOptions& options, std::string& error) {
  if (value.size() < 3 || value[0] < '1' || value[0] > '4' || value[1] != '=') {
    error = "--printer wants N=PATH with N from 1 to 4, not '" + std::string(value) + "'";
    return false;
  }
  options.Printers[value[0] - '1'] = std::string(value.substr(2));
  return true;
}

// Applies one option that takes a value.
bool ApplyValue(std::string_view name, std::string_view value, MachineOptions& options,
                std::string& error) {
  long number = 0;
  if (name == "--keys") {
    std::string keys;
    std::vector<size_t> holds;
    if (!DecodeKeyScript(value, keys, error, &holds)) return false;
    for (size_t h : holds) options.KeyHolds.push_back(options.Keys.size() + h);
    options.Keys += keys;
  } else if (name == "--keys-file") {
    std::string text;
    if (!ReadWholeFile(std::string(value), text)) {
      error = "cannot read the key file '" + std::string(value) + "'";
      return false;
    }
    // A key file usually ends with a line end that its writer did not mean as a key.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string keys;
    std::vector<size_t> holds;
    if (!DecodeKeyScript(text, keys, error, &holds)) {
      error = std::string(value) + ": " + error;
      return false;
    }
    for (size_t h : holds) options.KeyHolds.push_back(options.Keys.size() + h);
    options.Keys += keys;
  } else if (name == "--adapter") {
    int16_t driver = AdapterFromName(std::string(value));
    if (driver < 0) {
      error = "unknown adapter '" + std::string(value) +
              "' (vga, ega, cga, herc, att or pc3270)";
      return false;
    }
    options.Adapter = driver;
  } else if (name == "--screenshot") {
    options.Screenshot = std::string(value);
  } else if (name == "--transcript") {
    options.Transcript = std::string(value);
  } else if (name == "--drive") {
    return ParseDrive(value, options, error);
  } else if (name == "--printer") {
    return ParsePrinter(value, options, error);
  } else if (name == "--heap") {
    if (!ParseWhole(value, 1, 1024 * 1024, number)) {
      error = "--heap wants a number of KiB from 1 to 1048576, not '" + std::string(value) + "'";
      return false;
    }
    options.HeapKiB = uint32_t(number);
  } else if (name == "--scale") {
    if (!ParseWhole(value, 1, 8, number)) {
      error = "--scale wants a whole number from 1 to 8, not '" + std::string(value) + "'";
      return false;
    }
    options.Scale = int(number);
  } else if (name == "--aspect") {
    if (value != "monitor" && value != "square") {
      error = "--aspect wants monitor or square, not '" + std::string(value) + "'";
      return false;
    }
    options.SquarePixels = value == "square";
  } else {
    error = "unknown option '" + std::string(name) + "'";
    return false;
  }
  return true;
}

bool TakesValue(std::string_view name) {
  static constexpr const char* Valued[] = {"--keys", "--keys-file", "--adapter",
                                           "--screenshot", "--transcript", "--drive",
                                           "--printer", "--heap", "--scale",
                                           "--aspect"};
  for (const char* v : Valued)
    if (name == v) return true;
  return false;
}

}  // namespace

bool DecodeKeyScript(std::string_view text, std::string& keys, std::string& error,
                     std::vector<size_t>* holds) {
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
  options = MachineOptions();
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (word == "--") {
      options.FirstParam = i + 1 < argc ? i + 1 : 0;
      return true;
    }
    if (word.size() < 2 || word.substr(0, 2) != "--") {
      // The first word that is not an option starts the system's parameters.
      options.FirstParam = i;
      return true;
    }
    std::string_view name = word;
    std::string_view value;
    bool hasValue = false;
    size_t eq = word.find('=');
    if (eq != std::string_view::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
      hasValue = true;
    }
    if (name == "--headless" || name == "--fullscreen" || name == "--help" ||
        name == "--version") {
      if (hasValue) {
        error = "option '" + std::string(name) + "' takes no value";
        return false;
      }
      if (name == "--headless") options.Headless = true;
      if (name == "--fullscreen") options.Fullscreen = true;
      if (name == "--help") options.ShowHelp = true;
      if (name == "--version") options.ShowVersion = true;
      continue;
    }
    if (!TakesValue(name)) {
      error = "unknown option '" + std::string(name) + "'";
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= argc) {
        error = "option '" + std::string(name) + "' needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (!ApplyValue(name, value, options, error)) return false;
  }
  return true;
}

const char* MachineUsage() {
  return "Usage: globrix [OPTIONS] [COMMANDFILE]\n"
         "Interactive world-map viewer. COMMANDFILE is run before the first key is read.\n"
         "\n"
         "Options:\n"
         "  --headless           no window; keys come only from --keys/--keys-file\n"
         "  --keys TEXT          keys typed before any real key: \\e Esc, \\r Enter,\n"
         "                       \\b Backspace, \\\\ backslash, \\xNN any code, {Up} {Down}\n"
         "                       {Left} {Right} {C-Up} {C-Down} {C-Left} {C-Right};\n"
         "                       {Idle} holds the rest back until the program waits\n"
         "                       for a key (else keys count as typed ahead)\n"
         "  --keys-file FILE     the same text read from a file\n"
         "  --adapter NAME       vga (default), ega, cga, herc, att, pc3270\n"
         "  --screenshot FILE    write the graphics screen as PNG when the program ends\n"
         "  --transcript FILE    append a line per message, text screen line and output line\n"
         "  --drive X=DIR        let drive letter X: mean host directory DIR\n"
         "  --printer N=PATH     where printer port N (1..4) writes (default LPTN.PRN)\n"
         "  --heap KIB           heap budget in KiB (default 600)\n"
         "  --scale N            window size: N times the screen's width, 1 to 8\n"
         "                       (default 2 when that fits the desktop)\n"
         "  --aspect SHAPE       monitor (default: the 4:3 picture of the adapter's\n"
         "                       monitor) or square (square pixels)\n"
         "  --fullscreen         start full screen (Alt+Enter or F11 toggles)\n"
         "  --help               show this text\n"
         "  --version            show the version\n";
}

const char* DrivePath(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::string& dir = Options.Drives[letter - 'A'];
  return dir.empty() ? nullptr : dir.c_str();
}

const char* PrinterPath(int port) {
  if (port < 1 || port > 4) return nullptr;
  const std::string& path = Options.Printers[port - 1];
  return path.empty() ? nullptr : path.c_str();
}
