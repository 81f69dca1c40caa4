// Argument readers and the shared text and file-name helpers. Every command,
// the configuration reader, command files and the map reader split their
// lines with NextWord and ReadNumber on Settings.CommandBuffer.
#include "control/arguments.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "control/recorder.h"
#include "control/settings.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "screen/console.h"

namespace {

constexpr char Blank = ' ';
char UpperCase(char c) { return char(UpperKey(uint8_t(c))); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits from text at i; false when there is none.
bool SkipDigits(std::string_view text, size_t& i) {
  size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > start;
}

// True when the mantissa has a digit other than 0.
bool HasNonZeroDigit(std::string_view mantissa) {
  for (char c : mantissa)
    if (c >= '1' && c <= '9') return true;
  return false;
}

// The decimal form: [+|-] digits [. digits] [(E|e) [+|-] digits], nothing
// else. Values too large for a single are refused; values too small for one
// become 0.
bool ConvertDecimal(std::string_view text, double& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissaStart = i;
  if (!SkipDigits(text, i)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!SkipDigits(text, i)) return false;
  }
  size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!SkipDigits(text, i)) return false;
  }
  if (i != text.size()) return false;

  // strtod in the C locale (the program never sets another) reads the form
  // checked above and rounds correctly with every C library; the word is at
  // most 255 characters. A value too large for a double comes back infinite
  // and is refused below; one too small for a double counts as plain 0.
  char digits[256];
  size_t length = text.size() < sizeof digits ? text.size() : sizeof digits - 1;
  text.copy(digits, length);
  digits[length] = '\0';
  double parsed = std::strtod(digits, nullptr);
  // An underflow may come back as -0 ("-1E-400"): it counts as plain 0.
  if (parsed == 0.0 && HasNonZeroDigit(text.substr(mantissaStart, mantissaEnd - mantissaStart))) parsed = 0.0;
  if (!(parsed <= double(std::numeric_limits<float>::max()) &&
        parsed >= -double(std::numeric_limits<float>::max()))) {
    return false;
  }
  value = parsed;
  return true;
}

// degrees:minutes or degrees:minutes:seconds; a leading "-" negates the
// whole value, a sign inside a part applies to that part only.
bool ConvertDegrees(std::string_view text, double& value) {
  bool negate = false;
  if (!text.empty() && text[0] == '-') {
    negate = true;
    text.remove_prefix(1);
  }
  double degrees = 0.0;
  double minutes = 0.0;
  double seconds = 0.0;
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  if (!ConvertDecimal(text.substr(0, colon), degrees)) return false;
  text.remove_prefix(colon + 1);
  if (!text.empty()) {
    colon = text.find(':');
    if (colon != std::string_view::npos) {
      if (!ConvertDecimal(text.substr(0, colon), minutes)) return false;
      text.remove_prefix(colon + 1);
      if (!text.empty() && !ConvertDecimal(text, seconds)) return false;
    } else if (!ConvertDecimal(text, minutes)) {
      return false;
    }
  }
  double result = degrees + minutes / 60.0 + seconds / 3600.0;
  if (negate) result = -result;
  if (!(result <= double(std::numeric_limits<float>::max()) &&
        result >= -double(std::numeric_limits<float>::max()))) {
    return false;
  }
  value = result;
  return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

String255 NextWord() {
  String255& buffer = Settings.CommandBuffer;
  int16_t length = int16_t(buffer.Length());
  if (Settings.ReadPos < 1) Settings.ReadPos = 1;
  while (Settings.ReadPos <= length && buffer.At(Settings.ReadPos) == Blank) ++Settings.ReadPos;
  int16_t start = Settings.ReadPos;
  while (Settings.ReadPos <= length && buffer.At(Settings.ReadPos) != Blank) ++Settings.ReadPos;
  String255 word;
  if (Settings.ReadPos > start) {
    word = buffer.View().substr(size_t(start - 1), size_t(Settings.ReadPos - start));
  } else if (Settings.ReadPos <= String255::Capacity() + 1) {
    // Nothing but blanks was left; the position still moves on, but stays
    // within reach of the 16-bit field however often this is called.
    ++Settings.ReadPos;
  }
  return word;
}

bool ReadArgument(String255& text, int maxLength) {
  if (maxLength < 1) maxLength = 1;
  if (maxLength > 255) maxLength = 255;
  if (Settings.Interactive) {
    bool ended = ReadLine(text, uint8_t(maxLength));
    if (ended) RecordAnswer(text.View());
    return ended;
  }
  text = NextWord();
  if (text.Length() > maxLength) text.Len = uint8_t(maxLength);
  return true;
}

float ReadNumber() {
  String255 word = NextWord();
  if (word.Empty()) return NoNumber;
  std::string_view text = word.View();
  double value = 0.0;
  bool converted =
      text.find(':') == std::string_view::npos ? ConvertDecimal(text, value) : ConvertDegrees(text, value);
  if (!converted) {
    ShowError("ERROR: real number expected");
    return NoNumber;
  }
  return float(value);
}

void HitAnyKey() {
  GotoXY(50, 25);
  TextWrite("Hit any key to continue... ");
  char key = UpperCase(char(ReadWholeKey()));
  Settings.Interrupted = key == 'Q' || key == char(KeyEsc) || key == char(KeyCtrlC);
}

void ListMatchingFiles(std::string_view pattern) {
  SearchRec found{};
  int16_t result = FindFirst(pattern, faReadOnly | faHidden | faArchive, found);
  int written = 0;
  while (result == IoOk) {
    String255 entry;
    for (int pad = found.Name.Length(); pad < 15; ++pad) entry.Append(Blank);
    entry.Append(found.Name.View());
    entry.Append("   ");
    TextWrite(entry.View());
    ++written;
    if (written % 4 == 0) TextWriteLn();
    result = FindNext(found);
  }
  FindClose(found);
  TextWriteLn();
}

String255 TrimmedUpper(std::string_view text) {
  while (!text.empty() && text.front() == Blank) text.remove_prefix(1);
  while (!text.empty() && text.back() == Blank) text.remove_suffix(1);
  String255 result = text;
  for (int i = 0; i < result.Length(); ++i) result[i] = UpperCase(result[i]);
  return result;
}

// Drive and directories are dropped from the name; the machine takes "/" as
// a directory separator too, so it is dropped like "\".
String255 PlaceInDirectory(std::string_view directory, std::string_view fileName) {
  size_t colon = fileName.find(':');
  if (colon != std::string_view::npos) fileName.remove_prefix(colon + 1);
  for (;;) {
    size_t cut = std::string_view::npos;
    for (size_t i = 0; i < fileName.size(); ++i) {
      if (IsSeparator(fileName[i])) {
        cut = i;
        break;
      }
    }
    if (fileName.empty() || cut == std::string_view::npos) break;
    fileName.remove_prefix(cut + 1);
  }
  String255 result = directory;
  result.Append(fileName);
  return result;
}

bool HasExtension(std::string_view fileName) {
  for (size_t i = fileName.size(); i > 0; --i) {
    if (IsSeparator(fileName[i - 1])) {
      fileName.remove_prefix(i);
      break;
    }
  }
  return fileName.find('.') != std::string_view::npos;
}
