// The record file of --record and the --check switch.
#include "platform/command_record.h"

#include <string>
#include <vector>

#include "platform/append_file.h"
#include "platform/options.h"

namespace {

// Sends each recorded line straight to the record file, or into the innermost open hold, from
// which a kept release passes it outward one level at a time until the file takes it.
struct CommandRecord {
  AppendFile File;                              // the record file, open while recording
  std::vector<std::vector<std::string>> Holds;  // lines held back, innermost hold last
};

CommandRecord Record;

}  // namespace

bool CheckingCommandFiles() { return Options.Check; }

int CommandLineLines() { return int(Options.Commands.size()); }

std::string_view CommandLineLine(int index) {
  // Tested while still signed: -1 cast to size_t would be a huge index.
  if (index < 0 || index >= CommandLineLines()) return {};
  return Options.Commands[size_t(index)];
}

bool RecordingCommands() { return Record.File.Handle >= 0; }

void RecordCommandLine(std::string_view line) {
  if (Record.File.Handle < 0) return;
  if (!Record.Holds.empty()) {
    Record.Holds.back().emplace_back(line);
    return;
  }
  AppendFileWrite(Record.File, line, "\r\n");
}

void HoldRecordedLines() {
  if (Record.File.Handle >= 0) Record.Holds.emplace_back();
}

void ReleaseHeldLines(bool keep) {
  // Holds are pushed only while recording, so a release without a record finds none and does
  // nothing.
  if (Record.Holds.empty()) return;
  std::vector<std::string> lines = std::move(Record.Holds.back());
  // Popped before the replay, so that RecordCommandLine reaches the next hold out, or the file,
  // and not the hold being ended.
  Record.Holds.pop_back();
  if (keep)
    for (const std::string& line : lines) RecordCommandLine(line);
}

bool OpenCommandRecord(const std::string& path, std::string& error) {
  return AppendFileOpen(Record.File, path, "record file", error);
}

void CloseCommandRecord() { AppendFileClose(Record.File); }

bool CommandRecordFailed() { return Record.File.Failed; }
