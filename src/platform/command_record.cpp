// The record file of --record and the --check switch.
#include "platform/command_record.h"

#include <cstdio>

#include "platform/options.h"

namespace {

struct CommandRecord {
  std::FILE* File = nullptr;  // open record file, or nullptr when none was asked for
};

CommandRecord Record;

}  // namespace

bool CheckingCommandFiles() { return Options.Check; }

int CommandLineLines() { return int(Options.Commands.size()); }

std::string_view CommandLineLine(int index) {
  if (index < 0 || index >= CommandLineLines()) return {};
  return Options.Commands[size_t(index)];
}

bool RecordingCommands() { return Record.File != nullptr; }

void RecordCommandLine(std::string_view line) {
  if (Record.File == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), Record.File);
  std::fputs("\r\n", Record.File);
  std::fflush(Record.File);
}

bool OpenCommandRecord(const std::string& path) {
  CloseCommandRecord();
  Record.File = std::fopen(path.c_str(), "ab");
  return Record.File != nullptr;
}

void CloseCommandRecord() {
  if (Record.File == nullptr) return;
  std::fclose(Record.File);
  Record.File = nullptr;
}
