// globrix-prn2png FILE.PRN OUT.png: a page preview of an Epson 8-pin
// bit-image byte stream, black dots on white, for users without the printer.
// (printer_to_png.cpp tells what it understands.)
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "printer_to_png.h"
#include "tool_options.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  const char* usage =
      "Usage: globrix-prn2png FILE.PRN OUT.png\n"
      "Renders an 8-pin bit-image printer stream (what the viewer's H command\n"
      "sends to the printer port) as a page preview, black dots on white.\n"
      "\n"
      "  -h, --help     this text\n"
      "  -V, --version  the version\n"
      "\n"
      "Exit codes: 0 done, 1 the stream could not be read, held no graphics or\n"
      "an unknown escape, or the PNG could not be written, 2 a wrong call.\n";
  int code = ParseToolOptions(argc, argv, "globrix-prn2png", usage);
  if (code >= 0) return code;
  if (argc - optind != 2) return ToolUsageError(usage);
  std::vector<std::string> messages;
  int status = PrinterFileToPng(argv[optind], argv[optind + 1], messages);
  for (const std::string& message : messages) std::fprintf(stderr, "globrix-prn2png: %s\n", message.c_str());
  return status;
}
