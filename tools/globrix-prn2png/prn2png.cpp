// globrix-prn2png FILE.PRN OUT.png: a page preview of an Epson 8-pin
// bit-image byte stream, black dots on white, for users without the printer.
// (printer_to_png.cpp tells what it understands.)
#include <cstdio>
#include <cstring>
#include <string>

#include "printer_to_png.h"

int main(int argc, char** argv) {
  const char* usage = "usage: globrix-prn2png FILE.PRN OUT.png\n"
                      "Renders an 8-pin bit-image printer stream as a page preview.\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string message;
  int status = PrinterFileToPng(argv[1], argv[2], message);
  if (!message.empty()) std::fprintf(stderr, "globrix-prn2png: %s\n", message.c_str());
  return status;
}
