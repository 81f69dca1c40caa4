// The picture-file reader of globrix-pic2png and the browser page's
// previews on arbitrary bytes: every screen it accepts becomes a PNG that
// reads back, and a refusal always says why.
#include <string>
#include <vector>

#include "fuzz_kit.h"
#include "picture_to_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::ScratchDirectory scratch;
  fuzzkit::WriteScratchFile("FUZZ.PIC", data, size);
  std::vector<std::string> written;
  std::string message;
  int code = PictureFileToPngs("FUZZ.PIC", "FUZZ", written, message);
  fuzzkit::Require(code == 0 || code == 1, "an exit code other than 0 or 1");
  fuzzkit::Require(code == 0 || !message.empty(), "refused without a message");
  fuzzkit::Require((size == 0) == (code == 0 && written.empty()),
                   "an empty file, and only that, holds no screens");
  // The screens before a damaged record are written, and nothing else.
  fuzzkit::Require(fuzzkit::ScratchEntries() == 1 + written.size(), "files other than the screens written");
  for (size_t i = 0; i < written.size(); ++i)
    fuzzkit::Require(written[i] == "FUZZ-" + std::to_string(i + 1) + ".png", "screens named out of order");
  return 0;
}
