// The command line of a companion tool that takes only --help and
// --version besides its file names, parsed GNU style by getopt_long:
// options anywhere, "--" ends them, --opt=value, unknown options refused.
#pragma once

#include <getopt.h>

#include <cstdio>
#include <string>

#include "globrix_version.h"

// Returns -1 when the tool goes on with its operands argv[optind..argc-1],
// otherwise the exit code: 0 after --help (usage on stdout) or --version,
// 2 after an unknown option (a message and a hint on stderr).
inline int ParseToolOptions(int argc, char** argv, const char* tool, const char* usage) {
  static const option LongOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  optind = 1;
  int letter = 0;
  while ((letter = getopt_long(argc, argv, "hV", LongOptions, nullptr)) != -1) {
    if (letter == 'h') {
      std::fputs(usage, stdout);
      return 0;
    }
    if (letter == 'V') {
      std::printf("%s %s\n", tool, GlobrixVersion);
      return 0;
    }
    // An unknown long option leaves optopt 0; a short one is optopt.
    std::string word = optopt == 0 ? argv[optind - 1] : std::string("-") + char(optopt);
    std::fprintf(stderr, "%s: unknown option %s\nTry '%s --help'.\n", tool,
                 word.substr(0, word.find('=')).c_str(), tool);
    return 2;
  }
  return -1;
}

// A wrong number of operands: the usage on stderr, exit code 2.
inline int ToolUsageError(const char* usage) {
  std::fputs(usage, stderr);
  return 2;
}
