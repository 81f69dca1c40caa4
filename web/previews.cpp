// What the page calls to preview the files GLOBRIX wrote: the same code as
// globrix-pic2png and globrix-prn2png, writing PNGs into the in-memory file
// system. Each returns 0 or 1 as the tool would; the PNG names (one a line)
// or the tool's message are left for the page in the file at report.
#include <cstdio>
#include <string>
#include <vector>

#include "picture_to_png.h"
#include "printer_to_png.h"

namespace {

void WriteReport(const char* report, const std::string& text) {
  if (std::FILE* f = std::fopen(report, "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int GlobrixPreviewPicture(const char* path, const char* prefix, const char* report) {
  std::vector<std::string> written;
  std::string message;
  int status = PictureFileToPngs(path, prefix, written, message);
  std::string text;
  for (const std::string& out : written) text += out + "\n";
  if (!message.empty()) text += "globrix-pic2png: " + message + "\n";
  WriteReport(report, text);
  return status;
}

extern "C" int GlobrixPreviewPrinter(const char* path, const char* output, const char* report) {
  std::vector<std::string> messages;
  int status = PrinterFileToPng(path, output, messages);
  std::string text;
  for (const std::string& message : messages) text += "globrix-prn2png: " + message + "\n";
  WriteReport(report, text);
  return status;
}
