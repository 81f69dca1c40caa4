// The recorder sits with the dispatcher: the command character is what the
// dispatcher was given, and the argument readers hand over each answer as
// they take it, so no key stroke is interpreted twice.
#include "control/recorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/settings.h"
#include "platform/command_record.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "screen/screen_state.h"

namespace {

// A number that every reader takes for no value, without a message.
constexpr char NoValueWord[] = "9999.9";

struct RecorderState {
  bool Open;           // a line is being gathered
  bool Comment;        // the command only shows something: a comment line
  bool Quit;           // the quit command: kept only when it was confirmed
  String255 Line;      // the line so far
  uint8_t KeptLength;  // Line's length up to its last given answer
  bool Clears;         // the command clears the message line wherever it runs (N, H, E)
  bool MessageLeft;    // the replay may still show a text on the message line
};

RecorderState Recorder;

void Append(std::string_view word) {
  if (!Recorder.Open) return;
  Recorder.Line.Append(' ');
  Recorder.Line.Append(word);
}

// The fewest significant digits whose decimal reads back as the same
// single (9 always do), as "d.ddde+X"; read back as ReadNumber reads.
void ShortestScientific(float value, char* text, size_t size) {
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, size, "%.*e", digits - 1, double(value));
    if (float(std::strtod(text, nullptr)) == value) return;
  }
}

// "0." with zeros zeros and then the digits.
void PlainFraction(const char* sign, int zeros, const char* digits, char* text, size_t size) {
  int n = std::snprintf(text, size, "%s0.", sign);
  for (int i = 0; i < zeros && n + 1 < int(size); ++i) text[n++] = '0';
  std::snprintf(text + n, size - size_t(n), "%s", digits);
}

// The shortest decimal that reads back as the same single: its fewest
// digits, in plain form or with an exponent, whichever is shorter (plain
// on a tie; a whole number in plain form is written exactly). Written with
// the C library alone, so every build writes the same text.
void FormatValue(float value, char* text, size_t size) {
  char scientific[32];
  if (!std::isfinite(value) || size < sizeof scientific) {
    std::snprintf(text, size, "%.9g", double(value));
    return;
  }
  ShortestScientific(value, scientific, sizeof scientific);
  const char* sign = std::signbit(value) ? "-" : "";
  char mantissa[16];  // the significant digits, without sign and point
  int count = 0;
  const char* p = scientific + (*sign ? 1 : 0);
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p != '.' && count < int(sizeof mantissa) - 1) mantissa[count++] = *p;
  mantissa[count] = '\0';
  int exponent = std::atoi(p + 1);
  char plain[64];
  if (exponent >= count - 1)
    std::snprintf(plain, sizeof plain, "%s%.0f", sign, std::fabs(double(value)));
  else if (exponent >= 0)
    std::snprintf(plain, sizeof plain, "%s%.*s.%s", sign, exponent + 1, mantissa, mantissa + exponent + 1);
  else
    PlainFraction(sign, -exponent - 1, mantissa, plain, sizeof plain);
  char withExponent[32];
  std::snprintf(withExponent, sizeof withExponent, "%s%c%s%se%c%02d", sign, mantissa[0], count > 1 ? "." : "",
                mantissa + 1, exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  const char* best = std::strlen(plain) <= std::strlen(withExponent) ? plain : withExponent;
  size_t length = std::strlen(best) < size ? std::strlen(best) : size - 1;
  std::memcpy(text, best, length);
  text[length] = '\0';
}

}  // namespace

bool RecordCommand(uint8_t command) {
  if (!Settings.Interactive || !RecordingCommands()) return false;
  // At the prompt every command starts on a clear message line; a command
  // file goes on with what the last line left there, which a saved or
  // erased screen, and the last screen, would keep. N without a name
  // clears it and does nothing else.
  const bool quit = command == 'Q' || command == KeyEsc || command == KeyCtrlC;
  const bool keepsScreen = quit || command == 'S' || command == 'E';
  if (Recorder.MessageLeft && keepsScreen) {
    RecordCommandLine("; the message line is cleared, as at the prompt:");
    RecordCommandLine("N");
    Recorder.MessageLeft = false;
  }
  Recorder.Open = true;
  Recorder.Comment = command == '?' || command == 'M' || command == 'W';
  Recorder.Quit = quit;
  Recorder.Clears = command == 'N' || command == 'H' || command == 'E';
  Recorder.Line.Clear();
  if (Recorder.Comment) {
    Recorder.Line.Append("; ");
    Recorder.Line.Append(char(command));
  } else if (Recorder.Quit) {
    Recorder.Line.Append('Q');
  } else if (command == KeyEnter || command == ';') {
    Recorder.Open = false;  // does nothing at the prompt
  } else if (command == ' ') {
    // An empty line is the blank command.
  } else if (command > ' ' && command < 127) {
    Recorder.Line.Append(char(command));
  } else {
    char text[48];
    std::snprintf(text, sizeof text, "; unknown command, key code %u", unsigned(command));
    Recorder.Line.Append(text);
    Recorder.Comment = true;
  }
  Recorder.KeptLength = Recorder.Line.Len;
  return true;
}

void RecordAnswer(std::string_view text) {
  if (!Recorder.Open || Recorder.Comment) return;
  if (text.empty()) return;
  Append(text);
  Recorder.KeptLength = Recorder.Line.Len;
}

void RecordValue(float value) {
  if (!Recorder.Open || Recorder.Comment) return;
  if (!(value < 9999.0f)) {
    Append(NoValueWord);  // dropped again when no answer follows
    return;
  }
  char text[32];
  FormatValue(value, text, sizeof text);
  Append(text);
  Recorder.KeptLength = Recorder.Line.Len;
}

void FinishRecordedCommand() {
  if (!Recorder.Open) return;
  Recorder.Open = false;
  if (Recorder.Quit && !Settings.QuitRequested) return;
  Recorder.Line.Len = Recorder.KeptLength;
  RecordCommandLine(Recorder.Line.View());
  // At the prompt the message line is cleared before every command; in the
  // replay only N, H and E clear it, and a comment line does nothing at all,
  // so a message stays there through the other commands until the N that
  // comes before the next command keeping the screen.
  const bool shown = Screen.MessageSave != nullptr;
  if (Recorder.Clears)
    Recorder.MessageLeft = shown;
  else if (!Recorder.Comment)
    Recorder.MessageLeft = Recorder.MessageLeft || shown;
}
