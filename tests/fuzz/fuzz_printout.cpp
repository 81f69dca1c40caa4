// The printout reader of globrix-prn2png and the browser page's previews on
// arbitrary bytes: a preview is written or a message says why not.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fuzz_kit.h"
#include "printer_to_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::ScratchDirectory scratch;
  fuzzkit::WriteScratchFile("FUZZ.PRN", data, size);
  std::vector<std::string> messages;
  int code = PrinterFileToPng("FUZZ.PRN", "FUZZ.png", messages);
  fuzzkit::Require(code == 0 || code == 1, "an exit code other than 0 or 1");
  struct stat info {};
  bool previewed = stat("FUZZ.png", &info) == 0;
  fuzzkit::Require(previewed == (code == 0), "a preview written exactly when the reader succeeds");
  fuzzkit::Require(!previewed || info.st_size > 0, "an empty preview");
  fuzzkit::Require(code == 0 || !messages.empty(), "refused without a message");
  fuzzkit::Require(fuzzkit::ScratchEntries() == (previewed ? 2u : 1u),
                   "files other than the preview written");
  return 0;
}
