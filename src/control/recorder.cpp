// The recorder sits with the dispatcher: the command character is what the
// dispatcher was given, and the argument readers hand over each answer as
// they take it, so no key stroke is interpreted twice.
#include "control/recorder.h"

#include <charconv>
#include <cstdio>
#include <system_error>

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
  bool MessageLeft;    // the last recorded command left a text on the message line
};

RecorderState Recorder;

void Append(std::string_view word) {
  if (!Recorder.Open) return;
  Recorder.Line.Append(' ');
  Recorder.Line.Append(word);
}

// The shortest decimal that reads back as the same single.
void FormatValue(float value, char* text, size_t size) {
  auto [end, error] = std::to_chars(text, text + size - 1, value);
  if (error == std::errc()) {
    *end = '\0';
    double back = 0;
    std::from_chars(text, end, back);
    if (float(back) == value) return;
  }
  std::snprintf(text, size, "%.9g", double(value));
}

}  // namespace

bool RecordCommand(uint8_t command) {
  if (!Settings.Interactive || !RecordingCommands()) return false;
  // At the prompt every command starts on a clear message line; a command
  // file goes on with what the last line left there, which a saved or
  // erased screen, and the last screen, would keep. N without a name
  // clears it and does nothing else.
  const bool keepsScreen = command == 'S' || command == 's' || command == 'E' || command == 'e' ||
                           command == 'Q' || command == 'q' || command == KeyEsc || command == KeyCtrlC;
  if (Recorder.MessageLeft && keepsScreen) {
    RecordCommandLine("; the message line is cleared, as at the prompt:");
    RecordCommandLine("N");
    Recorder.MessageLeft = false;
  }
  Recorder.Open = true;
  Recorder.Comment = command == '?' || command == 'M' || command == 'W';
  Recorder.Quit = command == 'Q' || command == KeyEsc || command == KeyCtrlC;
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
  Recorder.MessageLeft = Screen.MessageSave != nullptr;
}
