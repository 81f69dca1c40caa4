// globrix-pic2png FILE.PIC [OUTPREFIX]: writes every screen of a picture file
// as OUTPREFIX-1.png, OUTPREFIX-2.png, ... in the default colours of the mode
// its headers name. OUTPREFIX defaults to FILE without its extension.
// A damaged record stops the tool with a message and exit code 1, after the
// screens before it.
#include <cstdio>
#include <string>
#include <vector>

#include "picture_to_png.h"
#include "platform/file_replace.h"
#include "tool_options.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  const char* usage =
      "Usage: globrix-pic2png FILE.PIC [OUTPREFIX]\n"
      "Writes every screen of a picture file as OUTPREFIX-1.png, OUTPREFIX-2.png, ...\n"
      "(OUTPREFIX defaults to FILE.PIC without its extension) in the default\n"
      "colours of its mode, and prints the names written. A damaged screen\n"
      "stops it, after the screens before it.\n"
      "\n"
      "  -h, --help     this text\n"
      "  -V, --version  the version\n"
      "\n"
      "Exit codes: 0 done, 1 the file could not be read, was damaged or a PNG\n"
      "could not be written, 2 a wrong call.\n";
  int code = ParseToolOptions(argc, argv, "globrix-pic2png", usage);
  if (code >= 0) return code;
  int operands = argc - optind;
  if (operands < 1 || operands > 2) return ToolUsageError(usage);
  std::string path = argv[optind];
  std::string prefix = operands == 2 ? argv[optind + 1] : DefaultPrefix(path);
  std::vector<std::string> written;
  std::string message;
  int status = PictureFileToPngs(path, prefix, written, message);
  for (const std::string& out : written) std::printf("%s\n", out.c_str());
  if (!message.empty()) std::fprintf(stderr, "globrix-pic2png: %s\n", message.c_str());
  return status;
}
