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

// More than command files nest.
constexpr int MaxHeldFiles = 32;

// The longest command-file name an X line hands on whole.
constexpr int MaxCommandFileName = 63;

struct RecorderState {
  bool Open;           // a line is being gathered
  bool Comment;        // the command only shows something: a comment line
  bool Quit;           // the quit command: kept only when it was confirmed
  uint8_t Command;     // the command of the line
  String255 Line;      // the line so far
  uint8_t KeptLength;  // Line's length up to its last given answer
  // Whether the replay has a text left on its message line. At the prompt
  // every command starts on a clear line; a replay clears it only where a
  // command does so when it runs from a file.
  bool MessageLeft;
  // Command files whose lines are being held back (the one of the recorded
  // command and those it runs), and for each whether its X line would
  // replay what ran: false once a line was stopped or expanded.
  int HeldFiles;
  bool Exact[MaxHeldFiles];
  int Unheld;      // files started beyond MaxHeldFiles, which cannot nest so deep
  bool NameUnfit;  // the recorded X line cannot carry its file's name
  bool Expanded;   // the file just run was written as its lines, not its X line
};

constexpr char StoppedDrawing[] = "; the drawing above was stopped by a key; a replay draws it whole";

// Commands that clear the message line before anything else when they run
// from a file; every other command leaves a text there as it was.
bool ClearsMessageFirst(uint8_t command) {
  switch (command) {
    case ' ':
    case 'D':
    case 'H':
    case 'L':
    case 'N':
    case 'X': return true;
    default: return false;
  }
}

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
  Recorder.Command = command;
  Recorder.NameUnfit = false;
  Recorder.Expanded = false;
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

void RecordCommandLineFile(std::string_view name) {
  if (!RecordingCommands()) return;
  Recorder.Open = true;
  Recorder.Comment = false;
  Recorder.Quit = false;
  Recorder.Command = 'X';
  Recorder.Expanded = false;
  Recorder.Line = "X ";
  Recorder.Line.Append(name);
  Recorder.KeptLength = Recorder.Line.Len;
  // An X line takes one word of at most 63 characters.
  Recorder.NameUnfit = name.empty() || name.size() > size_t(MaxCommandFileName) ||
                       name.find(' ') != std::string_view::npos || name.find('\t') != std::string_view::npos;
}

void RecordGivenLine(std::string_view line) {
  if (!RecordingCommands()) return;
  Recorder.Open = true;
  Recorder.Comment = false;
  Recorder.Quit = false;
  Recorder.Command = line.empty() ? uint8_t(' ') : UpperKey(uint8_t(line[0]));
  Recorder.Expanded = false;
  Recorder.NameUnfit = false;
  Recorder.Line = line;
  Recorder.KeptLength = Recorder.Line.Len;
}

void FinishRecordedCommand() {
  if (!Recorder.Open) return;
  Recorder.Open = false;
  if (Recorder.Quit && !Settings.QuitRequested) return;
  const bool messageBefore = Recorder.MessageLeft;
  const bool messageNow = Screen.MessageSave != nullptr;
  if (Recorder.Expanded) {
    // The lines that ran stand for the command; its own clearing is gone.
    Recorder.Expanded = false;
    Recorder.MessageLeft = messageNow || messageBefore;
    return;
  }
  Recorder.Line.Len = Recorder.KeptLength;
  RecordCommandLine(Recorder.Line.View());
  if (Recorder.Comment) return;  // a comment changes nothing in the replay
  Recorder.MessageLeft = messageNow || (messageBefore && !ClearsMessageFirst(Recorder.Command));
  if (Recorder.Command == 'D' && Settings.Interrupted) RecordCommandLine(StoppedDrawing);
}

void RecordFileStarts() {
  if (!RecordingCommands()) return;
  if (Recorder.HeldFiles == 0 && !(Recorder.Open && Recorder.Command == 'X')) return;
  if (Recorder.HeldFiles >= MaxHeldFiles) {
    ++Recorder.Unheld;
    return;
  }
  HoldRecordedLines();
  Recorder.Exact[Recorder.HeldFiles] = !(Recorder.HeldFiles == 0 && Recorder.NameUnfit);
  ++Recorder.HeldFiles;
  // The lines may stand in for the X line, which cleared the message line.
  if (Recorder.HeldFiles == 1 && Recorder.MessageLeft) {
    RecordCommandLine("; the message line is cleared, as at the prompt:");
    RecordCommandLine("N");
  }
}

void RecordFileLine(std::string_view line, bool interrupted) {
  if (Recorder.HeldFiles == 0) return;
  if (Recorder.Expanded)
    Recorder.Expanded = false;  // its lines are there already
  else
    RecordCommandLine(line);
  if (interrupted && !line.empty() && UpperKey(uint8_t(line[0])) == 'D') {
    RecordCommandLine(StoppedDrawing);
    Recorder.Exact[Recorder.HeldFiles - 1] = false;
  }
}

void RecordFileEnds(bool stopped) {
  if (Recorder.Unheld > 0) {
    --Recorder.Unheld;
    return;
  }
  if (Recorder.HeldFiles == 0) return;
  --Recorder.HeldFiles;
  const bool expand = stopped || !Recorder.Exact[Recorder.HeldFiles];
  if (stopped) {
    // The question that stopped the file took any text off the message line.
    RecordCommandLine("; the file was stopped here by a key; the stop cleared the message line:");
    RecordCommandLine("N");
  }
  ReleaseHeldLines(expand);
  Recorder.Expanded = expand;
  if (expand && Recorder.HeldFiles > 0) Recorder.Exact[Recorder.HeldFiles - 1] = false;
}
