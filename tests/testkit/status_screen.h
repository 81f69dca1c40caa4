// The status screen's lines as the transcript records them, shared by the
// unit test of the M command and the runs of the whole program.
#pragma once

#include <string>
#include <vector>

namespace testkit {

constexpr const char* StatusTitle = "GLOBRIX 2.0 (coprocessor version)";  // the screen's first line
constexpr const char* PauseLine = "Hit any key to continue...";           // every text screen's last

// The status screen right after the start on VGA, with no configuration
// file and no fast trig table: every setting at its default.
inline const std::vector<std::string> StartUpStatusScreen = {
    StatusTitle,
    "",
    "Projection: Mercator",
    "Window (lat/lon): -80:00:00/-200:00:00 .. 80:00:00/200:00:00",
    "Grid intervals (lat/lon): 20:00:00/20:00:00 (on)",
    "Adaptive scaling off",
    "List of map files: EMPTY.LST",
    "Screen file      : SCREEN.PIC",
    "Not using fast trig table",
    "",
    "Colour palette: 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63",
    "Current colours are (available: 0..15):",
    "drawing: 15; grid: -15; border: 15; background: 0",
    "",
    "Printer port     : 1; overprintings: 1",
    "",
    "Directories used for",
    "command files: current",
    "   list files: current",
    "picture files: current",
    "    map files: current",
    PauseLine,
};

}  // namespace testkit
