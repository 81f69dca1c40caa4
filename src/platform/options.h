// The machine's own command-line options (--headless, --keys, ...), parsed
// once by StartMachine. Internal to src/platform and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MachineOptions {
  bool Headless = false;            // --headless: no window even when a display exists
  std::string Keys;                 // scripted keys, escapes already decoded
  std::vector<size_t> KeyHolds;     // positions in Keys where {Idle} stood
  int16_t Adapter = -1;             // --adapter as a driver number, -1 for the default
  std::string Screenshot;           // --screenshot FILE, empty when not asked for
  int ScreenshotWidth = 0;          // --screenshot-size WxH: as the window shows it at
  int ScreenshotHeight = 0;         // that size; 0 for the plain screen
  std::string Transcript;           // --transcript FILE, empty when not asked for
  std::string Record;               // --record FILE: commands given at the prompt, appended
  std::string Svg;                  // --svg FILE: the screen as SVG at the end, empty when not asked for
  bool Check = false;               // --check: the parameters are command files to check
  std::string Drives[26];           // --drive X=DIR, host directory per letter A..Z
  std::string Printers[4];          // --printer N=PATH, empty for the default
  uint32_t HeapKiB = 600;           // --heap KIB, the heap budget
  int Threads = 0;                  // --threads N for a large file's first pass, 0 for the cores
  int Scale = 0;                    // --scale N, 0 lets the window choose
  bool SquarePixels = false;        // --aspect square: pixels square, not the monitor's 4:3 shape
  bool Fullscreen = false;          // --fullscreen: the window starts full screen
  bool ShowHelp = false;            // --help given
  bool ShowVersion = false;         // --version given
  int FirstParam = 0;               // argv index of the first system parameter (0: none)
  std::vector<std::string> Params;  // the system's parameters in order (the command file first)

  std::vector<std::string> Commands;  // -e/--command LINE: command-file lines, in order
};

// Options in force, filled by ParseMachineOptions through StartMachine.
extern MachineOptions Options;

// Decodes a --keys text (\e \r \b \\ \xNN, {Up} ... {C-Right}) into key codes.
// False with a message in error for malformed input.
bool DecodeKeyScript(std::string_view text, std::string& keys, std::string& error,
                     std::vector<size_t>* holds = nullptr);

// Parses argv into options, GNU style: options and parameters in any order,
// "--" ends the options, --opt=value or --opt value, -h and -V. Any other
// word starting with "-" before "--" is an unknown option. False with a
// message in error for a bad option or value. A --keys-file is read here.
bool ParseMachineOptions(int argc, char** argv, MachineOptions& options, std::string& error);

// The usage text of --help.
const char* MachineUsage();

// Host directory that drive letter (A..Z, either case) is mapped to, or
// nullptr when the drive is not mapped.
const char* DrivePath(char letter);

// Where printer port 1..4 writes (--printer), or nullptr for the default.
const char* PrinterPath(int port);
