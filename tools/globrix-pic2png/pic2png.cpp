// globrix-pic2png FILE.PIC [OUTPREFIX]: writes every screen of a picture file
// as OUTPREFIX-1.png, OUTPREFIX-2.png, ... in the default colours of the mode
// its headers name. OUTPREFIX defaults to FILE without its extension.
// A damaged record stops the tool with a message and exit code 1, after the screens before it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture_to_png.h"

int main(int argc, char** argv) {
  const char* usage = "usage: globrix-pic2png FILE.PIC [OUTPREFIX]\n"
                      "Writes every screen of a picture file as OUTPREFIX-1.png, OUTPREFIX-2.png, ...\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string path = argv[1];
  std::string prefix = argc == 3 ? argv[2] : DefaultPrefix(path);
  std::vector<std::string> written;
  std::string message;
  int status = PictureFileToPngs(path, prefix, written, message);
  for (const std::string& out : written) std::printf("%s\n", out.c_str());
  if (!message.empty()) std::fprintf(stderr, "globrix-pic2png: %s\n", message.c_str());
  return status;
}
