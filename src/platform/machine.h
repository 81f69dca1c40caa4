// Start of the machine: takes the machine's own options off the command line
// (--headless, --keys, --adapter, ...), opens the display back-end and
// installs the machine's final exit handler (screenshot, transcript).
// Returns normally when the system is to run; --help, --version and a bad
// option end the process here.
#pragma once

void StartMachine(int argc, char** argv);
