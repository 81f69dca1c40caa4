// The key-script decoder of --keys on arbitrary text.
#include <string>

#include "fuzz_kit.h"
#include "platform/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string keys = "stale", error = "stale";
  bool decoded = DecodeKeyScript(text, keys, error);
  if (decoded) {
    // Each escape or named key stands for at least one character of text.
    fuzzkit::Require(keys.size() <= text.size(), "more keys than characters");
    if (text.find_first_of("\\{") == std::string_view::npos)
      fuzzkit::Require(keys == text, "plain text not taken as it stands");
    // An extended key is 0 and a scan code, so decoding the decoded keys
    // written back as \xNN must give the same keys again.
    std::string again, written, error2;
    static const char Hex[] = "0123456789ABCDEF";
    for (unsigned char c : keys) {
      written += "\\x";
      written += Hex[c >> 4];
      written += Hex[c & 15];
    }
    fuzzkit::Require(DecodeKeyScript(written, again, error2) && again == keys, "\\xNN round trip");
  } else {
    fuzzkit::Require(!error.empty() && error != "stale", "refused without a message");
  }
  return 0;
}
