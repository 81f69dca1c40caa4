// The word and number readers on arbitrary CommandBuffer contents, as a
// command file line reaches them (non-interactive). The first byte chooses,
// bit by bit, whether each read is NextWord or ReadNumber.
#include <cmath>
#include <cstring>
#include <limits>

#include "control/arguments.h"
#include "control/settings.h"
#include "fuzz_kit.h"
#include "platform/graph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::StartScreen(VGA);
  if (size == 0) return 0;
  uint8_t choices = data[0];
  std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  Settings.Interactive = false;
  Settings.CommandBuffer = line;
  Settings.ReadPos = 1;
  const int length = Settings.CommandBuffer.Length();
  fuzzkit::Require(length <= 255 && length == int(std::min<size_t>(line.size(), 255)), "buffer cut to 255");
  // Every read moves on, so a line of 255 characters is used up in 256 reads.
  for (int read = 0; read < 300 && Settings.ReadPos <= length; ++read) {
    int16_t before = Settings.ReadPos;
    if (choices & (1u << (read % 8))) {
      float value = ReadNumber();
      fuzzkit::Require(!std::isnan(value), "ReadNumber gave NaN");
      fuzzkit::Require(std::fabs(value) <= std::numeric_limits<float>::max(), "ReadNumber gave an infinity");
    } else {
      String255 word = NextWord();
      fuzzkit::Require(word.View().find(' ') == std::string_view::npos, "a word holds a blank");
      if (!word.Empty()) {
        std::string_view taken =
            Settings.CommandBuffer.View().substr(size_t(Settings.ReadPos - 1 - word.Length()), word.Length());
        fuzzkit::Require(taken == word.View(), "the word is not the text just read");
      }
    }
    fuzzkit::Require(Settings.ReadPos > before, "a read made no progress");
    fuzzkit::Require(Settings.ReadPos >= 1 && Settings.ReadPos <= 257, "ReadPos out of reach");
  }
  fuzzkit::Require(Settings.ReadPos > length, "the line was not used up");
  // Past the end every reader answers nothing, however often it is asked.
  for (int read = 0; read < 600; ++read) {
    fuzzkit::Require(NextWord().Empty(), "a word past the end");
    fuzzkit::Require(ReadNumber() == NoNumber, "a number past the end");
  }
  fuzzkit::Require(Settings.ReadPos <= 257, "ReadPos ran away past the end");
  return 0;
}
